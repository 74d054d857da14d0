// Reads a JSON file for any layer (scenes, prefabs, materials, animation, the build list).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The JSON of the regular file at `path`; false with a message that names the file on any
// fault: missing, unreadable, a directory, bad syntax or a number out of range.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error);
