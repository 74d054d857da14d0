/*
 * Exercises PreferenceStore against real SQLite files in a scratch directory, checking the values
 * read back, the warnings logged and the files left on disk. Expected values travel as Number
 * variants and are compared as the text Describe makes of them, so both the type and the float
 * bits count. Warnings are counted from Debug's capture, which the fixture clears at set-up and
 * some tests clear again between cases. Where a test needs a process to die, to hang or to give up
 * its rights, it forks a child and judges it by its exit status, by a report sent through a pipe
 * or by reopening the file. The last tests go through PlayerPrefs and PreferenceService on a
 * PlatformRuntime instead of a bare store.
 */
#include "platform/prefs/PreferenceStore.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceService.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace fs = std::filesystem;

namespace {

using Number = std::variant<std::int32_t, float>;

// One setter call kept as data. A list may name the same key twice, even with different types, so
// its order matters.
struct Write {
    std::string key;
    Number value;
};

// Replays the writes in order; the alternative the variant holds picks the setter, so 5 goes to
// SetInt and 5.0f to SetFloat. Callers often pass a temporary store, which lives until the end of
// that statement and is therefore closed before the next one runs.
void Apply(PreferenceStore& store, const std::vector<Write>& writes) {
    for (const Write& write : writes) {
        if (const auto* i = std::get_if<std::int32_t>(&write.value)) {
            store.SetInt(write.key, *i);
        } else {
            store.SetFloat(write.key, std::get<float>(write.value));
        }
    }
}

// Floats are compared by their bits, so -0.0 and NaN payloads count.
std::string Describe(const Number& value) {
    // Long enough for the longest text made here: a float such as -3.40282e+38 with its eight hex
    // digits takes about thirty characters.
    char text[64];
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        std::snprintf(text, sizeof text, "int %" PRId32, *i);
    } else {
        const float f = std::get<float>(value);
        // %g rounds to six digits, so the hex bits carry the comparison: -0.0f gives "float -0
        // (0x80000000)" and 0.0f gives "float 0 (0x00000000)", which == would call equal. NaN,
        // which never equals itself, can be matched this way too.
        std::snprintf(text, sizeof text, "float %g (0x%08" PRIx32 ")", static_cast<double>(f),
                      std::bit_cast<std::uint32_t>(f));
    }
    return text;
}

// A file that cannot be opened reads as an empty string, so callers that need real content check
// the size first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary, closed at the end of the statement,
// so the bytes are in the file when this returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Counts since the last ClearCapture, over all stores this process has opened. Tests that expect
// the same total after a second Open are thus checking that the reopening added none. What a
// forked child logs is not in here.
int WarningCount() {
    const auto& log = Debug::Captured();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const LogEntry& entry) {
        return entry.level == LogLevel::Warning;
    }));
}

// Raw SQLite access, for making files the store did not write and for holding its lock.
sqlite3* OpenRaw(const fs::path& path) {
    sqlite3* db = nullptr;
    // SQLite creates a missing file, which lets ExecRaw build a database from nothing. The caller
    // owns the handle and has to close it.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    return db;
}

