#include "platform/prefs/backend/SqlitePreferenceStore.h"

#include "platform/core/Debug.h"
#include "platform/prefs/backend/BrowserStorage.h"
#include "platform/prefs/backend/PreferenceFileLock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// std::bit_cast, which the browser build's C++ library does not have yet.
template <class To, class From> To BitsAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

namespace fs = std::filesystem;

// Long enough to ride out another game instance's commit or checkpoint (microseconds to a few
// milliseconds), short enough that a stuck lock costs one visible hitch, not a frozen game.
constexpr int kBusyTimeoutMs = 250;
// At the start and at the close no frame waits: then another copy's lock is waited out, as
// long as a slow disk may take to sync that copy's flush.
constexpr int kPatientBusyTimeoutMs = 5000;
// "OCKP" in the file header tells our file apart from any other SQLite database that happens
// to sit at the path; a foreign file is set aside rather than written into.
constexpr int kApplicationId = 0x4F434B50;
constexpr int kSchemaVersion = 1;

// What SQLite keeps beside a database. The -shm is only an index of the -wal that SQLite
// rebuilds from it, so a check copies the other two; setting a file aside moves all of them.
constexpr const char* kCopiedCompanions[] = {"-wal", "-journal"};
constexpr const char* kAllSuffixes[] = {"", "-wal", "-shm", "-journal"};

// A store of ours is a few pages and its WAL at most a few megabytes; a file near this size is
// not one of ours, and copying it for the check must stay cheap.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
// Longest text or row the check reads; keys are short names.
constexpr int kMaxLengthBytes = 1 << 20;
// The check may run this many thousand virtual-machine steps of SQLite (ten million, a few
// tenths of a second): a store of ours takes a few thousand steps, and a file that needs more
// is not one.
constexpr int kProgressInterval = 1000;
constexpr int kProgressBudget = 10000;

// The one table of a preferences file. The schema check compares a file's table with this
// text (whitespace aside), so it must stay exactly as files were created with it.
//
// `value` holds the int itself, or for a float its IEEE-754 bit pattern: a REAL column would
// lose -0.0 (whole-number reals are stored as integers) and NaN (stored as NULL).
constexpr const char* kCreateTable = R"sql(CREATE TABLE prefs (
        key      TEXT PRIMARY KEY NOT NULL,
        is_float INTEGER NOT NULL CHECK (is_float IN (0, 1)),
        value    INTEGER NOT NULL
    ) WITHOUT ROWID)sql";
constexpr const char* kStampHeader = "PRAGMA application_id = 1329810256; PRAGMA user_version = 1;";
static_assert(kApplicationId == 1329810256 && kSchemaVersion == 1);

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

// For every connection: SQL kept in the file (a view, a trigger, a column default) may call
// only plain, side-effect-free functions (trusted_schema=OFF); triggers and views do not run
// at all, since a store of ours has none; and no statement may edit the schema by hand.
void Harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

int SpendProgress(void* budget) {
    int& left = *static_cast<int*>(budget);
    return --left < 0 ? 1 : 0; // non-zero interrupts the statement
}

// On the private copy, a failure of SQLite says something about the file's content (it is not
// a database, it is corrupt, its schema does not parse, it costs more than ours can); anything
// else (the temporary directory is full, memory ran out) is no reason to set the file aside.
bool CopyFaultIsDamage(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:
    case SQLITE_INTERRUPT:
    case SQLITE_TOOBIG:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return true;
    default:
        return false;
    }
}

std::string DescribeFault(int resultCode) {
    if ((resultCode & 0xff) == SQLITE_INTERRUPT) {
        return "reading it takes far more work than a preferences file does";
    }
    return sqlite3_errstr(resultCode);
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

// The SQL text with every run of whitespace made one space.
std::string Squeezed(std::string_view sql) {
    std::string out;
    bool gap = false;
    for (const char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            gap = !out.empty();
            continue;
        }
        if (gap) {
            out += ' ';
            gap = false;
        }
        out += c;
    }
    return out;
}

const char* TypeName(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "not a regular file";
    }
}

