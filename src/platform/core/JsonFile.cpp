#include "platform/core/JsonFile.h"

#include "platform/core/BoundedFile.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// Far beyond any scene or asset we ship; a bigger file is damaged or hostile.
constexpr std::uintmax_t kMaxJsonFileBytes = 64u << 20;

// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted.
// A linear scan, so that hostile input is refused before any recursive code sees it.
int NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i; // the escaped character, whatever it is
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

bool ParseJson(std::string_view text, const std::string& source, nlohmann::json& out,
               std::string& error) {
    if (NestingDepth(text) > kMaxJsonDepth) {
        error = source + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers such as 1e999 that do not fit a double.
        error = source + ": not valid JSON: " + e.what();
        return false;
    }
    return true;
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    const BoundedFile file = ReadBoundedFile(path, kMaxJsonFileBytes, text);
    switch (file.fault) {
    case BoundedFile::Fault::None:
        return ParseJson(text, path, out, error);
    case BoundedFile::Fault::NotRegularFile:
        // The system's words when it could not even look (no such file, a loop of links).
        error = path + ": cannot be read (" +
                (file.reason.empty() ? std::string("not a regular file") : file.reason) + ")";
        return false;
    case BoundedFile::Fault::TooLarge:
        error = path + ": larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB";
        return false;
    case BoundedFile::Fault::Unreadable:
        error = path + ": cannot be read";
        return false;
    }
    return false;
}
