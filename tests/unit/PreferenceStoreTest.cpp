#include "platform/prefs/PreferenceStore.h"
#include "platform/core/Debug.h"
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace fs = std::filesystem;

namespace {

using Number = std::variant<std::int32_t, float>;

struct Write {
    std::string key;
    Number value;
};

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
    char text[64];
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        std::snprintf(text, sizeof text, "int %" PRId32, *i);
    } else {
        const float f = std::get<float>(value);
        std::snprintf(text, sizeof text, "float %g (0x%08" PRIx32 ")", static_cast<double>(f),
                      std::bit_cast<std::uint32_t>(f));
    }
    return text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int WarningCount() {
    const auto& log = Debug::Captured();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const LogEntry& entry) {
        return entry.level == LogLevel::Warning;
    }));
}

// Raw SQLite access, for making files the store did not write and for holding its lock.
sqlite3* OpenRaw(const fs::path& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    return db;
}

void ExecRaw(const fs::path& path, const char* sql) {
    sqlite3* db = OpenRaw(path);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("prefs-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
    }
    void TearDown() override {
        Debug::SetEchoToConsole(true);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    std::string path_;
};

// --- Semantics -----------------------------------------------------------------------------

struct SemanticCase {
    const char* name;
    std::vector<Write> writes;
    std::string key;
    // The default's type picks GetInt or GetFloat; nullopt reads with the parameter default.
    Number type;
    std::optional<Number> callerDefault;
    Number expected;
    bool hasKey;
};

const float kNanWithPayload = std::bit_cast<float>(0x7fc01234u);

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
        EXPECT_FALSE(memory->HasKey(c.key));
        EXPECT_FALSE(file->HasKey(c.key));
        Apply(*memory, c.writes);
        Apply(*file, c.writes);
        file.reset();
        auto reopened = PreferenceStore::Open(path);
        for (const PreferenceStore* store : {memory.get(), reopened.get()}) {
            EXPECT_EQ(Describe(Read(*store, c)), Describe(c.expected));
            EXPECT_EQ(store->HasKey(c.key), c.hasKey);
        }
    }
    EXPECT_EQ(WarningCount(), 0);
}

TEST_F(PreferenceStoreTest, EntriesListEveryKeyInByteOrderWithItsType) {
    Apply(*PreferenceStore::Open(path_), {{"b", 2}, {"B", 1.5f}, {"a", 1}, {"b", 2.5f}});
    const auto entries = PreferenceStore::Open(path_)->Entries();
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
    std::vector<Write> writes = {{"Balance", 1200}, {"Volume", 0.3f},   {"Level", 3},
                                 {"Level", 2.5f},   {"Min", INT32_MIN}, {"Temp", 98.6f}};
    // Enough rows to spill over several pages of the file.
    for (int i = 0; i < 300; ++i) {
        writes.push_back({"Checkpoint." + std::to_string(i), i * 7});
    }
    return writes;
}

void ExpectHolds(const PreferenceStore& store, const std::vector<Write>& writes) {
    // The last write of a key is the one that counts.
    std::map<std::string, Number> last;
    for (const Write& write : writes) {
        last[write.key] = write.value;
    }
    for (const auto& [key, value] : last) {
        const Number read = std::holds_alternative<std::int32_t>(value)
                                ? Number(store.GetInt(key, -999))
                                : Number(store.GetFloat(key, -999.0f));
        EXPECT_EQ(Describe(read), Describe(value)) << key;
    }
    EXPECT_EQ(store.Entries().size(), last.size());
}

enum class Ending { CloseAndExit, ExitWithoutClosing, KillNine };

TEST_F(PreferenceStoreTest, WritesWithoutSaveSurviveTheEndOfTheProcess) {
    const std::vector<Write> writes = ManyWrites();
    for (const Ending ending :
         {Ending::CloseAndExit, Ending::ExitWithoutClosing, Ending::KillNine}) {
        SCOPED_TRACE(static_cast<int>(ending));
        fs::remove(path_);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto store = PreferenceStore::Open(path_);
            Apply(*store, writes);
            if (ending == Ending::KillNine) {
                std::raise(SIGKILL);
            }
            if (ending == Ending::CloseAndExit) {
                store.reset();
            }
            // _exit: a forked test child must not run the test framework's exit handlers.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (ending == Ending::KillNine) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        auto reopened = PreferenceStore::Open(path_);
        EXPECT_TRUE(reopened->IsPersistent());
        ExpectHolds(*reopened, writes);
    }
    EXPECT_EQ(WarningCount(), 0);
}

TEST_F(PreferenceStoreTest, SaveFoldsEveryWriteIntoTheFileItself) {
    const std::vector<Write> writes = ManyWrites();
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
    std::function<void(const fs::path&)> make;
};

