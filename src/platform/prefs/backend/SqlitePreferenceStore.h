// Saved preferences kept in a small SQLite file, mirrored by an in-memory cache.
//
// The cache is the truth for reads; every write updates it first and then commits the one row
// at once (WAL, synchronous=NORMAL), so a crash or kill right after a write keeps it. Without a
// database (":memory:", or after an unwritable location) the same class is a plain in-memory
// store. Not thread-safe: the game touches preferences from the main thread only.
//
// A file is checked before it is opened for writing: its bytes (and its -wal and -journal) are
// copied to a private temporary directory and the copy is opened and checked there, so that a
// damaged or hostile file is set aside exactly as it was found, WAL and journal included.
#pragma once

#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/backend/PreferenceFileLock.h"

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
    void RetryPending() override;
    const std::vector<SaveProblem>& Problems() const override { return problems_; }

private:
    // A float is held as its bit pattern, in memory and in the file, so that every float
    // (including -0.0 and NaN payloads) reads back exactly.
    struct Value {
        bool isFloat = false;
        std::int32_t bits = 0;
        bool operator==(const Value&) const = default;
    };
    using Values = std::map<std::string, Value>;

    // What a look at the file found, before anything was opened for writing.
    struct Inspection {
        enum class Verdict {
            Fresh,       // nothing there yet (or an empty file): a new store may be started
            Valid,       // one of our files; `values` holds what it holds
            Damaged,     // not a store we can trust: set it aside
            Unavailable, // cannot be looked at (not a regular file, unreadable, no temp space)
        } verdict = Verdict::Fresh;
        std::string reason;
        Values values;
    };

    // How a start at a path ended, for the one warning it may need.
    struct Start {
        enum class Kind {
            Attached,        // writing to the file
            Replaced,        // a damaged file was set aside and a new one started
            DamagedInMemory, // a damaged file could not be set aside or replaced
            ReadOnly,        // ours but not writable: its values, changes kept in memory
            Unusable,        // nothing to read or write there: in memory from defaults
        } kind = Kind::Attached;
        std::string reason; // why, for every kind but Attached
        std::string aside;  // where a damaged file went
        std::string detail; // why a damaged file could not be set aside or replaced
    };

    SqlitePreferenceStore() = default;

    // Checks what is at `path`, sets it aside when damaged, and attaches to it (or to a new file
    // in its place) when it can be written; `values_` then holds what the file held. Copies of
    // the game starting at once take turns (PreferenceFileLock).
    Start StartAt(const std::string& path);
    // No other copy has the file: it is checked on a copy and may be set aside or made anew.
    Start StartAlone(const std::string& path);
    // Another copy has it open: it is opened and read through SQLite, and never set aside.
    Start StartBeside(const std::string& path);

    // Reads the file at `path` (with its -wal and -journal) without changing a byte of it.
    static Inspection Inspect(const std::string& path);
    // Checks and loads a copy of a store; the copy may be changed (WAL replayed, journal rolled
    // back), the original never is.
    static Inspection InspectCopy(const std::string& copy);
    // The checks and the values of the store open on `db`, in at most a budget of SQLite's
    // steps (`budget` must outlive the connection's use, or its handler be removed).
    static Inspection ReadStore(sqlite3* db, int& budget);
    // What a copy that SQLite failed on with `resultCode` is: damaged or out of reach.
    static Inspection Faulted(int resultCode);
    // ReadStore on the attached file, in one read transaction.
    Inspection ReadLive();
    // A new, empty store at `path`, made whole elsewhere and moved there in one step.
    static bool CreateAtomically(const std::string& path, std::string& reason);
    static bool BuildNewStore(const std::string& file, std::string& reason);
    // Opens an inspected file for writing and proves that a commit gets through. On failure
    // nothing stays open and `reason` says why.
    bool AttachLive(const std::string& path, std::string& reason);
    void Detach();
    void Write(const std::string& key, Value value);
    // Commits one row; false (after at most one warning per kind of failure) when it failed.
    bool Persist(const std::string& key, Value value);
    // One run of the upsert; SQLite's result.
    int StepUpsert(const std::string& key, Value value);
    // After a full disk: the space the WAL holds goes back; false when even that failed.
    bool MakeRoom();
    // Adds a problem the first time it happens.
    void Report(SaveProblem problem);
    // Retries rows whose earlier write failed, e.g. while another process held the lock.
    void PersistPending();
    // Writes the file again from the cache when it was deleted or moved while open.
    void RecreateIfRemoved();
    void WarnOnce(int resultCode, std::string_view what);

    Values values_;
    std::set<std::string> pending_;
    std::set<int> warnedCodes_;
    int lastFailure_ = 0; // SQLite's result of the last write that failed
    std::vector<SaveProblem> problems_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // Held while attached: the session lock, which tells other copies the file is in use.
    PreferenceFileLock lock_;
};
