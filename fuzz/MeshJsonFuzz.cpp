// Fuzz target: meshes in JSON and the triangles of mesh colliders in scene data. The first byte
// picks the reader: M a mesh file (and the shadow's coarse copy of it); C a mesh collider's
// fields, built into a scene and put into the physics world (a "scale" key scales its object).
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/ShadowMeshSimplifier.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

void LoadMesh(const nlohmann::json& data) {
    std::string error;
    if (const auto mesh = Mesh::FromJson(data, error)) {
        ShadowMeshSimplifier::Simplify(*mesh, 8);
    }
}

void BuildCollider(PlatformRuntime& runtime, nlohmann::json fields) {
    if (!fields.is_object()) {
        return;
    }
    nlohmann::json object = {{"name", "Hit"}};
    if (fields.contains("scale")) {
        object["scale"] = fields["scale"];
        fields.erase("scale");
    }
    fields["type"] = "MeshCollider";
    object["components"] = nlohmann::json::array({fields});
    const nlohmann::json scene = {{"name", "Fuzz"}, {"objects", nlohmann::json::array({object})}};
    std::string error;
    auto built = SceneLoader::LoadJson(scene, "fuzz.json", error);
    if (!built) {
        return;
    }
    runtime.StartScene(std::move(built));
    runtime.Step(1.0 / 60);
    RaycastHit hit;
    Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One runtime for the whole run, never destroyed: at exit the process-wide object table
    // may already be gone, and a runtime torn down after it would free into freed memory.
    static PlatformRuntime& runtime = []() -> PlatformRuntime& {
        Debug::SetEchoToConsole(false);
        return *new PlatformRuntime;
    }();
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    nlohmann::json json;
    std::string error;
    if (!ParseJson(text, "fuzz.json", json, error)) {
        return 0;
    }
    if (data[0] == 'M') {
        LoadMesh(json);
    } else if (data[0] == 'C') {
        BuildCollider(runtime, std::move(json));
    }
    Debug::ClearCapture();
    return 0;
}
