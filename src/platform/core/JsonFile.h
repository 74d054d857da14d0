// Reads JSON for any layer (scenes, prefabs, materials, animation, the build list, the layers).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Scene data nests objects two levels a child ({"children": [{...}]}); this leaves room for
// hierarchies far deeper than any scene needs, and keeps every recursive walk over the data
// (loading, messages, the dump) well inside the stack.
inline constexpr int kMaxJsonDepth = 256;

// The largest file the game reads is the level HUD prefab at about 62 KiB; this is some 65
// times that, room for much bigger scenes, and a file above it is refused before it is read.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 4u << 20;

// What the parsed tree may take in memory, per byte of text, before the parse is refused: the
// shipped files take 6 to 10 times their size, while text made of nothing but empty objects
// ("[{},{},...]") would take over 30 times. With the text itself, the parse's peak stays within
// about 20 times the text's size (plus kJsonMemorySlack).
inline constexpr std::size_t kJsonMemoryPerByte = 16;
inline constexpr std::size_t kJsonMemorySlack = 1u << 20;
// No piece of text makes more than about 40 bytes of tree a byte ("{"":{"":..." the most), so
// a text this short cannot take more than a few MiB whatever it holds, and is not tallied.
inline constexpr std::size_t kJsonUntalliedBytes = 64u << 10;

// The JSON of `text`; false with a message that starts with `source` on a syntax error, a
// number out of range (1e999), nesting deeper than kMaxJsonDepth or a tree that would take more
// memory than kJsonMemoryPerByte allows.
bool ParseJson(std::string_view text, const std::string& source, nlohmann::json& out,
               std::string& error);

// The JSON of the regular file at `path`; false with a message that names the file on any
// fault: missing, unreadable, a directory, or any fault of ParseJson.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error);
