// Reads JSON for any layer (scenes, prefabs, materials, animation, the build list, the layers).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// Scene data nests objects two levels a child ({"children": [{...}]}); this leaves room for
// hierarchies far deeper than any scene needs, and keeps every recursive walk over the data
// (loading, messages, the dump) well inside the stack.
inline constexpr int kMaxJsonDepth = 256;

// The JSON of `text`; false with a message that starts with `source` on a syntax error, a
// number out of range (1e999) or nesting deeper than kMaxJsonDepth.
bool ParseJson(std::string_view text, const std::string& source, nlohmann::json& out,
               std::string& error);

// The JSON of the regular file at `path`; false with a message that names the file on any
// fault: missing, unreadable, a directory, or any fault of ParseJson.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error);
