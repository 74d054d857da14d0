#include "platform/prefs/PreferenceStore.h"

#include "platform/prefs/backend/BrowserStorage.h"
#include "platform/prefs/backend/SqlitePreferenceStore.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

#ifndef __EMSCRIPTEN__
const char* NonEmpty(const char* value) {
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path HomeDirectory() {
    if (const char* home = NonEmpty(std::getenv("HOME"))) {
        return home;
    }
    // A service or a stripped environment may not set HOME; the account database still knows.
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && NonEmpty(account->pw_dir)) {
        return account->pw_dir;
    }
    return ".";
}
#endif

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
    std::unique_ptr<PreferenceStore> store = SqlitePreferenceStore::Open(path);
    // Opening may have made the file, or moved a damaged one aside for a new one.
    BrowserStorage::Persist();
    return store;
}

const std::vector<SaveProblem>& PreferenceStore::Problems() const {
    static const std::vector<SaveProblem> kNone;
    return kNone;
}

std::string PreferenceStore::DefaultPath() {
#ifdef __EMSCRIPTEN__
    return std::string(BrowserStorage::kPersistentRoot) + "/outbreak-checkpoint/prefs.sqlite";
#else
    // Open() creates the directories, whichever path it is given.
    const char* dataHome = NonEmpty(std::getenv("XDG_DATA_HOME"));
    const std::filesystem::path base = dataHome != nullptr ? std::filesystem::path(dataHome)
                                                           : HomeDirectory() / ".local" / "share";
    return (base / "outbreak-checkpoint" / "prefs.sqlite").string();
#endif
}
