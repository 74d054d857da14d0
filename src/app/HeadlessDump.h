// The JSON record a headless run leaves behind: log, preferences, the active scene, frames.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>

class Runtime;
class GameObject;

nlohmann::json BuildDump(Runtime& runtime, std::uint64_t frames);
// One object with its components' reflected fields and its children.
nlohmann::json DumpObject(const GameObject& object);
