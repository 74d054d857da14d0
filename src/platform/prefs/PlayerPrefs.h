// The saved preferences as game code sees them: a static facade over the store of the running
// runtime (its PreferenceService). Calling it with no runtime running, or on one without
// preferences (a core-only runtime), is a fault of the caller and stops the process.
#pragma once

#include "platform/prefs/PreferenceStore.h"

#include <cstdint>
#include <string>

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    static bool HasKey(const std::string& key);
    // A missing key, or one holding the other type, reads as the default.
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Kept at once (a crash right after keeps it); writing the other type replaces the value.
    static void SetInt(const std::string& key, std::int32_t value);
    static void SetFloat(const std::string& key, float value);
    // Makes every write so far durable on the disk.
    static void Save();

    // Lends the running runtime another store (it must outlive its use there); nullptr goes
    // back to the runtime's own.
    static void Use(PreferenceStore* store);
    // The store calls go to now; never null.
    static PreferenceStore* Store();
};
