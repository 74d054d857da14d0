// Fuzz target: the preference file. Each input is written as the store's file in a folder of
// its own, opened, read, written and saved, and the folder (with whatever was set aside)
// emptied again.
#include "platform/prefs/PreferenceStore.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("checkpoint-prefs-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = Folder() / "prefs.sqlite";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = PreferenceStore::Open(file.string());
        for (const PreferenceStore::Entry& entry : store->Entries()) {
            store->HasKey(entry.key);
        }
        store->GetInt("Balance");
        store->SetInt("Balance", store->GetInt("Balance") + 50);
        store->SetFloat("MusicVolume", 0.5f);
        store->Save();
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    return 0;
}
