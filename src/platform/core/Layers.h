// The 32 layers by name (the built-in ones at 0 to 5 and the game's own from assets/layers.json),
// and which pairs of layers never touch in physics.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class Layers {
public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    // Every layer but "Ignore Raycast".
    static constexpr std::uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static std::string LayerToName(int layer);
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);

    // Reads the game's own layer names and its "ignoreCollisions" list of layer-name pairs;
    // returns false with `error` set on a malformed file.
    static bool LoadTable(const std::string& path, std::string& error);
    // The same for a table already read from `path`, which names it in `error`.
    static bool ApplyTable(const nlohmann::json& table, const std::string& path,
                           std::string& error);
    static void SetName(int layer, std::string name);

    // Colliders on two layers that ignore each other never touch: no contacts, no pushes and
    // no trigger events between them. Ray casts choose their layers by mask and see both.
    // Every pair touches until told otherwise.
    static void IgnoreCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreCollision(int a, int b);
    // The layers that touch any of the layers in `group` (one bit per layer).
    static std::uint32_t CollisionMask(std::uint32_t group);
};