// Runs one or more statements on a connection of its own and closes it, so no lock is left for the
// store to meet. The error text belongs to the connection and is read before the close.
void ExecRaw(const fs::path& path, const char* sql) {
    sqlite3* db = OpenRaw(path);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives each test an empty directory and an empty warning log, so that counts start at zero and
// files from one test cannot reach another.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The process id and a random number keep test runs going on at the same time out of each
        // other's directories.
        dir_ = fs::temp_directory_path() /
               ("prefs-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
        // Only the name is made here. The file does not exist yet, so a test's first Open at this
        // path is a first start.
        path_ = (dir_ / "prefs.sqlite").string();
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
    }
    void TearDown() override {
        Debug::SetEchoToConsole(true);
        // The overload with an error code does not throw, so a directory that cannot be cleared
        // does not turn into an exception from the tear-down.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    std::string path_;
};

// --- Semantics -----------------------------------------------------------------------------

struct SemanticCase {
    // Also names the case's database file, so it has to be unique in the table and free of
    // slashes.
    const char* name;
    std::vector<Write> writes;
    std::string key;
    // The default's type picks GetInt or GetFloat; nullopt reads with the parameter default.
    Number type;
    // When set, it must hold the same alternative as `type`; Read takes it out with std::get,
    // which throws on the other one.
    std::optional<Number> callerDefault;
    Number expected;
    // Tells whether the key exists with any type, so it is true even where a read of the other
    // type falls back to the default.
    bool hasKey;
};

// A quiet NaN with extra low bits set. A store that turned floats into text or into one standard
// NaN would give back other bits, and Describe would show the difference.
const float kNanWithPayload = std::bit_cast<float>(0x7fc01234u);

// No value is converted between types: after {"Mode", 3} and {"Mode", 2.5f}, reading an int gives
// the caller's -1 although the key exists, and the reverse order read as a float gives the
// caller's 9.0f. The literals choose the types, so 0 and 0.0f in the type column are different
// cases.
const SemanticCase kSemanticCases[] = {
    {"missing int, parameter default", {}, "Coins", 0, std::nullopt, 0, false},
    {"missing int, caller default", {}, "Coins", 0, 42, 42, false},
    {"missing float, parameter default", {}, "Volume", 0.0f, std::nullopt, 0.0f, false},
    {"missing float, caller default", {}, "Volume", 0.0f, 0.75f, 0.75f, false},
    {"key case differs", {{"Balance", 5}}, "balance", 0, 7, 7, false},
    {"key case matches", {{"Balance", 5}}, "Balance", 0, 7, 5, true},
    {"int overwritten", {{"Lives", 3}, {"Lives", 1}}, "Lives", 0, std::nullopt, 1, true},
    {"int replaced by float, read as int", {{"Mode", 3}, {"Mode", 2.5f}}, "Mode", 0, -1, -1, true},
    {"int replaced by float, read as float",
     {{"Mode", 3}, {"Mode", 2.5f}},
     "Mode",
     0.0f,
     -1.0f,
     2.5f,
     true},
    {"float replaced by int, read as float",
     {{"Mode", 2.5f}, {"Mode", 4}},
     "Mode",
     0.0f,
     9.0f,
     9.0f,
     true},
    {"float replaced by int, read as int", {{"Mode", 2.5f}, {"Mode", 4}}, "Mode", 0, 9, 4, true},
    {"INT32_MIN", {{"Low", INT32_MIN}}, "Low", 0, 1, INT32_MIN, true},
    {"INT32_MAX", {{"High", INT32_MAX}}, "High", 0, 1, INT32_MAX, true},
    {"0.3f", {{"F", 0.3f}}, "F", 0.0f, 1.0f, 0.3f, true},
    {"98.6f", {{"F", 98.6f}}, "F", 0.0f, 1.0f, 98.6f, true},
    {"negative zero", {{"F", -0.0f}}, "F", 0.0f, 1.0f, -0.0f, true},
    {"NaN payload", {{"F", kNanWithPayload}}, "F", 0.0f, 1.0f, kNanWithPayload, true},
    {"infinity",
     {{"F", -std::numeric_limits<float>::infinity()}},
     "F",
     0.0f,
     1.0f,
     -std::numeric_limits<float>::infinity(),
     true},
    {"smallest denormal",
     {{"F", std::numeric_limits<float>::denorm_min()}},
     "F",
     0.0f,
     1.0f,
     std::numeric_limits<float>::denorm_min(),
     true},
    {"empty key", {{"", 11}}, "", 0, std::nullopt, 11, true},
    {"key with SQL in it",
     {{"it's\"; DROP TABLE prefs; --", 12}},
     "it's\"; DROP TABLE prefs; --",
     0,
     std::nullopt,
     12,
     true},
};

// Without a caller default this uses the call with the key alone, so the default written into the
// interface is itself under test rather than a copy of it passed from here.
Number Read(const PreferenceStore& store, const SemanticCase& c) {
    if (std::holds_alternative<std::int32_t>(c.type)) {
        return c.callerDefault ? store.GetInt(c.key, std::get<std::int32_t>(*c.callerDefault))
                               : store.GetInt(c.key);
    }
    return c.callerDefault ? store.GetFloat(c.key, std::get<float>(*c.callerDefault))
                           : store.GetFloat(c.key);
}

// Each case runs in memory, on a file, and on the same file reopened (the load path).
TEST_F(PreferenceStoreTest, ReadsFollowTheWritesInEveryStore) {
    for (const SemanticCase& c : kSemanticCases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / (std::string(c.name) + ".sqlite")).string();
        auto memory = PreferenceStore::Open(":memory:");
        auto file = PreferenceStore::Open(path);
        // Checked before the writes, so that a true HasKey later can only come from them.
        EXPECT_FALSE(memory->HasKey(c.key));
        EXPECT_FALSE(file->HasKey(c.key));
        Apply(*memory, c.writes);
        Apply(*file, c.writes);
        // Closes the file store first, so that what is read next comes from the file and not from
        // the memory of the store that wrote it.
        file.reset();
        auto reopened = PreferenceStore::Open(path);
        for (const PreferenceStore* store : {memory.get(), reopened.get()}) {
            EXPECT_EQ(Describe(Read(*store, c)), Describe(c.expected));
            EXPECT_EQ(store->HasKey(c.key), c.hasKey);
        }
    }
    // Absent keys and reads of the wrong type are ordinary use and must not log anything.
    EXPECT_EQ(WarningCount(), 0);
}

TEST_F(PreferenceStoreTest, EntriesListEveryKeyInByteOrderWithItsType) {
    // The writing store is a temporary and is closed at the semicolon, so the next line lists what
    // was loaded from the file.
    Apply(*PreferenceStore::Open(path_), {{"b", 2}, {"B", 1.5f}, {"a", 1}, {"b", 2.5f}});
    const auto entries = PreferenceStore::Open(path_)->Entries();
    // Four writes but three keys: the second write to "b" replaces the value and the type of the
    // first. Byte order puts "B" (0x42) ahead of "a" (0x61), which an order that ignores case
    // would not.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "B");
    EXPECT_TRUE(entries[0].isFloat);
    EXPECT_EQ(entries[0].floatValue, 1.5f);
    EXPECT_EQ(entries[1].key, "a");
    EXPECT_FALSE(entries[1].isFloat);
    EXPECT_EQ(entries[1].intValue, 1);
    EXPECT_EQ(entries[2].key, "b");
    EXPECT_TRUE(entries[2].isFloat);
    EXPECT_EQ(entries[2].floatValue, 2.5f);
}

// --- Surviving the process -----------------------------------------------------------------

std::vector<Write> ManyWrites() {
    // 306 writes to 305 keys, since "Level" is written as an int and then as a float and must end
    // as 2.5. The list is the same on every call, so a forked child can write it while the parent
    // works out what to expect.
    std::vector<Write> writes = {{"Balance", 1200}, {"Volume", 0.3f},   {"Level", 3},
                                 {"Level", 2.5f},   {"Min", INT32_MIN}, {"Temp", 98.6f}};
    // Enough rows to spill over several pages of the file.
    for (int i = 0; i < 300; ++i) {
        // Each checkpoint has a value of its own, 301 for Checkpoint.43 for instance, so a row
        // that came back under the wrong key would be noticed.
        writes.push_back({"Checkpoint." + std::to_string(i), i * 7});
    }
    return writes;
}

// Checks both directions: every key has its last value with the right type, and the store lists no
// key besides these.
void ExpectHolds(const PreferenceStore& store, const std::vector<Write>& writes) {
    // The last write of a key is the one that counts.
    std::map<std::string, Number> last;
    for (const Write& write : writes) {
        last[write.key] = write.value;
    }
    for (const auto& [key, value] : last) {
        // The defaults of -999 are not among the values ManyWrites uses, so a missing key or one
        // of the wrong type cannot pass by chance.
        const Number read = std::holds_alternative<std::int32_t>(value)
                                ? Number(store.GetInt(key, -999))
                                : Number(store.GetFloat(key, -999.0f));
        EXPECT_EQ(Describe(read), Describe(value)) << key;
    }
    // The reads above cannot see a row that nobody wrote; the count can.
    EXPECT_EQ(store.Entries().size(), last.size());
}

