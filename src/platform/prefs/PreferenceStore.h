// The persistent key-value store behind the game's saved preferences (32-bit ints and floats).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Why progress or settings may not be kept, each told once per store, in the order met.
enum class SaveProblem {
    NotKept,      // no file can be used: nothing of this session is kept
    ReadOnly,     // the file is read but cannot be written: changes are not kept
    Reset,        // the file was damaged and set aside: the saved values start over
    DiskFull,     // writes fail for want of space; they are retried while the game runs
    WriteFailing, // writes fail for another reason; retried the same way
};

class PreferenceStore {
public:
    struct Entry {
        std::string key;
        bool isFloat = false;
        std::int32_t intValue = 0;
        float floatValue = 0.0f;
    };

    // Opens (or creates) the store at `path`; ":memory:" gives a store that is not kept.
    // Never fails, and never hangs on a hostile file: a damaged or foreign file is set aside
    // untouched (with its -wal and -journal) and a fresh store started; a store that cannot be
    // written is read and its changes kept in memory; a location that is no regular file falls
    // back to memory. Each with one warning in the log.
    static std::unique_ptr<PreferenceStore> Open(const std::string& path);
    // $XDG_DATA_HOME/outbreak-checkpoint/prefs.sqlite, else ~/.local/share/outbreak-checkpoint/.
    static std::string DefaultPath();

    virtual ~PreferenceStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    // A missing key, or one holding the other type, reads as the default.
    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    // Visible to every later read at once and committed at once, so a kill keeps it.
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    // Makes every write so far durable on the disk.
    virtual void Save() = 0;

    // Every key in key order (for the headless dump and the developer overlay).
    virtual std::vector<Entry> Entries() const = 0;
    // False for ":memory:" and for the fallback after an unwritable location.
    virtual bool IsPersistent() const = 0;
    // Tries again to keep the writes that failed (a full disk, another copy's lock); the
    // preference service calls it about once a second while the game runs.
    virtual void RetryPending() {}
    // Every problem met so far, each once, for the player to be told.
    virtual const std::vector<SaveProblem>& Problems() const;
};
