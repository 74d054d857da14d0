/*
 * Joins a folder and a name with "/" and asks the file system where the result really lands. Both
 * public methods go through LookUp, which sorts a path into missing, inside the folder or refused.
 * Resolve accepts a missing file, while Find moves on to its next candidate. Nothing is cached, so
 * each call looks at the disk afresh.
 */
#include "platform/core/AssetPath.h"

#include "platform/core/PrintableText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
namespace fs = std::filesystem;

enum class Lookup { Missing, Inside, Refused };

// Whether `resolved` is `folder` itself or anything below it; both canonical.
bool IsBelow(const fs::path& folder, const fs::path& resolved) {
    // Compares whole path steps, not characters: /a/bc is not below /a/b, though its text starts
    // the same.
    const auto [folderEnd, resolvedEnd] =
        std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
    // A step must be left over in `resolved`, so the folder's own path gives false.
    return folderEnd == folder.end() && resolvedEnd != resolved.end();
}

std::string CannotLookUp(const std::string& path, const std::error_code& code) {
    return Printable(path) + ": cannot be looked up (" + code.message() + ")";
}

Lookup LookUp(const std::string& folder, const std::string& path, std::string& error) {
    std::error_code code;
    // Follows links: a loop of them or a step longer than the system allows ends here.
    const fs::file_status status = fs::status(path, code);
    // Tested before `code`, which a missing file can set too; the other way round it would be
    // refused.
    if (status.type() == fs::file_type::not_found) {
        return Lookup::Missing;
    }
    if (code) {
        error = CannotLookUp(path, code);
        return Lookup::Refused;
    }
    const fs::path resolved = fs::canonical(path, code);
    if (code) {
        error = CannotLookUp(path, code);
        return Lookup::Refused;
    }
    // The folder may be relative or a link itself, so it is resolved as well before the two are
    // compared.
    const fs::path base = fs::canonical(folder, code);
    if (code) {
        error = CannotLookUp(folder, code);
        return Lookup::Refused;
    }
    if (!IsBelow(base, resolved)) {
        error = Printable(path) + ": leads outside " + Printable(folder) + " (to " +
                Printable(resolved.string()) + ")";
        return Lookup::Refused;
    }
    return Lookup::Inside;
}
} // namespace

bool AssetPath::Resolve(const std::string& folder, const std::string& relative, std::string& path,
                        std::string& error) {
    std::string joined = folder + "/" + relative;
    if (LookUp(folder, joined, error) == Lookup::Refused) {
        return false;
    }
    path = std::move(joined);
    return true;
}

bool AssetPath::Find(const std::vector<std::string>& folders, const std::string& name,
                     std::initializer_list<std::string_view> extensions, std::string& path,
                     std::string& error) {
    for (const std::string& folder : folders) {
        for (const std::string_view extension : extensions) {
            std::string joined = folder + "/" + name;
            joined.append(extension);
            switch (LookUp(folder, joined, error)) {
            case Lookup::Missing:
                break;
            case Lookup::Inside:
                path = std::move(joined);
                return true;
            // Ends the whole search: later extensions and folders are not tried.
            case Lookup::Refused:
                return false;
            }
        }
    }
    path.clear();
    return true;
}