// Only the first ending runs the store's destructor. The other two show that a write has reached
// the files by the time the setter returns. What a killed process wrote stays with the kernel, so
// this is about the death of a process and not about a power cut.
enum class Ending { CloseAndExit, ExitWithoutClosing, KillNine };

TEST_F(PreferenceStoreTest, WritesWithoutSaveSurviveTheEndOfTheProcess) {
    const std::vector<Write> writes = ManyWrites();
    for (const Ending ending :
         {Ending::CloseAndExit, Ending::ExitWithoutClosing, Ending::KillNine}) {
        SCOPED_TRACE(static_cast<int>(ending));
        // Rows left by the previous ending must not stand in for those of this one.
        fs::remove(path_);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Opened after the fork, in the child alone, because an SQLite connection must not be
            // carried across a fork.
            auto store = PreferenceStore::Open(path_);
            Apply(*store, writes);
            if (ending == Ending::KillNine) {
                // SIGKILL cannot be caught, so no destructor and no exit handler gets to run.
                std::raise(SIGKILL);
            }
            if (ending == Ending::CloseAndExit) {
                store.reset();
            }
            // _exit: a forked test child must not run the test framework's exit handlers.
            _exit(0);
        }
        int status = 0;
        // Once the child has been waited for, it is gone and its file locks with it, so the open
        // below meets no other user of the file.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (ending == Ending::KillNine) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            // Exit status 0 shows that the child got through all its writes. A crash on the way
            // would otherwise look like lost values.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        auto reopened = PreferenceStore::Open(path_);
        EXPECT_TRUE(reopened->IsPersistent());
        ExpectHolds(*reopened, writes);
    }
    // Covers the three reopenings in the parent; a child's log ends with the child.
    EXPECT_EQ(WarningCount(), 0);
}

TEST_F(PreferenceStoreTest, SaveFoldsEveryWriteIntoTheFileItself) {
    const std::vector<Write> writes = ManyWrites();
    // Stays open to the end of the test. SQLite folds the WAL into the file when the last
    // connection closes, which would hide a Save that had not done so.
    auto store = PreferenceStore::Open(path_);
    Apply(*store, writes);
    store->Save();
    // A copy of the main file alone, without the WAL beside it, must already hold everything.
    const fs::path copy = dir_ / "copy.sqlite";
    fs::copy_file(path_, copy);
    ExpectHolds(*PreferenceStore::Open(copy.string()), writes);
    EXPECT_EQ(WarningCount(), 0);
}

// --- Damaged and unusable files ------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Builds the file at the given path. It returns nothing, because the ASSERT_ macros used in
    // one of the cases only work in a void function.
    std::function<void(const fs::path&)> make;
};

const DamageCase kDamageCases[] = {
    {"not a database",
     [](const fs::path& path) {
         // The literal is split because a hex escape takes every hex digit after it, and the E of
         // ELF is one. The length is given because the bytes contain a NUL, where the string would
         // otherwise end: 15 bytes are written out and the literal's own terminator makes 16.
         WriteFile(path, std::string("\x7f"
                                     "ELF garbage\0\xff\xfe",
                                     16));
     }},
    {"another program's database",
     [](const fs::path& path) {
         // SQLite opens this file without complaint, so only a look at what it holds can tell that
         // it is no preference store.
         ExecRaw(path, "CREATE TABLE scores (name TEXT, points INTEGER);"
                       "INSERT INTO scores VALUES ('ada', 10);");
     }},
    {"our header, different table",
     [](const fs::path& path) {
         // With the header fields set as well, the shape of the table is what has to give the file
         // away.
         ExecRaw(path, "PRAGMA application_id = 1329810256; PRAGMA user_version = 1;"
                       "CREATE TABLE prefs (name TEXT);");
     }},
    {"pages overwritten",
     [](const fs::path& path) {
         // The store is closed at the end of this statement, so the bytes read next are the
         // complete main file.
         Apply(*PreferenceStore::Open(path.string()), ManyWrites());
         std::string bytes = ReadFile(path);
         // The file has to be longer than the part kept below, or nothing would be damaged and the
         // case would prove nothing.
         ASSERT_GT(bytes.size(), 8192u);
         // The first 4096 bytes stay as they were, so the header still looks right and the damage
         // only shows further in.
         std::fill(bytes.begin() + 4096, bytes.end(), '\xa5');
         WriteFile(path, bytes);
     }},
};

TEST_F(PreferenceStoreTest, DamagedFileIsSetAsideAndAFreshStoreStarted) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        // A damaged copy left by the previous case would otherwise be counted with this one's.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        const std::string original = ReadFile(path_);
        // Some cases use a store to make their file; only what the open below logs should count.
        Debug::ClearCapture();

        auto store = PreferenceStore::Open(path_);
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_TRUE(store->Entries().empty());
        EXPECT_EQ(WarningCount(), 1);
        EXPECT_TRUE(Debug::CaptureContains(path_));

        std::vector<fs::path> aside;
        for (const auto& file : fs::directory_iterator(dir_)) {
            // The -wal and -shm files may move along under the same name. They are left out so
            // that exactly one main file remains to compare.
            if (file.path().filename().string().starts_with("prefs.sqlite.damaged-") &&
                !file.path().string().ends_with("-wal") &&
                !file.path().string().ends_with("-shm")) {
                aside.push_back(file.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of both
        // files.
        EXPECT_TRUE(ReadFile(aside[0]) == original) << "the damaged copy differs from the file";

        // The fresh store is a working one, and the next start does not set it aside again.
        store->SetInt("AfterDamage", 5);
        store.reset();
        EXPECT_EQ(PreferenceStore::Open(path_)->GetInt("AfterDamage"), 5);
        EXPECT_EQ(WarningCount(), 1);
    }
}

TEST_F(PreferenceStoreTest, UnwritableLocationFallsBackToMemory) {
    WriteFile(dir_ / "plain-file", "not a directory");
    fs::create_directories(dir_ / "a-directory");
    // The parent is a regular file, then the grandparent is, then the path itself is a directory.
    // None of these depends on permissions, which root ignores, so the test means the same for any
    // user.
    const fs::path cases[] = {dir_ / "plain-file" / "prefs.sqlite",
                              dir_ / "plain-file" / "deeper" / "prefs.sqlite",
                              dir_ / "a-directory"};
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        Debug::ClearCapture();
        auto store = PreferenceStore::Open(path.string());
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(WarningCount(), 1);
        EXPECT_TRUE(Debug::CaptureContains(path.string()));
        store->SetFloat("Sensitivity", 2.25f);
        // Saving a store that lives in memory is no new problem: the value stays readable and the
        // warning count stays at one.
        store->Save();
        EXPECT_EQ(store->GetFloat("Sensitivity"), 2.25f);
        EXPECT_EQ(WarningCount(), 1);
    }
    // Neither the file nor the directory was taken for a damaged store and moved.
    EXPECT_EQ(ReadFile(dir_ / "plain-file"), "not a directory");
    EXPECT_TRUE(fs::is_directory(dir_ / "a-directory"));
}

