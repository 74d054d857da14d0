// Saved preferences kept in a small SQLite file, mirrored by an in-memory cache.
//
// The cache is the truth for reads; every write updates it first and then commits the one row
// at once (WAL, synchronous=NORMAL), so a crash or kill right after a write keeps it. Without a
// database (":memory:", or after an unwritable location) the same class is a plain in-memory
// store. Not thread-safe: the game touches preferences from the main thread only.
#pragma once

#include "platform/prefs/PreferenceStore.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

// Declared here so that only the backend's .cpp sees sqlite3.h.
struct sqlite3;
struct sqlite3_stmt;

class SqlitePreferenceStore final : public PreferenceStore {
public:
    // Never fails; see PreferenceStore::Open for what happens to damaged or unwritable files.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
    // A store that keeps nothing once the process ends.
    static std::unique_ptr<SqlitePreferenceStore> InMemory();

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;
    ~SqlitePreferenceStore() override;

    bool HasKey(const std::string& key) const override;
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetInt(const std::string& key, std::int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void Save() override;
    std::vector<Entry> Entries() const override;
    bool IsPersistent() const override { return db_ != nullptr; }

private:
    // A float is held as its bit pattern, in memory and in the file, so that every float
    // (including -0.0 and NaN payloads) reads back exactly.
    struct Value {
        bool isFloat = false;
        std::int32_t bits = 0;
        bool operator==(const Value&) const = default;
    };
    enum class OpenStatus { Ok, Damaged, Unavailable };

    SqlitePreferenceStore() = default;

    // Opens the file and loads every row into the cache; on failure nothing stays open and
    // `reason` says why.
    OpenStatus Attach(const std::string& path, std::string& reason);
    void Detach();
    void Write(const std::string& key, Value value);
    // Commits one row; false (after at most one warning per kind of failure) when it failed.
    bool Persist(const std::string& key, Value value);
    // Retries rows whose earlier write failed, e.g. while another process held the lock.
    void PersistPending();
    // Writes the file again from the cache when it was deleted or moved while open.
    void RecreateIfRemoved();
    void WarnOnce(int resultCode, std::string_view what);

    std::map<std::string, Value> values_;
    std::set<std::string> pending_;
    std::set<int> warnedCodes_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};
