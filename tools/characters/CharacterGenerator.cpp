// Builds every figure of the description files (assets/characters/characters.json, zombies.json):
// `character_generator MESH_ROOT PREFAB_ROOT DESCRIPTIONS...` writes, in each file's folder
// ("characters", "zombies") below the roots, <Name>_Body.mesh (and _Eyes, _Hair, one per garment
// and, for the scanned, one per garment's collider) and <Name>.json for each. With --list first
// it writes nothing and prints those files' paths, one a line, for the build to know them.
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
#include <map>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Where one cast's output goes. Filled by Below, and the base of each path that MeshFile and
// PrefabFile make.
struct Folders {
    fs::path meshes;
    fs::path prefabs;
};

// Listing and writing both take their paths from here, so the two agree. The stem has to match
// CharacterPrefabWriter::MeshName, by which the prefab refers to the mesh: folder "zombies",
// figure "ZombieA" and piece "Hair" give zombies/ZombieA_Hair.mesh below the mesh root, and
// "zombies/ZombieA_Hair" in the prefab.
fs::path MeshFile(const Folders& to, const CharacterDescription& character,
                  const std::string& piece) {
    return to.meshes / (character.name + "_" + piece + ".mesh");
}

fs::path PrefabFile(const Folders& to, const CharacterDescription& character) {
    return to.prefabs / (character.name + ".json");
}

Folders Below(const fs::path& meshRoot, const fs::path& prefabRoot, const CharacterCast& cast) {
    return {meshRoot / cast.folder, prefabRoot / cast.folder};
}

// Works from the descriptions alone, without building any geometry. MeshPieces also drives
// WriteMeshes, so a new kind of piece has to be added there and in Meshes.
void List(const CharacterCast& cast, const Folders& to) {
    for (const CharacterDescription& character : cast.characters) {
        std::printf("%s\n", PrefabFile(to, character).string().c_str());
        for (const std::string& piece : CharacterPrefabWriter::MeshPieces(character)) {
            std::printf("%s\n", MeshFile(to, character, piece).string().c_str());
        }
    }
}

// Every mesh of the figure by its piece's name; `colliders` gets the garments' colliders of
// the scanned, in the order of the outfit.
std::map<std::string, SkinnedMesh> Meshes(const CharacterDescription& character,
                                          const BodySurface& surface,
                                          std::vector<SkinnedMesh>& colliders) {
    std::map<std::string, SkinnedMesh> meshes;
    meshes["Body"] = HumanoidMesh::Body(surface);
    meshes["Eyes"] = HumanoidMesh::Eyes(surface);
    meshes["Hair"] =
        HairMesh::Build(surface, character.hairStyle, character.beard, character.messyHair);
    for (const auto& garment : character.outfit) {
        const GarmentMesh mesh(surface, garment.cut);
        // The object name is the key, so two garments of one outfit need different names, or the
        // later mesh replaces the earlier.
        meshes[garment.objectName] = mesh.Render();
        if (character.Scanned()) {
            // Kept twice: the vector goes to the prefab writer, which measures the cloth over each
            // mark, and the copy in the map is written to disk.
            colliders.push_back(mesh.Collider());
            meshes[CharacterPrefabWriter::ColliderPiece(garment.objectName)] = colliders.back();
        }
    }
    return meshes;
}

// The meshes in the order the listing names them.
bool WriteMeshes(const CharacterDescription& character, const HumanoidSkeleton& skeleton,
                 const std::map<std::string, SkinnedMesh>& meshes, const Folders& to,
                 std::string& error) {
    // Indexed by bone number, the same order in which the prefab's renderers list their bones; the
    // two orders have to stay alike.
    std::vector<glm::mat4> bindPoses;
    for (int b = 0; b < kBoneCount; ++b) {
        bindPoses.push_back(skeleton.BindPose(b));
    }
    for (const std::string& piece : CharacterPrefabWriter::MeshPieces(character)) {
        const auto mesh = meshes.find(piece);
        // Reached when MeshPieces names a piece that Meshes did not make.
        if (mesh == meshes.end()) {
            error = character.name + ": no mesh made for " + piece;
            return false;
        }
        if (!mesh->second.Write(MeshFile(to, character, piece).string(), bindPoses, error)) {
            return false;
        }
    }
    return true;
}

bool WritePrefab(const fs::path& file, const nlohmann::json& prefab, std::string& error) {
    std::ofstream out(file);
    out << prefab.dump() << "\n";
    // A failed open also leaves the stream in a failed state, so this one test covers it too.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool Build(const CharacterCast& cast, const CharacterDescription& character, const Folders& to,
           std::string& error) {
    const HumanoidSkeleton skeleton(character.body);
    const BodySurface surface(character.body, skeleton);
    std::vector<SkinnedMesh> colliders;
    // Has to run before the prefab is built, as it fills `colliders`. They stay empty for a figure
    // that is not scanned.
    const auto meshes = Meshes(character, surface, colliders);
    nlohmann::json prefab;
    // Stops at the first step that fails. The meshes come first, so a mark that lies under no
    // garment leaves them on disk without a new prefab.
    return WriteMeshes(character, skeleton, meshes, to, error) &&
           CharacterPrefabWriter::Build(cast, character, surface, colliders, prefab, error) &&
           WritePrefab(PrefabFile(to, character), prefab, error);
}

bool MakeFolders(const Folders& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.meshes, ec);
    fs::create_directories(to.prefabs, ec);
    if (ec) {
        error = "cannot create the output folders: " + ec.message();
        return false;
    }
    return true;
}

// The first figure to fail ends the run; files of the figures before it stay.
bool BuildAll(const CharacterCast& cast, const Folders& to, std::string& error) {
    if (!MakeFolders(to, error)) {
        return false;
    }
    for (const CharacterDescription& character : cast.characters) {
        if (!Build(cast, character, to, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool list = argc > 1 && std::string_view(argv[1]) == "--list";
    // Index of MESH_ROOT. With --list the roots are argv[2] and argv[3] and the descriptions start
    // at argv[4], so argc must be at least 5; without it, 4.
    const int first = list ? 2 : 1;
    if (argc < first + 3) {
        std::fprintf(stderr, "usage: %s [--list] MESH_ROOT PREFAB_ROOT DESCRIPTIONS...\n", argv[0]);
        return 2;
    }
    for (int i = first + 2; i < argc; ++i) {
        std::string error;
        CharacterCast cast;
        bool ok = CharacterCast::Read(argv[i], cast, error);
        // Computed even after a failed read, but used only when `ok` holds.
        const Folders to = Below(argv[first], argv[first + 1], cast);
        if (ok && list) {
            List(cast, to);
        } else if (ok) {
            ok = BuildAll(cast, to, error);
        }
        if (!ok) {
            // Errors go to stderr, which keeps the listing on stdout to paths alone. Exit code 1
            // means a description or its output failed, 2 wrong usage.
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