// --- Hostile and unlucky files -------------------------------------------------------------
//
// Each case makes files in the test directory and opens the store there in a child process: a
// hang or a crash fails the case instead of stopping the run, and the child can give up root's
// powers (root writes through any file permission, and the tests run as root in CI). Then the
// promise is checked: one warning, the start the case is due, and every file that was there
// before still there with the same bytes, under its own name or, when set aside, under the
// damaged name.

enum class Start {
    Fresh,    // the file is set aside and a new, working store started in its place
    ReadOnly, // the file's values, changes kept in memory
    Memory,   // defaults, in memory
};

// One set-up and the start it is due. `make` is a plain function pointer, so the lambdas capture
// nothing, and because it returns a value it leaves ASSERT_ checks to the void helpers it calls.
struct HostileCase {
    const char* name;
    // Makes the files under the directory and returns the path to open.
    std::string (*make)(const fs::path& dir);
    Start start;
    // What a read-only start reads (the last write of a key counts).
    std::vector<Write> kept = {};
    // Opens as a user that file permissions apply to.
    bool unprivileged = false;
};

fs::path Prefs(const fs::path& dir) {
    return dir / "prefs.sqlite";
}

// Appends in order, so that writes from `b` win over earlier ones to the same key.
std::vector<Write> operator+(std::vector<Write> a, const std::vector<Write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Changes one key of ManyWrites and adds a new one. A start that read the main file without its
// WAL would report Balance as 1200 and lack the other key. It has to stand above kHostileCases,
// whose initialisers copy it.
const std::vector<Write> kUnsaved = {{"Balance", 1250}, {"OnlyInTheWal", 3}};

// The store is closed again before this returns, so the caller may damage the file or change its
// permissions with nothing holding it open.
void MakeStore(const fs::path& path, const std::vector<Write>& writes) {
    Apply(*PreferenceStore::Open(path.string()), writes);
}

// As a killed game leaves its store: `saved` folded into the file, `unsaved` only committed to
// the WAL after that.
void MakeKilledStore(const fs::path& path, const std::vector<Write>& saved,
                     const std::vector<Write>& unsaved) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = PreferenceStore::Open(path.string());
        Apply(*store, saved);
        // Folds the first batch into the main file, so that what follows is in the WAL alone.
        store->Save();
        Apply(*store, unsaved);
        // An ordinary close would fold the WAL into the file as well and leave nothing for the
        // case to test.
        std::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Proves that the set-up worked; with an empty WAL the cases built on it would pass without
    // testing anything.
    ASSERT_GT(fs::file_size(path.string() + "-wal"), 0u);
}

// A rollback journal that is still hot: a transaction killed half-way through.
void MakeHotJournal(const fs::path& path) {
    // A rollback journal needs a database that is not in WAL mode. The table gets 200 rows of 200
    // hex digits, about 40 kB, which is far more than the one-page cache set below can hold.
    ExecRaw(path, "PRAGMA journal_mode = DELETE; CREATE TABLE t (x TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                  "INSERT INTO t SELECT hex(randomblob(100)) FROM n;");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // A one-page cache spills the changes into the file, so the journal is needed.
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE t SET x = x || x;", nullptr, nullptr,
                     nullptr);
        // The transaction is still open at this point, so neither a commit nor a rollback has
        // removed the journal.
        std::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(fs::file_size(path.string() + "-journal"), 0u);
}

// Every page but the first (the header) filled with one byte.
void OverwritePages(const fs::path& path) {
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 8192u);
    std::fill(bytes.begin() + 4096, bytes.end(), '\xa5');
    WriteFile(path, bytes);
}

// Works on a copy, so that whatever the store does to the file leaves the prepared original as it
// was.
std::string CopyBadInput(const fs::path& dir, const char* name) {
    fs::copy_file(fs::path(CHECKPOINT_TEST_DATA) / "prefs" / name, Prefs(dir));
    return Prefs(dir).string();
}

void MakeReadOnly(const fs::path& path) {
    // Execute permission stays, because without it the files inside could not even be reached.
    // With write permission gone nothing can be created, renamed or removed in the directory. Root
    // is not held back by this, so the cases using it also set `unprivileged`.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
}

