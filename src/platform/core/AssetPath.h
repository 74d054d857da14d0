// Turns an asset's name into the path of its file, refusing one that leads out of the folder it
// was looked up in (through a link too) or that the system cannot look up.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class AssetPath {
public:
    // `folder`/`relative`: true with that path when it is inside `folder` once every link is
    // followed, or when there is no such file (its reader then says so); false with `error`
    // naming the file when it leads outside, or when it cannot be looked up (a name too long,
    // a loop of links, no permission).
    static bool Resolve(const std::string& folder, const std::string& relative, std::string& path,
                        std::string& error);

    // The first file `name` + extension, trying the extensions in each folder, the folders in
    // order: true with its path, or with an empty path when none exists; false as Resolve.
    static bool Find(const std::vector<std::string>& folders, const std::string& name,
                     std::initializer_list<std::string_view> extensions, std::string& path,
                     std::string& error);
};
