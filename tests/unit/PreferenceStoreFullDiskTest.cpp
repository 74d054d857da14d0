// The preference store on a disk that fills up: a small file system stands in as an SQLite VFS
// over the real one, whose files may grow by a budget of bytes in all and then fail as a full
// disk does (SQLITE_FULL).
#include "game/level/SaveNotice.h"
#include "game/level/SaveNoticeService.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceService.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ---- the small disk -------------------------------------------------------------------------

// Bytes the files may still grow by; the real VFS below does the work.
sqlite3_int64 gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
sqlite3_vfs* gReal = nullptr;

struct SmallFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<SmallFile*>(file)->real;
}

int WriteWithin(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_int64 size = 0;
    if (Real(file)->pMethods->xFileSize(Real(file), &size) != SQLITE_OK) {
        return SQLITE_IOERR_WRITE;
    }
    const sqlite3_int64 growth = std::max<sqlite3_int64>(0, offset + amount - size);
    if (growth > gFreeBytes) {
        return SQLITE_FULL;
    }
    gFreeBytes -= growth;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}

// A shorter file gives its space back to the disk.
int TruncateWithin(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_int64 before = 0;
    if (Real(file)->pMethods->xFileSize(Real(file), &before) != SQLITE_OK) {
        return SQLITE_IOERR_TRUNCATE;
    }
    const int rc = Real(file)->pMethods->xTruncate(Real(file), size);
    if (rc == SQLITE_OK && size < before) {
        gFreeBytes += before - size;
    }
    return rc;
}

int CloseSmallFile(sqlite3_file* file) {
    const int rc = Real(file)->pMethods->xClose(Real(file));
    sqlite3_free(Real(file));
    return rc;
}

// Every other call goes straight to the real file.
const sqlite3_io_methods kSmallFileMethods = {
    3,
    CloseSmallFile,
    [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xRead(Real(f), d, n, o);
    },
    WriteWithin,
    TruncateWithin,
    [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int deleteFlag) {
        return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), o, p);
    },
};

int OpenSmallFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* small = reinterpret_cast<SmallFile*>(file);
    small->base.pMethods = nullptr;
    small->real = static_cast<sqlite3_file*>(sqlite3_malloc(gReal->szOsFile));
    if (small->real == nullptr) {
        return SQLITE_NOMEM;
    }
    std::memset(small->real, 0, static_cast<std::size_t>(gReal->szOsFile));
    const int rc = gReal->xOpen(gReal, name, small->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(small->real);
        return rc;
    }
    small->base.pMethods = &kSmallFileMethods;
    return SQLITE_OK;
}

// The small disk becomes SQLite's default for every connection opened after it.
void InstallSmallDisk() {
    static sqlite3_vfs vfs = [] {
        gReal = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *gReal;
        v.szOsFile = sizeof(SmallFile);
        v.zName = "small-disk";
        v.pAppData = nullptr;
        v.xOpen = OpenSmallFile;
        return v;
    }();
    sqlite3_vfs_register(&vfs, 1);
}

// ---- the tests ------------------------------------------------------------------------------

int Warnings(const std::string& containing) {
    const auto& log = Debug::Captured();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const LogEntry& entry) {
        return entry.level == LogLevel::Warning && entry.text.find(containing) != std::string::npos;
    }));
}

class PreferenceStoreFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSmallDisk();
        gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("prefs-full-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
    }
    void TearDown() override {
        gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
        Debug::SetEchoToConsole(true);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Every key Key0..Key<count-1> that reads back as its index.
    static int KeptOf(const PreferenceStore& store, int count) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            kept += store.GetInt("Key" + std::to_string(i), -1) == i ? 1 : 0;
        }
        return kept;
    }

    fs::path dir_;
    std::string path_;
};

// A few tens of kilobytes left: the WAL cannot grow far, but it need not.
TEST_F(PreferenceStoreFullDiskTest, ANearlyFullDiskKeepsEveryWrite) {
    constexpr int kWrites = 300;
    for (const sqlite3_int64 free : {48 * 1024, 160 * 1024}) {
        SCOPED_TRACE(std::to_string(free) + " bytes free");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
        {
            auto store = PreferenceStore::Open(path_);
            gFreeBytes = free;
            for (int i = 0; i < kWrites; ++i) {
                store->SetInt("Key" + std::to_string(i), i);
            }
            EXPECT_TRUE(store->Problems().empty());
        }
        gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
        EXPECT_EQ(KeptOf(*PreferenceStore::Open(path_), kWrites), kWrites);
        EXPECT_EQ(Warnings(""), 0);
    }
}

// No space at all for a while: the game goes on with its values, the player is told, and
// everything reaches the file once space comes back, with no new write to carry it.
TEST_F(PreferenceStoreFullDiskTest, WritesHeldBackByAFullDiskAreRetriedWhileTheGameRuns) {
    constexpr int kWrites = 20;
    PlatformRuntime runtime;
    auto owned = PreferenceStore::Open(path_);
    PreferenceStore& store = *owned;
    runtime.Install(std::make_unique<PreferenceService>(std::move(owned)));
    runtime.Install(std::make_unique<SaveNoticeService>());
    runtime.StartScene(std::make_unique<Scene>("Level"));
    runtime.Step(1.0 / 60);
    gFreeBytes = 0;
    for (int i = 0; i < kWrites; ++i) {
        // A table this long needs new pages, which a full disk cannot give.
        store.SetInt("Key" + std::to_string(i) + std::string(600, 'x'), i);
        store.SetInt("Key" + std::to_string(i), i);
    }
    EXPECT_EQ(KeptOf(store, kWrites), kWrites) << "the session reads what it wrote";
    EXPECT_EQ(store.Problems(), std::vector<SaveProblem>{SaveProblem::DiskFull});
    EXPECT_EQ(Warnings("cannot save"), 1);
    runtime.Step(1.0 / 60);
    const GameObject* notice = runtime.activeScene()->FindByPath(SaveNotice::kObjectName);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_EQ(notice->GetComponent<SaveNotice>()->label->text,
              SaveNoticeService::TextFor(SaveProblem::DiskFull));

    gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
    for (unsigned frame = 0; frame + 2 < PreferenceService::kRetryFrames; ++frame) {
        runtime.Step(1.0 / 60);
    }
    // Another connection sees the rows while the game still runs.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM prefs", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2 * kWrites);
    sqlite3_finalize(count);
    sqlite3_close(other);
    EXPECT_EQ(Warnings("not saved"), 0);
}

// Still full at the end: what could not be kept is counted in one line.
TEST_F(PreferenceStoreFullDiskTest, ClosingOnAFullDiskSaysHowManyValuesWereNotSaved) {
    {
        auto store = PreferenceStore::Open(path_);
        store->SetInt("Before", 1);
        gFreeBytes = 0;
        for (int i = 0; i < 5; ++i) {
            store->SetInt("Key" + std::to_string(i) + std::string(2000, 'x'), i);
        }
        store->SetInt("Key0" + std::string(2000, 'x'), 7); // the same value again: one of five
    }
    EXPECT_EQ(Warnings("5 values were not saved to " + path_), 1);
    gFreeBytes = std::numeric_limits<sqlite3_int64>::max();
    auto reopened = PreferenceStore::Open(path_);
    EXPECT_EQ(reopened->GetInt("Before"), 1);
}

} // namespace