const HostileCase kHostileCases[] = {
    {"damaged main",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), ManyWrites());
         OverwritePages(Prefs(dir));
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"damaged main with -wal and -journal",
     [](const fs::path& dir) {
         // A WAL and a hot journal from real sessions, beside a main file that is no database.
         MakeKilledStore(dir / "donor.sqlite", ManyWrites(), kUnsaved);
         // SQLite matches these files to a database by name alone, so a rename is enough to put
         // them beside a main file they do not belong to.
         fs::rename(dir / "donor.sqlite-wal", Prefs(dir).string() + "-wal");
         MakeHotJournal(dir / "other.sqlite");
         fs::rename(dir / "other.sqlite-journal", Prefs(dir).string() + "-journal");
         for (const char* name : {"donor.sqlite", "donor.sqlite-shm", "other.sqlite"}) {
             fs::remove(dir / name);
         }
         WriteFile(Prefs(dir), std::string(8192, '\x5a'));
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"damaged main with a live WAL",
     [](const fs::path& dir) {
         // This -wal does belong to the main file and holds good commits. It has to be set aside
         // together with it, because SQLite would look for a file of that name beside the new
         // store.
         MakeKilledStore(Prefs(dir), ManyWrites(), kUnsaved);
         OverwritePages(Prefs(dir));
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"damaged main with a hot journal",
     [](const fs::path& dir) {
         // Rolling the journal back would rewrite the main file and remove the journal, and the
         // comparison of snapshots would report both.
         MakeHotJournal(Prefs(dir));
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"a -wal without its database",
     [](const fs::path& dir) {
         MakeKilledStore(Prefs(dir), ManyWrites(), kUnsaved);
         // The committed rows in the WAL now have no main file. The WAL must still turn up, byte
         // for byte, under the damaged name.
         fs::remove(Prefs(dir));
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"far larger than a preferences file",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), {{"Kept", 1}});
         // Stretches a good store to 17 MiB (17825792 bytes) by adding zeros at the end; the part
         // that holds its row is not touched.
         fs::resize_file(Prefs(dir), 17u << 20);
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"view over an endless query of one key",
     [](const fs::path& dir) {
         // Reading such a view to its end would not finish. The alarm in OpenInChild turns a start
         // that tries into a failed case instead of a stuck run.
         return CopyBadInput(dir, "prefs-hostile-view_endless_same_key.sqlite");
     },
     Start::Fresh},
    {"view over an endless query of new keys",
     [](const fs::path& dir) {
         // With new keys in every row, a start that collected them would use up memory as well as
         // time.
         return CopyBadInput(dir, "prefs-hostile-view_endless_new_keys.sqlite");
     },
     Start::Fresh},
    {"view with a huge key",
     [](const fs::path& dir) { return CopyBadInput(dir, "prefs-hostile-view_huge_key.sqlite"); },
     Start::Fresh},
    {"trigger that aborts every insert",
     [](const fs::path& dir) { return CopyBadInput(dir, "prefs-hostile-trigger-raise.sqlite"); },
     Start::Fresh},
    {"CHECK that refuses every row",
     [](const fs::path& dir) {
         // CHECK (0) is false for any row, so the table reads as an ordinary empty one and only
         // refuses the first insert. It has to be recognised at the start for the new store to
         // keep the child's write.
         ExecRaw(Prefs(dir), "PRAGMA application_id = 1329810256; PRAGMA user_version = 1;"
                             "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
                             " is_float INTEGER NOT NULL, value INTEGER NOT NULL CHECK (0))"
                             " WITHOUT ROWID;");
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"an index beside our table",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), {{"Balance", 5}});
         // The table and its row are left alone; one additional object in the schema is enough for
         // the file to be set aside.
         ExecRaw(Prefs(dir), "CREATE INDEX by_value ON prefs (value);");
         return Prefs(dir).string();
     },
     Start::Fresh},
    {"read-only directory",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), ManyWrites());
         // Comes last in the set-up, since an ordinary user could add nothing to the directory
         // after it.
         MakeReadOnly(dir);
         return Prefs(dir).string();
     },
     Start::ReadOnly, ManyWrites(), true},
    {"read-only directory, live WAL without its -shm",
     [](const fs::path& dir) {
         // The -shm is an index SQLite rebuilds from the WAL, but not in a read-only directory.
         MakeKilledStore(Prefs(dir), ManyWrites(), kUnsaved);
         fs::remove(Prefs(dir).string() + "-shm");
         MakeReadOnly(dir);
         return Prefs(dir).string();
     },
     Start::ReadOnly, ManyWrites() + kUnsaved, true},
    {"read-only file",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), {{"Kept", 1}, {"Volume", 0.3f}});
         fs::permissions(Prefs(dir),
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         // The directory stays writable, for whoever runs the case.
         fs::permissions(dir, fs::perms::all);
         return Prefs(dir).string();
     },
     Start::ReadOnly,
     {{"Kept", 1}, {"Volume", 0.3f}},
     true},
    {"damaged main in a read-only directory",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), ManyWrites());
         OverwritePages(Prefs(dir));
         // Setting a file aside means renaming it within this directory, which is now refused. The
         // damaged file stays where it is, and the start gets defaults in memory.
         MakeReadOnly(dir);
         return Prefs(dir).string();
     },
     Start::Memory,
     {},
     true},
    {"FIFO",
     [](const fs::path& dir) {
         // Opening a FIFO can wait for a partner that does not come, so its kind has to be found
         // out without opening it.
         EXPECT_EQ(mkfifo(Prefs(dir).c_str(), 0644), 0);
         return Prefs(dir).string();
     },
     Start::Memory},
    {"FIFO where the -wal goes",
     [](const fs::path& dir) {
         MakeStore(Prefs(dir), {{"Kept", 1}});
         // The main file is a good store here, yet the start is still due in memory, because
         // SQLite would go on to open the -wal by its name.
         EXPECT_EQ(mkfifo((Prefs(dir).string() + "-wal").c_str(), 0644), 0);
         return Prefs(dir).string();
     },
     Start::Memory},
    {"character device", [](const fs::path&) { return std::string("/dev/null"); }, Start::Memory},
    {"directory",
     [](const fs::path& dir) {
         fs::create_directory(Prefs(dir));
         return Prefs(dir).string();
     },
     Start::Memory},
    {"path under a regular file",
     [](const fs::path& dir) {
         WriteFile(dir / "plain-file", "not a directory");
         return (dir / "plain-file" / "prefs.sqlite").string();
     },
     Start::Memory},
};

// What the child saw of the store it opened.
struct ChildReport {
    // -1 means that the child's count never arrived; OpenInChild treats that as a failure.
    int warnings = -1;
    std::string warningText;
    bool persistent = false;
    bool keepsWrites = false;
    std::map<std::string, std::string> entries; // key -> Describe(value)
};

// Gives up root's powers for good, to the "nobody" account; true when not root to begin with.
bool DropRoot() {
    constexpr uid_t kNobody = 65534;
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. The setres calls set the real, effective and saved ids together, so there is no way
    // back. In a child this affects that child alone.
    return geteuid() != 0 ||
           (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
            setresuid(kNobody, kNobody, kNobody) == 0 && geteuid() == kNobody);
}

