/*
 * Keeps two process-wide tables for the 32 layers: their names, and a bit matrix of which layers
 * touch. ApplyTable fills both from JSON, names first, because the ignored pairs refer to layers
 * by name. Queries turn names into indices and masks, or combine matrix rows into the mask of
 * layers a group touches. The matrix is kept symmetric by IgnoreCollision, so either layer's row
 * gives the same answer.
 */
#include "platform/core/Layers.h"

#include "platform/core/JsonFile.h"

#include <array>
#include <bit>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
std::array<std::string, 32>& names() {
    // Slots without a listed name hold an empty string, which marks an unnamed layer.
    static std::array<std::string, 32> table = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI",
    };
    return table;
}

// Row a: the layers that layer a touches.
std::array<std::uint32_t, 32>& touches() {
    static std::array<std::uint32_t, 32> rows = [] {
        std::array<std::uint32_t, 32> all{};
        // Every bit starts set, so each layer touches every layer, itself included, until a pair
        // is ignored.
        all.fill(~0u);
        return all;
    }();
    return rows;
}

bool ReadIgnoredPairs(const nlohmann::json& pairs, const std::string& path, std::string& error) {
    if (!pairs.is_array()) {
        error = path + ": 'ignoreCollisions' must be a list of [layer, layer] pairs";
        return false;
    }
    for (const nlohmann::json& pair : pairs) {
        const bool twoNames =
            pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string();
        // Anything but two strings becomes -1, the same value NameToLayer gives for an unknown
        // name, so one check below refuses both.
        const int a = twoNames ? Layers::NameToLayer(pair[0].get<std::string>()) : -1;
        const int b = twoNames ? Layers::NameToLayer(pair[1].get<std::string>()) : -1;
        if (a < 0 || b < 0) {
            error =
                path + ": 'ignoreCollisions' pair " + pair.dump() + " must name two known layers";
            return false;
        }
        Layers::IgnoreCollision(a, b);
    }
    return true;
}
} // namespace

// An empty name is refused up front, as it would otherwise match the first unnamed slot, such as
// 3. If two layers share a name, the lower index wins.
int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) {
        return -1;
    }
    for (std::size_t i = 0; i < names().size(); ++i) {
        if (names()[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) {
        return "";
    }
    return names()[static_cast<std::size_t>(layer)];
}

// Unknown names add no bit. With the built-in names, "Water" (4) and "UI" (5) give 16 + 32 = 48.
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> layerNames) {
    std::uint32_t mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = NameToLayer(name);
        if (layer >= 0) {
            mask |= 1u << layer;
        }
    }
    return mask;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) {
        names()[static_cast<std::size_t>(layer)] = std::move(name);
    }
}

bool Layers::LoadTable(const std::string& path, std::string& error) {
    nlohmann::json table;
    return ReadJsonFile(path, table, error) && ApplyTable(table, path, error);
}

bool Layers::ApplyTable(const nlohmann::json& table, const std::string& path, std::string& error) {
    if (!table.is_object()) {
        error = path + ": expected an object of layer numbers to names";
        return false;
    }
    // Clears earlier ignored pairs, so the matrix reflects only the table being applied.
    touches().fill(~0u);
    for (const auto& [key, value] : table.items()) {
        if (key == "ignoreCollisions") {
            continue; // read once every name is known
        }
        // The whole key must be the number: "6x" is no layer.
        int layer = -1;
        const char* end = key.data() + key.size();
        // from_chars leaves layer at -1 for an empty key or a number too big for an int, even
        // though ptr equals end in both cases, so the range check below still refuses them.
        if (std::from_chars(key.data(), end, layer).ptr != end) {
            layer = -1;
        }
        // Layers 0 to 5 keep their built-in names; a table may name only 6 to 31.
        if (layer < 6 || layer > 31 || !value.is_string()) {
            error = path + ": layer '" + key + "' must be a number from 6 to 31 with a name";
            return false;
        }
        SetName(layer, value.get<std::string>());
    }
    if (table.contains("ignoreCollisions")) {
        return ReadIgnoredPairs(table["ignoreCollisions"], path, error);
    }
    return true;
}

// Writes both rows to keep the matrix symmetric: ignoring 4 and 6 clears bit 6 of row 4 and bit 4
// of row 6. An index outside 0 to 31 changes nothing.
void Layers::IgnoreCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        return;
    }
    auto& rows = touches();
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    if (ignore) {
        rows[ua] &= ~(1u << b);
        rows[ub] &= ~(1u << a);
    } else {
        rows[ua] |= 1u << b;
        rows[ub] |= 1u << a;
    }
}

// Out-of-range layers count as not ignored, in line with IgnoreCollision, which never records
// them.
bool Layers::GetIgnoreCollision(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        return false;
    }
    return (touches()[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

std::uint32_t Layers::CollisionMask(std::uint32_t group) {
    // Called for every pair the physics considers: visit only the bits that are set.
    const auto& rows = touches();
    std::uint32_t mask = 0;
    // rest & (rest - 1) drops the lowest set bit. A group of 40 (bits 3 and 5) takes row 3,
    // becomes 32, takes row 5, becomes 0 and ends. An empty group gives 0.
    for (std::uint32_t rest = group; rest != 0; rest &= rest - 1) {
        mask |= rows[static_cast<std::size_t>(std::countr_zero(rest))];
    }
    return mask;
}
