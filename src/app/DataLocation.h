// Where the game reads its data: the build's own folders, or those beside an installed game.
#pragma once

#include <filesystem>
#include <optional>

class DataLocation {
public:
    // The data folder of a game installed as <prefix>/bin/<executable>:
    // <prefix>/share/outbreak-checkpoint, when it holds assets/ and generated-assets/.
    static std::optional<std::filesystem::path>
    InstalledDataDir(const std::filesystem::path& executable);
    // Points asset loading at the installed data when the running executable sits in an
    // installation; run from the build folder it keeps the folders the build compiled in.
    // A prefix that moved as a whole still works, as only the executable's own place counts.
    static void UseInstalledDataIfAny();
};
