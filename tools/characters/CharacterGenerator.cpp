// Builds every person of assets/characters/characters.json: `character_generator DESCRIPTIONS
// MESH_DIR PREFAB_DIR` writes MESH_DIR/<Name>_Body.mesh (and _Eyes, _Hair, one per garment)
// and PREFAB_DIR/<Name>.json for each.
#include "BodySurface.h"
#include "CharacterDescription.h"
#include "CharacterPrefabWriter.h"
#include "GarmentMesh.h"
#include "HairMesh.h"
#include "HumanoidMesh.h"
#include "HumanoidSkeleton.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Returns 2 for wrong usage and 1 for a failure. It stops at the first person that fails, leaving
// the files already written in place.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DESCRIPTIONS MESH_DIR PREFAB_DIR\n", argv[0]);
        return 2;
    }
    std::string error;
    CharacterCast cast;
    if (!CharacterCast::Read(argv[1], cast, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const fs::path meshDir = argv[2];
    const fs::path prefabDir = argv[3];
    std::error_code ec;
    fs::create_directories(meshDir, ec);
    fs::create_directories(prefabDir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create the output folders: %s\n", ec.message().c_str());
        return 1;
    }
    for (const CharacterDescription& character : cast.characters) {
        const HumanoidSkeleton skeleton(character.body);
        const BodySurface surface(character.body, skeleton);
        // In bone index order, the same order in which the prefab lists the bone paths; a mesh's
        // bone indices refer to both lists, so they must stay in step.
        std::vector<glm::mat4> bindPoses;
        for (int b = 0; b < kBoneCount; ++b) {
            bindPoses.push_back(skeleton.BindPose(b));
        }
        // Writes one mesh as <Name>_<piece>.mesh. The prefab writer's MeshName builds the same
        // name without the extension, so change the two together.
        auto write = [&](const std::string& piece, const SkinnedMesh& mesh) {
            const fs::path file = meshDir / (character.name + "_" + piece + ".mesh");
            return mesh.Write(file.string(), bindPoses, error);
        };
        // The && chain stops at the first failed write, so `error` keeps that write's message.
        bool ok = write("Body", HumanoidMesh::Body(surface)) &&
                  write("Eyes", HumanoidMesh::Eyes(surface)) &&
                  write("Hair", HairMesh::Build(surface, character.hairStyle, character.beard,
                                                character.messyHair));
        // Filled in outfit order even after a failed write. The prefab comes last because placing
        // the marks needs the colliders of the whole outfit.
        std::vector<SkinnedMesh> colliders;
        for (const auto& garment : character.outfit) {
            const GarmentMesh mesh(surface, garment.cut);
            ok = ok && write(garment.objectName, mesh.Render());
            colliders.push_back(mesh.Collider());
            ok = ok && write(garment.objectName + "Collider", colliders.back());
        }
        nlohmann::json prefab;
        ok = ok && CharacterPrefabWriter::Build(cast, character, surface, colliders, prefab, error);
        if (!ok) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::ofstream out(prefabDir / (character.name + ".json"));
        out << prefab.dump() << "\n";
        // A file that could not be opened leaves the stream in a failed state, so this one test
        // covers opening as well as writing.
        if (!out) {
            std::fprintf(stderr, "cannot write the prefab of %s\n", character.name.c_str());
            return 1;
        }
    }
    return 0;
}
