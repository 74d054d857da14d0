/*
 * Forwards each static call to the store in use, looked up anew through the current runtime's
 * PreferenceService, so a store lent with Use() serves from the very next call.
 */
#include "platform/prefs/PlayerPrefs.h"

#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceService.h"

namespace {

PreferenceService& Service() {
    return Runtime::Current().Get<PreferenceService>();
}

} // namespace

void PlayerPrefs::Use(PreferenceStore* store) {
    Service().Use(store);
}

PreferenceStore* PlayerPrefs::Store() {
    // Callers should not keep this pointer: after Use() it may name a store no longer in use.
    return &Service().store();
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