// The child's side: opens, reads every entry, writes and saves once, closes; one line per fact.
std::string OpenAndReport(const std::string& path) {
    // A forked child starts with a copy of the parent's log, which must not count as its own.
    Debug::ClearCapture();
    auto store = PreferenceStore::Open(path);
    std::string out = std::string("persistent ") + (store->IsPersistent() ? "1" : "0") + "\n";
    for (const PreferenceStore::Entry& e : store->Entries()) {
        const Number value = e.isFloat ? Number(e.floatValue) : Number(e.intValue);
        // The tab ends the key, so keys may contain spaces but no tab or line break. An example is
        // "entry Volume", a tab, then "float 0.3 (0x3e99999a)".
        out += "entry " + e.key + "\t" + Describe(value) + "\n";
    }
    // Written after the entries were listed, so the key shows up in "keeps" and on a later
    // reopening but not among the entries compared with the case.
    store->SetInt("AfterOpen", 7);
    store->Save();
    out += std::string("keeps ") + (store->GetInt("AfterOpen") == 7 ? "1" : "0") + "\n";
    // Closed before the count is taken, so that a warning raised while closing is included.
    store.reset();
    out += "warnings " + std::to_string(WarningCount()) + "\n";
    for (const LogEntry& entry : Debug::Captured()) {
        if (entry.level == LogLevel::Warning) {
            std::string text = entry.text;
            // The parent reads one fact a line, so a line break inside a message would cut it in
            // two.
            std::replace(text.begin(), text.end(), '\n', ' ');
            out += "warning " + text + "\n";
        }
    }
    return out;
}

// Empty when the child ran to its end; else what went wrong.
std::string OpenInChild(const std::string& path, bool unprivileged, ChildReport& report) {
    // Far more than a start ever takes, even under a sanitizer; a hang ends here.
    constexpr unsigned kChildSeconds = 60;
    int fds[2];
    if (pipe(fds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == -1) {
        return "no fork";
    }
    if (child == 0) {
        close(fds[0]);
        // SIGALRM's default action ends the process, so a child that hangs is reported by signal
        // and the parent's read gets its end of file.
        alarm(kChildSeconds);
        const std::string out =
            !unprivileged || DropRoot() ? OpenAndReport(path) : "error cannot give up root\n";
        // A pipe may accept only part of a long report at a time, so the rest is offered again
        // until everything is out.
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // While the parent held its own copy of the write end, the read loop below would not see an
    // end of file.
    close(fds[1]);
    std::string out;
    char chunk[4096];
    // The pipe is drained before the wait. The other way round, a child blocked on a full pipe and
    // a parent waiting for its exit would hold each other up.
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        out.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return "the child died of signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
    }
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The first space separates the keyword from its text; later spaces belong to the text.
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "error") {
            return rest;
        } else if (word == "persistent") {
            report.persistent = rest == "1";
        } else if (word == "keeps") {
            report.keepsWrites = rest == "1";
        } else if (word == "warnings") {
            report.warnings = std::stoi(rest);
        } else if (word == "warning") {
            report.warningText += rest + "\n";
        } else if (word == "entry") {
            const std::size_t tab = rest.find('\t');
            report.entries[rest.substr(0, tab)] = rest.substr(tab + 1);
        }
    }
    // The child writes its count after closing the store, so a missing count means that it did not
    // get that far.
    return report.warnings < 0 ? "the child reported nothing" : "";
}

std::string Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        // Going through unsigned char matters: a negative char would be sign-extended and flip the
        // upper 56 bits as well. The product is meant to wrap around at 64 bits.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// What a directory holds, by relative name: a regular file's size and hash, or the entry's
// kind (a FIFO is never opened).
using Snapshot = std::map<std::string, std::string>;

// Names are relative to the root, so that snapshots taken before and after an open can be compared
// entry by entry.
Snapshot TakeSnapshot(const fs::path& root) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Looks at the entry itself without following a link, so a symbolic link ends up as
        // "other" and is not read.
        switch (entry.symlink_status().type()) {
        case fs::file_type::regular: {
            const std::string bytes = ReadFile(entry.path());
            snapshot[name] = std::to_string(bytes.size()) + " bytes " + Fnv1a(bytes);
            break;
        }
        case fs::file_type::directory:
            snapshot[name] = "directory";
            break;
        case fs::file_type::fifo:
            snapshot[name] = "FIFO";
            break;
        default:
            snapshot[name] = "other";
            break;
        }
    }
    return snapshot;
}

constexpr const char* kSuffixes[] = {"-wal", "-shm", "-journal"};

// Nothing deleted, rewritten or added; or, for a file set aside, everything that was at the
// path now under one damaged name, byte for byte, and beside it only the new store's files.
// The lock file that copies of the game share is no part of the store: it may come and stay.
void ExpectNothingLost(Snapshot before, Snapshot after, bool setAside) {
    const std::string prefs = "prefs.sqlite";
    before.erase(prefs + ".lock");
    after.erase(prefs + ".lock");
    std::set<std::string> asideNames;
    for (const auto& [name, sum] : after) {
        if (name.starts_with(prefs + ".damaged-")) {
            std::string base = name;
            for (const char* suffix : kSuffixes) {
                // Folds the companions into their main file: "prefs.sqlite.damaged-X-wal" and
                // "prefs.sqlite.damaged-X" both become the latter, so files that moved together
                // leave one name in the set.
                if (base.ends_with(suffix)) {
                    base.resize(base.size() - std::strlen(suffix));
                }
            }
            asideNames.insert(base);
        }
    }
    if (!setAside) {
        EXPECT_TRUE(asideNames.empty());
    } else {
        // Has to be an ASSERT, because the loop below dereferences the first name in the set.
        ASSERT_EQ(asideNames.size(), 1u) << "the damaged files are not together under one name";
    }
    std::set<std::string> accounted;
    for (const auto& [name, sum] : before) {
        std::string now = name;
        // For a set-aside store, "prefs.sqlite-wal" is looked for as "prefs.sqlite.damaged-X-wal".
        // Files with other names must still be where they were.
        if (setAside && name.starts_with(prefs)) {
            now = *asideNames.begin() + name.substr(prefs.size());
        }
        const auto found = after.find(now);
        if (found == after.end()) {
            ADD_FAILURE() << name << " is gone";
        } else {
            EXPECT_EQ(found->second, sum) << name << " was rewritten";
            accounted.insert(now);
        }
    }
    // The second pass finds additions. Without a set-aside nothing new is accepted, not even a
    // -shm from a read-only start; after one, just the new store's own files are.
    for (const auto& [name, sum] : after) {
        const bool newStore = setAside && (name == prefs || name == prefs + "-wal" ||
                                           name == prefs + "-shm" || name == prefs + "-journal");
        EXPECT_TRUE(accounted.contains(name) || newStore) << name << " was added";
    }
}

