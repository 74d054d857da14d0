#include "platform/prefs/PlayerPrefs.h"

#include <memory>

namespace {

PreferenceStore* InternalStore() {
    static const std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(":memory:");
    return store.get();
}

PreferenceStore*& Installed() {
    static PreferenceStore* store = nullptr;
    return store;
}

} // namespace

void PlayerPrefs::Use(PreferenceStore* store) {
    Installed() = store;
}

PreferenceStore* PlayerPrefs::Store() {
    PreferenceStore* store = Installed();
    return store != nullptr ? store : InternalStore();
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Store()->HasKey(key);
}

std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Store()->GetInt(key, defaultValue);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Store()->GetFloat(key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
    Store()->SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Store()->SetFloat(key, value);
}
void PlayerPrefs::Save() {
    Store()->Save();
}