// Before SQLite touches anything: the directories exist, and the file and the files SQLite
// keeps beside it are regular files or absent. Opened on a FIFO, a device or a directory,
// SQLite fails only after leaving a journal beside it.
bool PrepareLocation(const std::string& path, std::string& reason) {
    if (path.empty()) {
        reason = "no path given";
        return false;
    }
    const fs::path file(path);
    std::error_code error;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
        if (error) {
            reason = "cannot create " + file.parent_path().string() + ": " + error.message();
            return false;
        }
    }
    for (const char* suffix : kAllSuffixes) {
        const std::string name = path + suffix;
        const fs::file_status status = fs::status(name, error);
        if (status.type() == fs::file_type::not_found) {
            continue;
        }
        if (error) {
            reason = "cannot look at " + name + ": " + error.message();
            return false;
        }
        if (status.type() != fs::file_type::regular) {
            reason =
                (*suffix == '\0' ? std::string("it") : name) + " is " + TypeName(status.type());
            return false;
        }
    }
    return true;
}

// Why SQLite could not write at the path (empty when it could): the file itself and the
// directory, where the -wal and -shm are created.
std::string WhyUnwritable(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    const std::string directory = parent.empty() ? "." : parent.string();
    if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return "its directory cannot be written: " + std::string(std::strerror(errno));
    }
    if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return "the file is read-only: " + std::string(std::strerror(errno));
    }
    return {};
}

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

ReadResult ReadRegularFile(const std::string& path, std::string& bytes, std::string& why) {
    // O_NONBLOCK: should a FIFO have replaced the file since it was looked at, the open must
    // not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        why = "cannot read " + path + ": " + std::strerror(errno);
        return ReadResult::Failed;
    }
    const auto result = [&] {
        struct stat info = {};
        if (::fstat(fd, &info) != 0) {
            why = "cannot read " + path + ": " + std::strerror(errno);
            return ReadResult::Failed;
        }
        if (!S_ISREG(info.st_mode)) {
            why = path + " is not a regular file";
            return ReadResult::NotRegular;
        }
        bytes.clear();
        char chunk[16384];
        while (true) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got == 0) {
                return ReadResult::Ok;
            }
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                why = "cannot read " + path + ": " + std::strerror(errno);
                return ReadResult::Failed;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
            if (bytes.size() > kMaxFileBytes) {
                why = path + " is far larger than a preferences file";
                return ReadResult::TooLarge;
            }
        }
    }();
    ::close(fd);
    return result;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// A directory of our own under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory() = default;
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }

    bool Create(std::string& why) {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        if (error) {
            why = "no temporary directory: " + error.message();
            return false;
        }
        std::string name = (base / "checkpoint-prefs-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            why = "cannot create a temporary directory in " + base.string() + ": " +
                  std::strerror(errno);
            return false;
        }
        path_ = name;
        return true;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool NameIsFree(const std::string& base) {
    for (const char* suffix : kAllSuffixes) {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(base + suffix, ignored))) {
            return false;
        }
    }
    return true;
}

