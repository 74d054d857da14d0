/*
 * Reads mesh files into triangles for colliders and registers a loader for that asset kind. The
 * loader turns a name into a path, then Load reads the file and converts its indices to signed
 * ones. Failures return nullptr with the reason in error.
 */
#include "platform/physics/CollisionMesh.h"

#include "platform/core/MeshFile.h"

#include <limits>

std::shared_ptr<CollisionMesh> CollisionMesh::Load(const std::string& path, std::string& error) {
    MeshFile::Contents contents;
    if (!MeshFile::ReadFile(path, contents, error)) {
        return nullptr;
    }
    // The file's indices are checked against its vertex count; the collider's are signed.
    if (contents.vertices.size() >
        static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        error = path + ": too many vertices for a collider";
        return nullptr;
    }
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = std::move(contents.vertices);
    // The vertex limit above makes this conversion fit: the highest index is one less than the
    // vertex count.
    mesh->triangles.assign(contents.indices.begin(), contents.indices.end());
    return mesh;
}

namespace {
// The lambda runs during static initialisation, so the loader registers itself without a call from
// elsewhere.
const bool kCollisionMeshLoaderRegistered = [] {
    Assets::RegisterLoader(
        CollisionMesh::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            std::string path;
            if (!MeshFile::Find(name, path, error)) {
                return nullptr;
            }
            // The lookup itself worked but found no file, so the message is written here.
            if (path.empty()) {
                error = "no collision mesh called '" + name +
                        "' (files: meshes/<name>.mesh in the assets or the "
                        "generated meshes)";
                return nullptr;
            }
            return CollisionMesh::Load(path, error);
        },
        Assets::Threads::Any);
    return true;
}();
} // namespace