// Writable again, so that the next case and the tear-down can clear the directory.
void RestorePermissions(const fs::path& dir) {
    std::error_code ignored;
    // The top directory comes first, since it has to be readable before its entries can be listed.
    // Directories are enough, because deleting a file needs rights on its directory and not on the
    // file.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
        if (entry.is_directory(ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
}

TEST_F(PreferenceStoreTest, HostileAndUnluckyFilesGiveOneWarningAndLoseNothing) {
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        // Has to come before the removal: the last case may have left a directory that refuses
        // deletions.
        RestorePermissions(dir_);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string path = c.make(dir_);
        // Beside a path outside the directory (a device), nothing may appear either.
        std::vector<std::string> absentBeside;
        for (const char* suffix : kSuffixes) {
            if (!fs::exists(path + suffix)) {
                absentBeside.push_back(path + suffix);
            }
        }
        // Taken after the set-up and before the child opens anything, so every difference found
        // later is the child's doing.
        const Snapshot before = TakeSnapshot(dir_);

        ChildReport report;
        const std::string failure = OpenInChild(path, c.unprivileged, report);
        RestorePermissions(dir_);
        if (!failure.empty()) {
            ADD_FAILURE() << failure;
            continue;
        }
        EXPECT_EQ(report.warnings, 1) << report.warningText;
        EXPECT_NE(report.warningText.find(path), std::string::npos) << report.warningText;
        // Only a fresh start is persistent; a read-only one has the file's values but keeps its
        // changes in memory.
        EXPECT_EQ(report.persistent, c.start == Start::Fresh) << report.warningText;
        // Expected of all three starts: even one that cannot save has to give back what was set in
        // the session.
        EXPECT_TRUE(report.keepsWrites);
        // Repeated keys end with their last value. For fresh and memory starts `kept` is empty, so
        // the child must have listed no entries at all.
        std::map<std::string, std::string> expected;
        for (const Write& write : c.kept) {
            expected[write.key] = Describe(write.value);
        }
        EXPECT_EQ(report.entries, expected);

        ExpectNothingLost(before, TakeSnapshot(dir_), c.start == Start::Fresh);
        for (const std::string& stray : absentBeside) {
            // Applies to fresh starts too: the child closed its store, so the new store's -wal and
            // -shm must be gone by now.
            EXPECT_FALSE(fs::exists(stray)) << stray << " was left behind";
            // The tear-down only clears the test directory, so a stray file beside a device is
            // removed here.
            if (!stray.starts_with(dir_.string())) {
                std::error_code ignored;
                fs::remove(stray, ignored);
            }
        }
        if (c.start == Start::Fresh) {
            // The new store took the write, and the next start takes it as it is.
            Debug::ClearCapture();
            auto reopened = PreferenceStore::Open(path);
            EXPECT_TRUE(reopened->IsPersistent());
            EXPECT_EQ(reopened->GetInt("AfterOpen"), 7);
            EXPECT_EQ(WarningCount(), 0);
        }
    }
}

// --- Failures after a good start -----------------------------------------------------------

TEST_F(PreferenceStoreTest, FileDeletedWhileOpenIsWrittenAgainFromMemory) {
    auto store = PreferenceStore::Open(path_);
    store->SetInt("Before", 1);
    // On POSIX an open file lives on without its name, so writes could go on succeeding into a
    // file that no one can open again. The store has to notice this and write everything once
    // more, "Before" included.
    fs::remove(path_);
    for (int i = 0; i < 5; ++i) {
        store->SetInt("After" + std::to_string(i), i);
    }
    // Five writes follow the deletion, but they are one event and get one warning.
    EXPECT_EQ(WarningCount(), 1);
    EXPECT_TRUE(store->IsPersistent());
    store.reset();
    auto reopened = PreferenceStore::Open(path_);
    EXPECT_EQ(reopened->GetInt("Before"), 1);
    EXPECT_EQ(reopened->GetInt("After4"), 4);
    EXPECT_EQ(WarningCount(), 1);
}

TEST_F(PreferenceStoreTest, WritesBlockedByAnotherLockHolderAreRetriedOnSave) {
    auto store = PreferenceStore::Open(path_);
    sqlite3* other = OpenRaw(path_);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything, so the store's
    // writes are refused until the COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("WhileLocked", 1);
    store->SetFloat("AlsoWhileLocked", 0.5f);
    EXPECT_EQ(store->GetInt("WhileLocked"), 1);
    // Two writes were refused, but the player hears of the lock once; the value read above came
    // from the store's memory.
    EXPECT_EQ(WarningCount(), 1);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->Save();
    store.reset();
    auto reopened = PreferenceStore::Open(path_);
    EXPECT_EQ(reopened->GetInt("WhileLocked"), 1);
    EXPECT_EQ(reopened->GetFloat("AlsoWhileLocked"), 0.5f);
    EXPECT_EQ(WarningCount(), 1);
}

// Save() itself writes what the lock held back: a second connection sees the rows while the
// store is still open, so no retry on close can stand in for it.
TEST_F(PreferenceStoreTest, SaveWritesTheHeldBackRowsBeforeTheStoreCloses) {
    auto store = PreferenceStore::Open(path_);
    sqlite3* other = OpenRaw(path_);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("WhileLocked", 7);
    store->SetFloat("AlsoWhileLocked", 0.5f);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

    // Reads through the connection that held the lock. Finalizing the query ends its read, so the
    // next call sees what was committed in between.
    const auto rows = [other] {
        std::vector<std::string> found;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, "SELECT key, is_float, value FROM prefs ORDER BY key",
                                     -1, &query, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(query) == SQLITE_ROW) {
            found.push_back(
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))) +
                (sqlite3_column_int(query, 1) != 0 ? " float " : " int ") +
                std::to_string(sqlite3_column_int(query, 2)));
        }
        sqlite3_finalize(query);
        return found;
    };
    EXPECT_TRUE(rows().empty()) << "held back by the lock, not yet retried";
    store->Save();
    // The value column holds a float as its bits in an integer: 0.5f is 0x3f000000, so its row
    // reads 1056964608.
    const std::vector<std::string> expected = {
        "AlsoWhileLocked float " + std::to_string(std::bit_cast<std::int32_t>(0.5f)),
        "WhileLocked int 7"};
    EXPECT_EQ(rows(), expected);
    sqlite3_close(other);
    EXPECT_EQ(WarningCount(), 1);
}