// Moves the damaged file, with the -wal, -shm and -journal beside it (they belong to it and
// must not be replayed into a new file), to "<path>.damaged-<unix time>"; nothing is copied,
// rewritten or deleted.
bool SetAside(const std::string& path, std::string& aside, std::error_code& error) {
    const std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
    aside = base;
    for (int n = 2; !NameIsFree(aside); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    // The main file first: when it cannot be moved, nothing has been.
    for (const char* suffix : kAllSuffixes) {
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(path + suffix, ignored))) {
            continue;
        }
        fs::rename(path + suffix, aside + suffix, error);
        if (error) {
            return false;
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
    const Start start = store->StartAt(path);
    const std::string file = "Preferences file " + path;
    const std::string inMemory = "; keeping preferences in memory for this session";
    const std::string damaged = file + " is damaged (" + start.reason + ")";
    switch (start.kind) {
    case Start::Kind::Attached:
        break;
    case Start::Kind::Replaced:
        store->Report(SaveProblem::Reset);
        Debug::LogWarning(damaged + "; moved it to " + start.aside + " and started a new one");
        break;
    case Start::Kind::DamagedInMemory:
        store->Report(SaveProblem::Reset);
        store->Report(SaveProblem::NotKept);
        Debug::LogWarning(damaged +
                          (start.aside.empty()
                               ? " and cannot be moved aside (" + start.detail + ")"
                               : "; moved it to " + start.aside +
                                     ", but a new one cannot be started (" + start.detail + ")") +
                          inMemory);
        break;
    case Start::Kind::ReadOnly:
        store->Report(SaveProblem::ReadOnly);
        Debug::LogWarning(file + " cannot be written (" + start.reason +
                          "); using the values it holds and keeping changes in memory for this "
                          "session");
        break;
    case Start::Kind::Unusable:
        store->Report(SaveProblem::NotKept);
        Debug::LogWarning(file + " cannot be used (" + start.reason + ")" + inMemory);
        break;
    }
    return store;
}

SqlitePreferenceStore::Start SqlitePreferenceStore::StartAt(const std::string& path) {
    std::string reason;
    if (!PrepareLocation(path, reason)) {
        Start start;
        start.kind = Start::Kind::Unusable;
        start.reason = reason;
        return start;
    }
    // Without a lock file the folder cannot be written, so no file can be set aside or made
    // there either: the start on its own only reads. A lock that stays taken means another
    // copy is starting: then the file is treated as in use.
    std::string lockWhy;
    const PreferenceFileLock::Taken taken = lock_.BeginStart(path, lockWhy);
    const bool alone = taken == PreferenceFileLock::Taken::Unlockable ||
                       (taken == PreferenceFileLock::Taken::Locked && lock_.Alone());
    Start start = alone ? StartAlone(path) : StartBeside(path);
    if (db_ != nullptr) {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        lock_.EndStart();
    } else {
        lock_.Release();
    }
    return start;
}

SqlitePreferenceStore::Start SqlitePreferenceStore::StartAlone(const std::string& path) {
    using Verdict = Inspection::Verdict;
    Start start;
    const auto ended = [&start](Start::Kind kind, std::string reason) {
        start.kind = kind;
        start.reason = std::move(reason);
        return start;
    };
    Inspection found = Inspect(path);
    if (found.verdict == Verdict::Unavailable) {
        return ended(Start::Kind::Unusable, found.reason);
    }
    if (found.verdict == Verdict::Damaged) {
        start.reason = found.reason;
        std::error_code error;
        if (!SetAside(path, start.aside, error)) {
            start.aside.clear();
            start.detail = error.message();
            start.kind = Start::Kind::DamagedInMemory;
        } else if (!CreateAtomically(path, start.detail) || !AttachLive(path, start.detail)) {
            start.kind = Start::Kind::DamagedInMemory;
        } else {
            start.kind = Start::Kind::Replaced;
        }
        return start;
    }

    // The file is ours (or there is none yet). Where it cannot be written, the session starts
    // from what it holds and keeps its changes in memory; the file is left exactly as it is.
    const bool fresh = found.verdict == Verdict::Fresh;
    values_ = std::move(found.values);
    std::string reason = WhyUnwritable(path);
    if (reason.empty() && (!fresh || CreateAtomically(path, reason)) && AttachLive(path, reason)) {
        return ended(Start::Kind::Attached, "");
    }
    return ended(fresh ? Start::Kind::Unusable : Start::Kind::ReadOnly, reason);
}

SqlitePreferenceStore::Start SqlitePreferenceStore::StartBeside(const std::string& path) {
    // Another copy of the game has the file open (or is making it): it found the file sound,
    // so it is opened through SQLite's own locks and read in one transaction, which sees
    // every commit of the other copy whole. Nothing here sets the file aside.
    Start start;
    start.kind = Start::Kind::Unusable;
    const std::string inUse = "it is in use by another copy of the game, ";
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)) && !CreateAtomically(path, start.reason) &&
        !fs::exists(fs::symlink_status(path, error))) {
        start.reason = inUse + "and a new one cannot be made: " + start.reason;
        return start;
    }
    if (!AttachLive(path, start.reason)) {
        start.reason = inUse + "and it cannot be written: " + start.reason;
        return start;
    }
    Inspection found = ReadLive();
    if (found.verdict != Inspection::Verdict::Valid) {
        Detach();
        start.reason = inUse + "and it cannot be read: " + found.reason;
        return start;
    }
    values_ = std::move(found.values);
    start.kind = Start::Kind::Attached;
    start.reason.clear();
    return start;
}

