#include "platform/core/Layers.h"

#include "platform/core/JsonFile.h"

#include <array>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
std::array<std::string, 32>& names() {
    static std::array<std::string, 32> table = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI",
    };
    return table;
}
} // namespace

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
    if (!ReadJsonFile(path, table, error)) {
        return false;
    }
    if (!table.is_object()) {
        error = path + ": expected an object of layer numbers to names";
        return false;
    }
    for (const auto& [key, value] : table.items()) {
        // The whole key must be the number: "6x" is no layer.
        int layer = -1;
        const char* end = key.data() + key.size();
        if (std::from_chars(key.data(), end, layer).ptr != end) {
            layer = -1;
        }
        if (layer < 6 || layer > 31 || !value.is_string()) {
            error = path + ": layer '" + key + "' must be a number from 6 to 31 with a name";
            return false;
        }
        SetName(layer, value.get<std::string>());
    }
    return true;
}
