#include "platform/prefs/backend/SqlitePreferenceStore.h"

#include "platform/core/Debug.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// Long enough to ride out another game instance's commit or checkpoint (microseconds to a few
// milliseconds), short enough that a stuck lock costs one visible hitch, not a frozen game.
constexpr int kBusyTimeoutMs = 250;
// "OCKP" in the file header tells our file apart from any other SQLite database that happens
// to sit at the path; a foreign file is set aside rather than written into.
constexpr int kApplicationId = 0x4F434B50;
constexpr int kSchemaVersion = 1;

// `value` holds the int itself, or for a float its IEEE-754 bit pattern: a REAL column would
// lose -0.0 (whole-number reals are stored as integers) and NaN (stored as NULL).
constexpr const char* kCreateSchema = R"sql(
    BEGIN IMMEDIATE;
    CREATE TABLE prefs (
        key      TEXT PRIMARY KEY NOT NULL,
        is_float INTEGER NOT NULL CHECK (is_float IN (0, 1)),
        value    INTEGER NOT NULL
    ) WITHOUT ROWID;
    PRAGMA application_id = 1329810256;
    PRAGMA user_version = 1;
    COMMIT;
)sql";
static_assert(kApplicationId == 1329810256);

// Setting the version always rewrites the header page, so this proves that commits get through
// (a read-only file or directory, or a lock held elsewhere) before the game relies on them.
constexpr const char* kWriteProbe = "BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT;";

constexpr const char* kSelectAll = "SELECT key, is_float, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO prefs (key, is_float, value) VALUES (?1, ?2, ?3)";

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

bool IsDamage(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs one statement and hands back the first column of its first row, if any.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        out.assign(text ? reinterpret_cast<const char*>(text) : "");
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int& out) {
    std::string text;
    const int rc = QueryText(db, sql, text);
    if (rc == SQLITE_OK) {
        out = std::atoi(text.c_str());
    }
    return rc;
}