SqlitePreferenceStore::Inspection SqlitePreferenceStore::Inspect(const std::string& path) {
    using Verdict = Inspection::Verdict;
    Inspection result;
    const auto verdict = [&result](Verdict v, std::string why) {
        result.verdict = v;
        result.reason = std::move(why);
        return result;
    };
    const auto fault = [&](ReadResult read, std::string why) {
        return verdict(read == ReadResult::TooLarge ? Verdict::Damaged : Verdict::Unavailable,
                       std::move(why));
    };

    std::string why;
    std::string database;
    const ReadResult mainRead = ReadRegularFile(path, database, why);
    if (mainRead != ReadResult::Ok && mainRead != ReadResult::Missing) {
        return fault(mainRead, why);
    }
    std::vector<std::pair<std::string, std::string>> companions;
    for (const char* suffix : kCopiedCompanions) {
        std::string bytes;
        const ReadResult read = ReadRegularFile(path + suffix, bytes, why);
        if (read == ReadResult::Ok) {
            companions.emplace_back(suffix, std::move(bytes));
        } else if (read != ReadResult::Missing) {
            return fault(read, why);
        }
    }
    const auto leftover = [&] {
        // SQLite would delete a journal that has no database to go with; keep it instead.
        return verdict(Verdict::Damaged,
                       "its " + companions.front().first + " has no database to go with it");
    };
    if (database.empty()) {
        return companions.empty() ? verdict(Verdict::Fresh, "") : leftover();
    }

    // SQLite may change what it opens even to read it (replay a WAL, roll back a journal,
    // checkpoint and delete the WAL on close), so the check runs on a copy.
    ScratchDirectory scratch;
    if (!scratch.Create(why)) {
        return verdict(Verdict::Unavailable, "cannot check it: " + why);
    }
    const std::string copy = scratch.path() + "/prefs.sqlite";
    if (!WriteWholeFile(copy, database)) {
        return verdict(Verdict::Unavailable, "cannot copy it to " + scratch.path() + " to check");
    }
    for (const auto& [suffix, bytes] : companions) {
        if (!WriteWholeFile(copy + suffix, bytes)) {
            return verdict(Verdict::Unavailable,
                           "cannot copy it to " + scratch.path() + " to check");
        }
    }
    result = InspectCopy(copy);
    if (result.verdict == Verdict::Fresh && !companions.empty()) {
        return leftover();
    }
    return result;
}

SqlitePreferenceStore::Inspection SqlitePreferenceStore::Faulted(int resultCode) {
    Inspection result;
    result.verdict = CopyFaultIsDamage(resultCode) ? Inspection::Verdict::Damaged
                                                   : Inspection::Verdict::Unavailable;
    result.reason = DescribeFault(resultCode);
    return result;
}

SqlitePreferenceStore::Inspection SqlitePreferenceStore::InspectCopy(const std::string& copy) {
    // Declared before the connection, which must not outlive it.
    int budget = kProgressBudget;
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        return Faulted(rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    Harden(db.get());
    // The copy is thrown away: replaying its WAL or journal and closing it need not wait for
    // the disk, nor fold the WAL back into the file.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if ((rc = sqlite3_exec(db.get(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return Faulted(rc);
    }
    return ReadStore(db.get(), budget);
}

SqlitePreferenceStore::Inspection SqlitePreferenceStore::ReadLive() {
    // One read transaction: the other copy's commits are seen whole or not at all.
    int budget = 0;
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    Inspection found = ReadStore(db_, budget);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    return found;
}

