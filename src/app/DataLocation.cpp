/*
 * Works out from the running executable's path whether it sits in an installation, and if so
 * points both asset roots there; when a check fails, the roots stay as they were.
 */
#include "app/DataLocation.h"

#include "platform/core/Asset.h"

#include <system_error>

namespace {
constexpr const char* kShareFolder = "share/outbreak-checkpoint";

// The executable actually running, links resolved (a link to it in /usr/games still leads
// to its installation).
std::optional<std::filesystem::path> RunningExecutable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return path;
}
} // namespace

std::optional<std::filesystem::path>
DataLocation::InstalledDataDir(const std::filesystem::path& executable) {
    const std::filesystem::path prefix = executable.parent_path().parent_path();
    // /opt/game/bin/checkpoint gives the prefix /opt/game; a bare bin/checkpoint has an empty one
    // and is refused.
    if (executable.parent_path().filename() != "bin" || prefix.empty()) {
        return std::nullopt;
    }
    std::filesystem::path data = prefix / kShareFolder;
    std::error_code error;
    // Both must exist, as the two roots are switched together. The `error` overloads make a
    // missing or unreadable path count as no installation instead of throwing.
    if (!std::filesystem::is_regular_file(data / "assets/scenes/build.json", error) ||
        !std::filesystem::is_directory(data / "generated-assets", error)) {
        return std::nullopt;
    }
    return data;
}

void DataLocation::UseInstalledDataIfAny() {
    const std::optional<std::filesystem::path> executable = RunningExecutable();
    if (!executable) {
        return;
    }
    if (const auto data = InstalledDataDir(*executable)) {
        Assets::SetRoot((*data / "assets").string());
        Assets::SetGeneratedRoot((*data / "generated-assets").string());
    }
}