const DamageCase kDamageCases[] = {
    {"not a database",
     [](const fs::path& path) {
         WriteFile(path, std::string("\x7f"
                                     "ELF garbage\0\xff\xfe",
                                     16));
     }},
    {"another program's database",
     [](const fs::path& path) {
         ExecRaw(path, "CREATE TABLE scores (name TEXT, points INTEGER);"
                       "INSERT INTO scores VALUES ('ada', 10);");
     }},
    {"our header, different table",
     [](const fs::path& path) {
         ExecRaw(path, "PRAGMA application_id = 1329810256; PRAGMA user_version = 1;"
                       "CREATE TABLE prefs (name TEXT);");
     }},
    {"pages overwritten",
     [](const fs::path& path) {
         Apply(*PreferenceStore::Open(path.string()), ManyWrites());
         std::string bytes = ReadFile(path);
         ASSERT_GT(bytes.size(), 8192u);
         std::fill(bytes.begin() + 4096, bytes.end(), '\xa5');
         WriteFile(path, bytes);
     }},
};

TEST_F(PreferenceStoreTest, DamagedFileIsSetAsideAndAFreshStoreStarted) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        const std::string original = ReadFile(path_);
        Debug::ClearCapture();

        auto store = PreferenceStore::Open(path_);
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_TRUE(store->Entries().empty());
        EXPECT_EQ(WarningCount(), 1);
        EXPECT_TRUE(Debug::CaptureContains(path_));

        std::vector<fs::path> aside;
        for (const auto& file : fs::directory_iterator(dir_)) {
            if (file.path().filename().string().starts_with("prefs.sqlite.damaged-") &&
                !file.path().string().ends_with("-wal") &&
                !file.path().string().ends_with("-shm")) {
                aside.push_back(file.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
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
        store->Save();
        EXPECT_EQ(store->GetFloat("Sensitivity"), 2.25f);
        EXPECT_EQ(WarningCount(), 1);
    }
    // Neither the file nor the directory was taken for a damaged store and moved.
    EXPECT_EQ(ReadFile(dir_ / "plain-file"), "not a directory");
    EXPECT_TRUE(fs::is_directory(dir_ / "a-directory"));
}

TEST_F(PreferenceStoreTest, ReadOnlyFileFallsBackToMemoryStartingFromItsValues) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes through file permissions";
    }
    PreferenceStore::Open(path_)->SetInt("Kept", 1);
    fs::permissions(path_, fs::perms::owner_read);
    auto store = PreferenceStore::Open(path_);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(WarningCount(), 1);
    EXPECT_EQ(store->GetInt("Kept"), 1);
    store->SetInt("Kept", 2);
    EXPECT_EQ(store->GetInt("Kept"), 2);
}

// --- Failures after a good start -----------------------------------------------------------

TEST_F(PreferenceStoreTest, FileDeletedWhileOpenIsWrittenAgainFromMemory) {
    auto store = PreferenceStore::Open(path_);
    store->SetInt("Before", 1);
    fs::remove(path_);
    for (int i = 0; i < 5; ++i) {
        store->SetInt("After" + std::to_string(i), i);
    }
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
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("WhileLocked", 1);
    store->SetFloat("AlsoWhileLocked", 0.5f);
    EXPECT_EQ(store->GetInt("WhileLocked"), 1);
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

// --- Default path --------------------------------------------------------------------------

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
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
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(PreferenceStore::DefaultPath(), c.expected);
    }
}

TEST_F(PreferenceStoreTest, OpeningTheDefaultPathCreatesItsDirectories) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "data").c_str());
    PreferenceStore::Open(PreferenceStore::DefaultPath())->SetInt("First", 1);
    const fs::path expected = dir_ / "data" / "outbreak-checkpoint" / "prefs.sqlite";
    EXPECT_TRUE(fs::is_regular_file(expected));
    EXPECT_EQ(PreferenceStore::Open(expected.string())->GetInt("First"), 1);
    EXPECT_EQ(WarningCount(), 0);
}

// --- The facade ----------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, PlayerPrefsGoesToTheInstalledStoreElseToMemory) {
    PlayerPrefs::Use(nullptr);
    ASSERT_NE(PlayerPrefs::Store(), nullptr);
    EXPECT_FALSE(PlayerPrefs::Store()->IsPersistent());
    PlayerPrefs::SetInt("Facade", 1);

    auto file = PreferenceStore::Open(path_);
    PlayerPrefs::Use(file.get());
    EXPECT_EQ(PlayerPrefs::Store(), file.get());
    EXPECT_FALSE(PlayerPrefs::HasKey("Facade"));
    PlayerPrefs::SetInt("Facade", 2);
    PlayerPrefs::SetFloat("FacadeFloat", 0.3f);
    PlayerPrefs::Save();
    EXPECT_EQ(file->GetInt("Facade"), 2);
    EXPECT_EQ(PlayerPrefs::GetFloat("FacadeFloat"), 0.3f);

    PlayerPrefs::Use(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("Facade"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("FacadeFloat", 4.0f), 4.0f);
}

} // namespace