SqlitePreferenceStore::Inspection SqlitePreferenceStore::ReadStore(sqlite3* db, int& budget) {
    using Verdict = Inspection::Verdict;
    Inspection result;
    const auto verdict = [&result](Verdict v, std::string why) {
        result.verdict = v;
        result.reason = std::move(why);
        result.values.clear();
        return result;
    };
    // Bounds on the work and the memory a hostile file can cost: no text or row longer than a
    // megabyte, and a fixed number of steps for everything below.
    budget = kProgressBudget;
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxLengthBytes);
    sqlite3_progress_handler(db, kProgressInterval, SpendProgress, &budget);
    int rc = SQLITE_OK;

    int applicationId = 0;
    int version = 0;
    if ((rc = QueryInt(db, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK) {
        return Faulted(rc);
    }

    // The schema must be exactly ours: one table, as we create it, and nothing else (no view,
    // trigger or index, whose SQL would run on every read or write).
    struct Object {
        std::string type;
        std::string name;
        std::string sql;
    };
    std::vector<Object> objects;
    {
        sqlite3_stmt* rawSchema = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &rawSchema,
                                nullptr);
        Statement schema(rawSchema);
        if (rc != SQLITE_OK) {
            return Faulted(rc);
        }
        while (objects.size() < 2 && (rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            Object& object = objects.emplace_back();
            for (int column = 0; column < 3; ++column) {
                const unsigned char* text = sqlite3_column_text(schema.get(), column);
                const std::string value = text ? reinterpret_cast<const char*>(text) : "";
                (column == 0 ? object.type : column == 1 ? object.name : object.sql) = value;
            }
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return Faulted(rc);
        }
    }
    if (applicationId == 0 && objects.empty()) {
        return verdict(Verdict::Fresh, "");
    }
    if (applicationId != kApplicationId) {
        return verdict(Verdict::Damaged, "not a preferences file");
    }
    if (version != kSchemaVersion) {
        return verdict(Verdict::Damaged, "unknown preferences format " + std::to_string(version));
    }
    // What the file holds instead is described by kind only: its names are not ours to print.
    for (const Object& object : objects) {
        if (object.type != "table" || object.name != "prefs") {
            const std::string what = object.type == "index"     ? "an index"
                                     : object.type == "view"    ? "a view"
                                     : object.type == "trigger" ? "a trigger"
                                     : object.type == "table"   ? "another table"
                                                                : "an unknown object";
            return verdict(Verdict::Damaged, "its schema is not ours: it holds " + what +
                                                 (object.name == "prefs" ? " named prefs" : ""));
        }
        if (Squeezed(object.sql) != Squeezed(kCreateTable)) {
            return verdict(Verdict::Damaged, "its schema is not ours: the prefs table differs");
        }
    }
    if (objects.empty()) {
        return verdict(Verdict::Damaged, "its schema is not ours: it has no prefs table");
    }

    std::string check;
    if ((rc = QueryText(db, "PRAGMA quick_check", check)) != SQLITE_OK) {
        return Faulted(rc);
    }
    if (check != "ok") {
        return verdict(Verdict::Damaged, "integrity check: " + check);
    }

    sqlite3_stmt* rawSelect = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &rawSelect, nullptr);
    Statement select(rawSelect);
    if (rc != SQLITE_OK) {
        return Faulted(rc);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const sqlite3_int64 isFloat = sqlite3_column_int64(select.get(), 1);
        const sqlite3_int64 bits = sqlite3_column_int64(select.get(), 2);
        if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER ||
            sqlite3_column_type(select.get(), 2) != SQLITE_INTEGER ||
            (isFloat != 0 && isFloat != 1) || bits < INT32_MIN || bits > INT32_MAX) {
            return verdict(Verdict::Damaged, "malformed row");
        }
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        result.values[std::string(key, sqlite3_column_bytes(select.get(), 0))] =
            Value{isFloat == 1, static_cast<std::int32_t>(bits)};
    }
    if (rc != SQLITE_DONE) {
        return Faulted(rc);
    }
    result.verdict = Verdict::Valid;
    return result;
}