// --- Default path --------------------------------------------------------------------------

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because setenv or unsetenv may invalidate the text getenv points to.
            old_ = old;
        }
        // A null value removes the variable for the scope instead of setting it.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Puts the old value back, or removes the variable if there was none before.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PreferenceStoreTest, DefaultPathPrefersXdgDataHomeOverHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/player", "/data/xdg/outbreak-checkpoint/prefs.sqlite"},
        {"", "/home/player", "/home/player/.local/share/outbreak-checkpoint/prefs.sqlite"},
        {nullptr, "/home/player", "/home/player/.local/share/outbreak-checkpoint/prefs.sqlite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are restored at the end of each pass, and the nullptr case removes
        // XDG_DATA_HOME even where the machine running the tests has it set.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(PreferenceStore::DefaultPath(), c.expected);
    }
}

TEST_F(PreferenceStoreTest, OpeningTheDefaultPathCreatesItsDirectories) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "data").c_str());
    // The default path is worked out while the variable is set. Not even "data" exists yet, so
    // Open has to create both levels of directories.
    PreferenceStore::Open(PreferenceStore::DefaultPath())->SetInt("First", 1);
    const fs::path expected = dir_ / "data" / "outbreak-checkpoint" / "prefs.sqlite";
    EXPECT_TRUE(fs::is_regular_file(expected));
    EXPECT_EQ(PreferenceStore::Open(expected.string())->GetInt("First"), 1);
    EXPECT_EQ(WarningCount(), 0);
}

// --- The facade ----------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, PlayerPrefsGoesToTheStoreOfTheRunningRuntime) {
    PlatformRuntime runtime;
    // In memory until the game installs the store it opened.
    EXPECT_FALSE(PlayerPrefs::Store()->IsPersistent());
    PlayerPrefs::SetInt("Facade", 1);
    {
        // Another run has preferences of its own.
        PlatformRuntime nested;
        EXPECT_FALSE(PlayerPrefs::HasKey("Facade"));
        PlayerPrefs::SetInt("Facade", 5);
    }
    // When the nested runtime ends, the facade is back with the outer one, whose value was not
    // touched by the 5.
    EXPECT_EQ(PlayerPrefs::GetInt("Facade"), 1);

    runtime.Install(std::make_unique<PreferenceService>(PreferenceStore::Open(path_)));
    EXPECT_TRUE(PlayerPrefs::Store()->IsPersistent());
    // Installing the service swaps the store and carries nothing over, so the value set in memory
    // is gone.
    EXPECT_FALSE(PlayerPrefs::HasKey("Facade"));
    PlayerPrefs::SetInt("Facade", 2);
    PlayerPrefs::SetFloat("FacadeFloat", 0.3f);
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetFloat("FacadeFloat"), 0.3f);
    // A second store on the same file reads 2 while the first is still open, so the value was in
    // the files before any close.
    EXPECT_EQ(PreferenceStore::Open(path_)->GetInt("Facade"), 2);

    const auto lent = PreferenceStore::Open(":memory:");
    PlayerPrefs::Use(lent.get());
    EXPECT_EQ(PlayerPrefs::Store(), lent.get());
    PlayerPrefs::SetInt("Lent", 3);
    // Goes back to the service's own store. The lent one stays the test's property, and since it
    // is destroyed before the runtime, the pointer has to be taken back first.
    PlayerPrefs::Use(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("Lent"));
    EXPECT_EQ(lent->GetInt("Lent"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("Facade"), 2);
}

// Two different failures: no runtime at all, and a core Runtime that has no PreferenceService.
// Each statement runs in a child process, so the abort does not end the test run, and the text is
// matched against what the child prints to stderr.
TEST(PlayerPrefsDeathTest, NeedsARunningRuntimeWithPreferences) {
    EXPECT_DEATH(PlayerPrefs::GetInt("Balance"), "no runtime is running");
    EXPECT_DEATH(
        {
            Runtime core;
            PlayerPrefs::SetInt("Balance", 1);
        },
        "PreferenceService");
}

} // namespace

namespace {
// Counts flushes; holds nothing.
class CountingStore final : public PreferenceStore {
public:
    int saves = 0;
    bool HasKey(const std::string&) const override { return false; }
    std::int32_t GetInt(const std::string&, std::int32_t fallback) const override {
        return fallback;
    }
    float GetFloat(const std::string&, float fallback) const override { return fallback; }
    void SetInt(const std::string&, std::int32_t) override {}
    void SetFloat(const std::string&, float) override {}
    void Save() override { ++saves; }
    std::vector<Entry> Entries() const override { return {}; }
    bool IsPersistent() const override { return true; }
};
} // namespace

TEST(PreferenceFlush, LosingFocusFlushesTheStoreAndRegainingItDoesNot) {
    PlatformRuntime runtime;
    CountingStore store;
    // Puts the counter in place of the real store, so a flush shows up as a number and no file is
    // involved.
    runtime.Get<PreferenceService>().Use(&store);
    Application::NotifyFocusChanged(false);
    EXPECT_EQ(store.saves, 1);
    Application::NotifyFocusChanged(false); // no change: nothing to say
    // Regaining focus is a real change, yet it calls for no flush, so the count stays at 1 through
    // both calls.
    Application::NotifyFocusChanged(true);
    EXPECT_EQ(store.saves, 1);
    // `store` is destroyed before `runtime`, so the service must let go of it here or be left with
    // a pointer to a dead object.
    runtime.Get<PreferenceService>().Use(nullptr);
}