// Moves the damaged file (and any journal beside it, which belongs to it and must not be
// replayed into the new file) to "<path>.damaged-<unix time>".
bool SetAside(const std::string& path, std::string& aside, std::error_code& error) {
    namespace fs = std::filesystem;
    const std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
    aside = base;
    for (int n = 2; fs::exists(aside, error); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    fs::rename(path, aside, error);
    if (error) {
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) {
            fs::rename(path + suffix, aside + suffix, ignored);
        }
    }
    return true;
}

} // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::InMemory() {
    return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore());
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
    std::unique_ptr<SqlitePreferenceStore> store = InMemory();
    if (path == ":memory:") {
        return store;
    }
    const std::string inMemory = "; keeping preferences in memory for this session";
    std::string reason;
    const OpenStatus status = store->Attach(path, reason);
    if (status == OpenStatus::Ok) {
        return store;
    }
    if (status == OpenStatus::Unavailable) {
        Debug::LogWarning("Preferences file " + path + " cannot be used (" + reason + ")" +
                          inMemory);
        return store;
    }

    const std::string damaged = "Preferences file " + path + " is damaged (" + reason + ")";
    std::string aside;
    std::error_code error;
    if (!SetAside(path, aside, error)) {
        Debug::LogWarning(damaged + " and cannot be moved aside (" + error.message() + ")" +
                          inMemory);
        return store;
    }
    std::string freshReason;
    if (store->Attach(path, freshReason) != OpenStatus::Ok) {
        Debug::LogWarning(damaged + "; moved it to " + aside +
                          ", but a new one cannot be started (" + freshReason + ")" + inMemory);
        return store;
    }
    Debug::LogWarning(damaged + "; moved it to " + aside + " and started a new one");
    return store;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::Attach(const std::string& path,
                                                                std::string& reason) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        reason = "no path given";
        return OpenStatus::Unavailable;
    }
    std::error_code error;
    const fs::path file(path);
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
        if (error) {
            reason = "cannot create " + file.parent_path().string() + ": " + error.message();
            return OpenStatus::Unavailable;
        }
    }
    // Never take a directory for a damaged file and move it away.
    if (fs::is_directory(file, error)) {
        reason = "it is a directory";
        return OpenStatus::Unavailable;
    }

    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    const auto failed = [&reason](int code) {
        reason = sqlite3_errstr(code);
        return IsDamage(code) ? OpenStatus::Damaged : OpenStatus::Unavailable;
    };
    if (rc != SQLITE_OK) {
        return failed(rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Everything up to the loaded rows only reads: a file that turns out damaged is set aside
    // exactly as it was found. The first read is also where a non-database fails.
    std::string check;
    int applicationId = 0;
    int version = 0;
    int objects = 0;
    if ((rc = QueryText(db.get(), "PRAGMA quick_check", check)) != SQLITE_OK ||
        (rc = QueryInt(db.get(), "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = QueryInt(db.get(), "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = QueryInt(db.get(), "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK) {
        return failed(rc);
    }
    if (check != "ok") {
        reason = "integrity check: " + check;
        return OpenStatus::Damaged;
    }
    const bool fresh = applicationId == 0 && objects == 0;
    if (!fresh && applicationId != kApplicationId) {
        reason = "not a preferences file";
        return OpenStatus::Damaged;
    }
    if (!fresh && version != kSchemaVersion) {
        reason = "unknown preferences format " + std::to_string(version);
        return OpenStatus::Damaged;
    }

    std::map<std::string, Value> values;
    if (!fresh) {
        sqlite3_stmt* rawSelect = nullptr;
        rc = sqlite3_prepare_v2(db.get(), kSelectAll, -1, &rawSelect, nullptr);
        Statement select(rawSelect);
        if (rc != SQLITE_OK) {
            // Our header but not our table or columns: a wrong schema, not a passing problem.
            reason = sqlite3_errmsg(db.get());
            return (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Damaged : failed(rc);
        }
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const sqlite3_int64 isFloat = sqlite3_column_int64(select.get(), 1);
            const sqlite3_int64 bits = sqlite3_column_int64(select.get(), 2);
            if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
                sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER ||
                sqlite3_column_type(select.get(), 2) != SQLITE_INTEGER ||
                (isFloat != 0 && isFloat != 1) || bits < INT32_MIN || bits > INT32_MAX) {
                reason = "malformed row";
                return OpenStatus::Damaged;
            }
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            values[std::string(key, sqlite3_column_bytes(select.get(), 0))] =
                Value{isFloat == 1, static_cast<std::int32_t>(bits)};
        }
        if (rc != SQLITE_DONE) {
            return failed(rc);
        }
    }

    // From here on a failure means the file can be read but not written (write-protected file
    // or directory, a lock held elsewhere): the session goes on in memory, starting from what
    // the file holds. SQLite quietly opens a write-protected file read-only instead of failing.
    const auto unwritable = [&](std::string why) {
        reason = std::move(why);
        values_ = std::move(values);
        return OpenStatus::Unavailable;
    };
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return unwritable("the file is read-only");
    }
    // If WAL cannot be had (a file system without shared memory), the rollback journal works.
    std::string mode;
    if ((rc = QueryText(db.get(), "PRAGMA journal_mode = WAL", mode)) != SQLITE_OK ||
        (rc = sqlite3_exec(db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_exec(db.get(), fresh ? kCreateSchema : kWriteProbe, nullptr, nullptr,
                           nullptr)) != SQLITE_OK) {
        return unwritable(sqlite3_errstr(rc));
    }
    sqlite3_stmt* rawUpsert = nullptr;
    rc = sqlite3_prepare_v3(db.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &rawUpsert, nullptr);
    Statement upsert(rawUpsert);
    if (rc != SQLITE_OK) {
        return unwritable(sqlite3_errstr(rc));
    }

    Detach();
    values_ = std::move(values);
    pending_.clear();
    warnedCodes_.clear();
    path_ = path;
    upsert_ = upsert.release();
    db_ = db.release();
    return OpenStatus::Ok;
}

void SqlitePreferenceStore::Detach() {
    if (db_ == nullptr) {
        return;
    }
    PersistPending();
    sqlite3_finalize(upsert_);
    // The last connection to close checkpoints the WAL into the file and removes it.
    sqlite3_close_v2(db_);
    upsert_ = nullptr;
    db_ = nullptr;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    Detach();
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const {
    return values_.contains(key);
}

std::int32_t SqlitePreferenceStore::GetInt(const std::string& key,
                                           std::int32_t defaultValue) const {
    const auto it = values_.find(key);
    return it != values_.end() && !it->second.isFloat ? it->second.bits : defaultValue;
}

float SqlitePreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.isFloat ? std::bit_cast<float>(it->second.bits)
                                                     : defaultValue;
}

void SqlitePreferenceStore::SetInt(const std::string& key, std::int32_t value) {
    Write(key, Value{false, value});
}

void SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    Write(key, Value{true, std::bit_cast<std::int32_t>(value)});
}

void SqlitePreferenceStore::Write(const std::string& key, Value value) {
    const auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        // Scripts often store the same value every frame; the row already holds it (or is
        // queued for a retry), so skip the commit.
        if (it->second == value) {
            return;
        }
        it->second = value;
    }
    if (db_ == nullptr) {
        return;
    }
    if (!Persist(key, value)) {
        pending_.insert(key);
    } else if (!pending_.empty()) {
        pending_.erase(key);
        PersistPending();
    }
    RecreateIfRemoved();
}

void SqlitePreferenceStore::RecreateIfRemoved() {
    // In WAL mode SQLite keeps committing into a file that was deleted (or renamed) under it,
    // without an error, and the rows die with it; so ask. One stat(), a microsecond or so.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
        moved == 0) {
        return;
    }
    // The cache holds every value, so a new file at the path can be written from it.
    std::map<std::string, Value> values = values_;
    const std::string path = path_;
    std::string reason;
    pending_.clear();
    Detach();
    if (Attach(path, reason) != OpenStatus::Ok) {
        values_ = std::move(values);
        Debug::LogWarning("Preferences file " + path +
                          " was removed while in use and cannot be "
                          "written again (" +
                          reason +
                          "); keeping preferences in memory for "
                          "this session");
        return;
    }
    Debug::LogWarning("Preferences file " + path +
                      " was removed while in use; wrote it again "
                      "from memory");
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [key, value] : values) {
        values_[key] = value;
        if (!Persist(key, value)) {
            pending_.insert(key);
        }
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

bool SqlitePreferenceStore::Persist(const std::string& key, Value value) {
    // SQLITE_STATIC: the key outlives the step, and the statement is reset right after it.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value.isFloat ? 1 : 0);
    sqlite3_bind_int(upsert_, 3, value.bits);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc == SQLITE_DONE) {
        return true;
    }
    WarnOnce(rc, "cannot save \"" + key + "\" to " + path_);
    return false;
}