bool SqlitePreferenceStore::CreateAtomically(const std::string& path, std::string& reason) {
    // Made whole under a name of its own beside the store and then moved to the path in one
    // step, so that another copy of the game, or the next start after a crash, finds either
    // no file or a complete one, never one half made.
    std::string temporary = path + ".new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        reason = "cannot make " + temporary + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    const auto removeTemporary = [&temporary] {
        for (const char* suffix : kAllSuffixes) {
            std::error_code ignored;
            fs::remove(temporary + suffix, ignored);
        }
    };
    if (!BuildNewStore(temporary, reason)) {
        removeTemporary();
        return false;
    }
    // Where nothing is at the path, the new file gets its name only if none appeared there in
    // the meantime (another copy's is kept); an empty file that a start alone found there is
    // replaced, as is nothing on a file system without hard links (the browser's storage, where
    // one copy runs), where only a move can give the name.
    std::error_code error;
    const bool vacant = !fs::exists(fs::symlink_status(path, error));
    bool moved = vacant && ::link(temporary.c_str(), path.c_str()) == 0;
    if (!moved && (!vacant || errno != EEXIST)) {
        moved = ::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!moved) {
        reason = "cannot move " + temporary + " to " + path + ": " + std::strerror(errno);
    }
    removeTemporary();
    return moved;
}

bool SqlitePreferenceStore::BuildNewStore(const std::string& file, std::string& reason) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return false;
    }
    Harden(db.get());
    // WAL is kept in the file's header; closing folds the WAL in and removes it, so the file
    // alone is the whole store.
    const std::string createSchema =
        std::string("BEGIN IMMEDIATE; ") + kCreateTable + "; " + kStampHeader + " COMMIT;";
    std::string mode;
    if ((rc = sqlite3_exec(db.get(), createSchema.c_str(), nullptr, nullptr, nullptr)) !=
            SQLITE_OK ||
        (rc = QueryText(db.get(), "PRAGMA journal_mode = WAL", mode)) != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return false;
    }
    if ((rc = sqlite3_close(db.release())) != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return false;
    }
    return true;
}

bool SqlitePreferenceStore::AttachLive(const std::string& path, std::string& reason) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kPatientBusyTimeoutMs);
    Harden(db.get());
    // SQLite quietly opens a write-protected file read-only instead of failing.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        reason = "the file is read-only";
        return false;
    }
    // If WAL cannot be had (a file system without shared memory), the rollback journal works.
    std::string mode;
    if ((rc = QueryText(db.get(), "PRAGMA journal_mode = WAL", mode)) != SQLITE_OK ||
        (rc = sqlite3_exec(db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_exec(db.get(), kWriteProbe, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return false;
    }
    sqlite3_stmt* rawUpsert = nullptr;
    rc = sqlite3_prepare_v3(db.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &rawUpsert, nullptr);
    Statement upsert(rawUpsert);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return false;
    }

    Detach();
    pending_.clear();
    warnedCodes_.clear();
    path_ = path;
    upsert_ = upsert.release();
    db_ = db.release();
    return true;
}

void SqlitePreferenceStore::Detach() {
    if (db_ == nullptr) {
        return;
    }
    sqlite3_busy_timeout(db_, kPatientBusyTimeoutMs);
    PersistPending();
    if (!pending_.empty()) {
        // The last chance is gone: say so where someone who looks after the game will see it.
        Debug::LogWarning("Preferences: " + std::to_string(pending_.size()) +
                          (pending_.size() == 1 ? " value was" : " values were") +
                          " not saved to " + path_ + " and are lost (" +
                          sqlite3_errstr(lastFailure_) + ")");
        pending_.clear();
    }
    sqlite3_finalize(upsert_);
    // The last connection to close checkpoints the WAL into the file and removes it.
    sqlite3_close_v2(db_);
    upsert_ = nullptr;
    db_ = nullptr;
    lock_.Release();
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
    return it != values_.end() && it->second.isFloat ? BitsAs<float>(it->second.bits)
                                                     : defaultValue;
}

void SqlitePreferenceStore::SetInt(const std::string& key, std::int32_t value) {
    Write(key, Value{false, value});
}

void SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    Write(key, Value{true, BitsAs<std::int32_t>(value)});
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
    BrowserStorage::Persist();
}

