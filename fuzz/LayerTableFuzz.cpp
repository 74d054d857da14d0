// Fuzz target: the layer table (assets/layers.json): layer names and the pairs that ignore each
// other. Each input starts from the built-in names, as a fresh run of the game does.
#include "platform/core/JsonFile.h"
#include "platform/core/Layers.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int layer = 6; layer < 32; ++layer) {
        Layers::SetName(layer, "");
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json json;
    std::string error;
    if (ParseJson(text, "layers.json", json, error) &&
        Layers::ApplyTable(json, "layers.json", error)) {
        // What the game asks of the table once it is read.
        Layers::NameToLayer("Ground");
        Layers::GetMask({"Ground", "Zombie"});
        for (std::uint32_t group = 1; group != 0; group <<= 1) {
            Layers::CollisionMask(group);
        }
    }
    return 0;
}
