// Fuzz target: scene and asset JSON as the loaders meet it from files. The first byte picks
// the reader (S scene, P prefab instance, M material, A animator controller); the rest is the
// file's text.
#include "platform/PlatformRuntime.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Scene.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/Material.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

void LoadAs(char reader, const nlohmann::json& data) {
    std::string error;
    switch (reader) {
    case 'S':
        SceneLoader::LoadJson(data, "fuzz.json", error);
        break;
    case 'P': {
        // A prefab's data built into an empty scene, as Instantiate does.
        Scene scene("Fuzz", -1);
        const Prefab prefab(data, "fuzz.json");
        SceneLoader::BuildInstance(scene, prefab, nullptr, error);
        break;
    }
    case 'M':
        Material::FromJson(data, error);
        break;
    case 'A':
        AnimatorController::FromJson(data, error);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One runtime for the whole run, never destroyed: at exit the process-wide object table
    // may already be gone, and a runtime torn down after it would free into freed memory.
    [[maybe_unused]] static PlatformRuntime& runtime = *new PlatformRuntime;
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    nlohmann::json json;
    std::string error;
    if (ParseJson(text, "fuzz.json", json, error)) {
        LoadAs(static_cast<char>(data[0]), json);
    }
    return 0;
}
