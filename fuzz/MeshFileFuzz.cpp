// Fuzz target: binary mesh files (.mesh) as drawn meshes and collision meshes read them, and the
// shadow's coarse copy of what they hold.
#include "platform/core/MeshFile.h"
#include "platform/render/Mesh.h"
#include "platform/render/ShadowMeshSimplifier.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    std::string error;
    if (const auto mesh = Mesh::FromMeshFile(bytes, error)) {
        ShadowMeshSimplifier::Simplify(*mesh, 8);
    }
    return 0;
}