void SqlitePreferenceStore::RecreateIfRemoved() {
    // In WAL mode SQLite keeps committing into a file that was deleted (or renamed) under it,
    // without an error, and the rows die with it; so ask. One stat(), a microsecond or so.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
        moved == 0) {
        return;
    }
    // The cache holds every value, so a new file at the path can be written from it. Whatever
    // now sits at the path (often the -wal the removed file left behind) goes through the same
    // checks as at start-up.
    const Values values = values_;
    const std::string path = path_;
    pending_.clear();
    Detach();
    const Start start = StartAt(path);
    for (const auto& [key, value] : values) {
        values_[key] = value;
    }
    const std::string removed = "Preferences file " + path + " was removed while in use";
    if (db_ == nullptr) {
        Report(SaveProblem::NotKept);
        const std::string why = start.detail.empty() ? start.reason : start.detail;
        Debug::LogWarning(removed + " and cannot be written again (" + why +
                          "); keeping preferences in memory for this session");
        return;
    }
    Debug::LogWarning(removed + (start.kind == Start::Kind::Replaced
                                     ? "; moved what was left at the path (" + start.reason +
                                           ") to " + start.aside + " and wrote it again from memory"
                                     : "; wrote it again from memory"));
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [key, value] : values) {
        if (!Persist(key, value)) {
            pending_.insert(key);
        }
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

int SqlitePreferenceStore::StepUpsert(const std::string& key, Value value) {
    // SQLITE_STATIC: the key outlives the step, and the statement is reset right after it.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value.isFloat ? 1 : 0);
    sqlite3_bind_int(upsert_, 3, value.bits);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    return rc;
}

bool SqlitePreferenceStore::Persist(const std::string& key, Value value) {
    int rc = StepUpsert(key, value);
    if ((rc & 0xff) == SQLITE_FULL && MakeRoom()) {
        rc = StepUpsert(key, value);
    }
    if (rc == SQLITE_DONE) {
        return true;
    }
    lastFailure_ = rc;
    // Another copy's lock passes; a full disk or a failing one is the player's to hear of.
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL) {
        Report(SaveProblem::DiskFull);
    } else if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) {
        Report(SaveProblem::WriteFailing);
    }
    WarnOnce(rc, "cannot save \"" + key + "\" to " + path_);
    return false;
}

bool SqlitePreferenceStore::MakeRoom() {
    // The WAL grows with every commit until a checkpoint folds it into the file (at a thousand
    // pages), so on a nearly full disk it soon takes all the space left, and then even the file
    // cannot grow by the page a new key may need. From the first full disk on, the WAL is
    // folded in after every commit, so that it holds a page or two; folded in and cut to
    // nothing now, it gives back what it took.
    sqlite3_wal_autocheckpoint(db_, 1);
    return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
           SQLITE_OK;
}

void SqlitePreferenceStore::Report(SaveProblem problem) {
    if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end()) {
        problems_.push_back(problem);
    }
}

void SqlitePreferenceStore::RetryPending() {
    if (db_ != nullptr && !pending_.empty()) {
        PersistPending();
        BrowserStorage::Persist();
    }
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
    BrowserStorage::Persist();
}

void SqlitePreferenceStore::WarnOnce(int resultCode, std::string_view what) {
    // One warning per kind of failure: a full disk would otherwise warn on every write.
    if (!warnedCodes_.insert(resultCode & 0xff).second) {
        return;
    }
    Debug::LogWarning("Preferences: " + std::string(what) + " (" + sqlite3_errstr(resultCode) +
                      "); values stay correct for this session and are retried while it runs");
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        Entry& entry = entries.emplace_back();
        entry.key = key;
        entry.isFloat = value.isFloat;
        if (value.isFloat) {
            entry.floatValue = BitsAs<float>(value.bits);
        } else {
            entry.intValue = value.bits;
        }
    }
    return entries;
}