void SqlitePreferenceStore::PersistPending() {
    // Stops at the first failure: whatever blocked it (a lock, a full disk) blocks the rest too.
    while (!pending_.empty()) {
        const auto it = pending_.begin();
        if (!Persist(*it, values_.at(*it))) {
            return;
        }
        pending_.erase(it);
    }
}

void SqlitePreferenceStore::Save() {
    if (db_ == nullptr) {
        return;
    }
    PersistPending();
    // A full checkpoint syncs the WAL, copies it into the file and syncs that too, so every
    // commit so far survives a power cut, not just a crash.
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        WarnOnce(rc, "cannot flush " + path_ + " to disk");
    }
    RecreateIfRemoved();
}

void SqlitePreferenceStore::WarnOnce(int resultCode, std::string_view what) {
    // One warning per kind of failure: a full disk would otherwise warn on every write.
    if (!warnedCodes_.insert(resultCode & 0xff).second) {
        return;
    }
    Debug::LogWarning("Preferences: " + std::string(what) + " (" + sqlite3_errstr(resultCode) +
                      "); values stay correct for this session and are retried later");
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        Entry& entry = entries.emplace_back();
        entry.key = key;
        entry.isFloat = value.isFloat;
        if (value.isFloat) {
            entry.floatValue = std::bit_cast<float>(value.bits);
        } else {
            entry.intValue = value.bits;
        }
    }
    return entries;
}
