#include "platform/core/Debug.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file store in a fresh temporary directory, removed with it.
class TempStore {
public:
    TempStore() {
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("prefs-bench-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        Debug::SetEchoToConsole(false);
        store_ = PreferenceStore::Open((dir_ / "prefs.sqlite").string());
    }
    ~TempStore() {
        store_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    PreferenceStore& operator*() { return *store_; }
    PreferenceStore* operator->() { return store_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<PreferenceStore> store_;
};

// One committed write; the value changes every time, since rewriting an unchanged value is
// skipped without touching the file.
void BM_PreferenceWrite(benchmark::State& state) {
    TempStore store;
    std::int32_t value = 0;
    for (auto _ : state) {
        store->SetInt("Balance", ++value);
    }
    benchmark::DoNotOptimize(store->GetInt("Balance"));
}
BENCHMARK(BM_PreferenceWrite);

// A write followed by Save(): the checkpoint-and-fsync a game pays at a checkpoint or on quit.
void BM_PreferenceFlush(benchmark::State& state) {
    TempStore store;
    std::int32_t value = 0;
    for (auto _ : state) {
        store->SetInt("Balance", ++value);
        store->Save();
    }
}
BENCHMARK(BM_PreferenceFlush)->Unit(benchmark::kMicrosecond);

// A cache hit among a realistic number of keys.
void BM_PreferenceRead(benchmark::State& state) {
    TempStore store;
    for (int i = 0; i < 64; ++i) {
        store->SetInt("Key." + std::to_string(i), i);
    }
    const std::string key = "Key.42";
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(key));
    }
}
BENCHMARK(BM_PreferenceRead);

// Start-up: checking a store of a realistic size (on a copy of its files) and opening it. The
// close at the end of each round checkpoints the WAL, as a game's exit does.
void BM_PreferenceOpen(benchmark::State& state) {
    std::random_device random;
    const fs::path dir =
        fs::temp_directory_path() /
        ("prefs-bench-open-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    const std::string path = (dir / "prefs.sqlite").string();
    Debug::SetEchoToConsole(false);
    {
        auto store = PreferenceStore::Open(path);
        for (int i = 0; i < 64; ++i) {
            store->SetInt("Key." + std::to_string(i), i);
        }
    }
    for (auto _ : state) {
        auto store = PreferenceStore::Open(path);
        benchmark::DoNotOptimize(store->GetInt("Key.42"));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
BENCHMARK(BM_PreferenceOpen)->Unit(benchmark::kMillisecond);

} // namespace
