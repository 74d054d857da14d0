// Mesh files: the loader's checks, where it looks, and skinned renderers in scene data.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/MeshFile.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// An assets folder of its own with a meshes/ folder in it, put back on teardown.
class MeshFiles : public ::testing::Test {
protected:
    // The test's name is part of the folder's name, so the tests of this fixture don't write into
    // each other's files. Whatever an aborted run left under the same name is deleted before the
    // folders are made.
    void SetUp() override {
        savedRoot = Assets::Root();
        root = fs::temp_directory_path() /
               ("mesh-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "meshes");
        Assets::SetRoot(root.string());
        // Emptied after the root has moved, so that a mesh loaded by the same name under the
        // earlier root can't answer for a file in this folder.
        Assets::ClearCache();
    }
    // The cache goes first, while the root is still the test's own; then the saved root comes
    // back, and the folder is deleted once lookups no longer point at it.
    void TearDown() override {
        Assets::ClearCache();
        Assets::SetRoot(savedRoot);
        fs::remove_all(root);
    }
    // The name may hold folders: "characters/Bar" becomes meshes/characters/Bar.json, and the
    // folder between is made here. An existing file is replaced.
    void Write(const std::string& name, const std::string& text) {
        const fs::path path = root / "meshes" / (name + ".json");
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the caller loads it.
        std::ofstream(path) << text;
    }

    std::string savedRoot;
    fs::path root;
};

// A triangle's worth of arrays around which each case changes one thing.
json Triangle() {
    // Flat lists: three numbers a vertex, two a uv, four a bone group. Vertex 1 is shared half and
    // half by bones 0 and 1; the others hang on one bone each. The second bind pose differs from
    // the identity only in number 12, the x of its translation.
    return json::parse(R"({
        "vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0],
        "normals": [0, 0, -1, 0, 0, -1, 0, 0, -1],
        "uvs": [0, 0, 1, 0, 0, 1],
        "indices": [0, 2, 1],
        "boneIndices": [0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0],
        "boneWeights": [1, 0, 0, 0, 0.5, 0.5, 0, 0, 1, 0, 0, 0],
        "bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], [1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1]]
    })");
}

// Each row changes a fresh triangle, writes it to a file and loads it by name, so the checks are
// seen through the same path that game data takes. A refusal must give both the row's text and the
// file's path.
TEST_F(MeshFiles, EveryFaultIsRefusedWithTheFileAndTheKey) {
    const json identity = json::array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    struct Case {
        const char* label;
        // A plain function pointer, which only lambdas without captures convert to. That is why
        // the identity matrix is handed in as an argument instead of being captured.
        void (*change)(json& data, const json& identity);
        const char* error; // nullptr: accepted
    };
    // Two limits on size are told apart. 1e39 is a good double in JSON but above a float's largest
    // value, about 3.4e38, so it counts as not finite; -3e38 does fit a float and is refused by
    // the bound instead. The bound itself is allowed: -1e6 passes and 1.5e6 doesn't.
    const Case cases[] = {
        {"good", [](json&, const json&) {}, nullptr},
        {"rigid, no uvs",
         [](json& d, const json&) {
             d.erase("uvs");
             d.erase("boneIndices");
             d.erase("boneWeights");
             d.erase("bindPoses");
         },
         nullptr},
        {"no vertices", [](json& d, const json&) { d.erase("vertices"); }, "missing 'vertices'"},
        {"no normals", [](json& d, const json&) { d.erase("normals"); }, "missing 'normals'"},
        {"no indices", [](json& d, const json&) { d.erase("indices"); }, "missing 'indices'"},
        {"weights without bones", [](json& d, const json&) { d.erase("boneIndices"); },
         "'boneIndices' and 'boneWeights'"},
        {"bones without weights", [](json& d, const json&) { d.erase("boneWeights"); },
         "'boneIndices' and 'boneWeights'"},
        {"vertices not a list", [](json& d, const json&) { d["vertices"] = 3; }, "'vertices'"},
        {"vertex count not whole", [](json& d, const json&) { d["vertices"].push_back(1); },
         "'vertices' has 10 numbers"},
        {"normals short",
         [](json& d, const json&) {
             // Takes away one whole normal, 9 numbers down to 6. The list still divides by three,
             // so only the comparison with the vertex count can refuse it.
             for (int i = 0; i < 3; ++i) {
                 d["normals"].erase(d["normals"].size() - 1);
             }
         },
         "'normals' has 2 normals for 3 vertices"},
        {"uvs short",
         [](json& d, const json&) {
             d["uvs"] = {0, 0};
         },
         "'uvs' has 1 pairs"},
        {"half a triangle",
         [](json& d, const json&) {
             // Both indices are below the vertex count; what is wrong is that two don't make a
             // triangle.
             d["indices"] = {0, 1};
         },
         "'indices'"},
        {"index past the vertices", [](json& d, const json&) { d["indices"][1] = 3; },
         "'indices'[1] = 3 is not below the vertex count (3)"},
        {"negative index", [](json& d, const json&) { d["indices"][0] = -1; }, "'indices'[0]"},
        {"fractional index", [](json& d, const json&) { d["indices"][2] = 1.5; }, "'indices'[2]"},
        {"text for a number", [](json& d, const json&) { d["normals"][4] = "1"; },
         "'normals'[4] is not a finite number"},
        {"too big for a float", [](json& d, const json&) { d["vertices"][7] = 1e39; },
         "'vertices'[7] is not a finite number"},
        {"non-finite weight", [](json& d, const json&) { d["boneWeights"][5] = -1e300; },
         "'boneWeights'[5]"},
        {"non-finite bind pose", [](json& d, const json&) { d["bindPoses"][1][12] = 1e40; },
         "'bindPoses[1]'[12]"},
        {"a vertex at the bound", [](json& d, const json&) { d["vertices"][7] = -1e6; }, nullptr},
        {"a vertex beyond the bound", [](json& d, const json&) { d["vertices"][7] = 1.5e6; },
         "vertex 2 has a number that is not finite or beyond"},
        {"a normal beyond the bound", [](json& d, const json&) { d["normals"][0] = -3e38; },
         "normal 0 has a number"},
        {"a uv beyond the bound", [](json& d, const json&) { d["uvs"][3] = 1e7; },
         "uv 1 has a number"},
        {"a weight beyond the bound", [](json& d, const json&) { d["boneWeights"][4] = 2e6; },
         "bone weight 1 has a number"},
        {"a bind pose beyond the bound", [](json& d, const json&) { d["bindPoses"][1][12] = 1e9; },
         "bind pose 1 has a number"},
        {"bone index past the bind poses", [](json& d, const json&) { d["boneIndices"][5] = 2; },
         "'boneIndices'[5] = 2 is not below the bind pose count (2)"},
        {"bones with no bind poses", [](json& d, const json&) { d.erase("bindPoses"); },
         "'boneIndices'[0] = 0 is not below the bind pose count (0)"},
        {"bone groups short",
         [](json& d, const json&) {
             d["boneIndices"] = {0, 0, 0, 0};
         },
         "'boneIndices' has 1 groups of 4 for 3 vertices"},
        {"weight groups short",
         [](json& d, const json&) { d["boneWeights"] = {1, 0, 0, 0, 1, 0, 0, 0}; },
         "'boneWeights' has 2 groups of 4 for 3 vertices"},
        {"bind pose of 12",
         [](json& d, const json&) {
             d["bindPoses"][0] = json::array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
         },
         "'bindPoses[0]' has 12 numbers"},
        {"bind pose of 32",
         [](json& d, const json& id) {
             // 16 numbers and 16 more make 32, still a whole number of matrices, so a check for
             // divisibility by 16 would let this through. The length has to be exactly 16.
             d["bindPoses"][0].insert(d["bindPoses"][0].end(), id.begin(), id.end());
         },
         "'bindPoses[0]' has 32 numbers, not 16"},
        {"32 bones",
         [](json& d, const json& id) {
             // Exactly at the limit, and accepted. The vertices go on using bones 0 and 1 only;
             // bones that no vertex names are no fault.
             d["bindPoses"] = json::array();
             for (int i = 0; i < 32; ++i)
                 d["bindPoses"].push_back(id);
         },
         nullptr},
        {"33 bones",
         [](json& d, const json& id) {
             // One past the limit. All 33 matrices are well formed and the bone indices stay in
             // range, which leaves the count as the only reason to refuse.
             d["bindPoses"] = json::array();
             for (int i = 0; i < 33; ++i)
                 d["bindPoses"].push_back(id);
         },
         "'bindPoses' has 33 bones, more than 32"},
        {"misspelt key", [](json& d, const json&) { d["uv"] = d["uvs"]; }, "unknown key 'uv'"},
    };
    // Numbers the files, so each case loads under a name of its own and can't be given the cached
    // mesh of an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        json data = Triangle();
        c.change(data, identity);
        const std::string name = "case" + std::to_string(n++);
        Write(name, data.dump());
        std::string error;
        // This overload reports the failure in `error`, whose text the checks below need.
        const auto asset = Assets::Load(Mesh::kKind, name, error);
        if (c.error == nullptr) {
            EXPECT_NE(asset, nullptr) << error;
        } else {
            // These are expectations, not assertions, so one failing row doesn't stop the rows
            // after it; the trace above tells which row it was.
            EXPECT_EQ(asset, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("meshes/" + name + ".json"), std::string::npos) << error;
        }
    }
}

// The numbers in the checks are picked out of the flat lists: vertex 2 is numbers 6 to 8 of
// "vertices", and bone group 1 is numbers 4 to 7 of "boneIndices".
TEST_F(MeshFiles, AGoodFileKeepsEveryArrayAndNamesMayHaveFolders) {
    Write("characters/Bar", Triangle().dump());
    auto mesh = Assets::Load<Mesh>("characters/Bar");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertices.size(), 3u);
    EXPECT_EQ(mesh->vertices[2], glm::vec3(0, 1, 0));
    EXPECT_EQ(mesh->normals[1], glm::vec3(0, 0, -1));
    EXPECT_EQ(mesh->uvs[1], glm::vec2(1, 0));
    // The order 0, 2, 1 has to survive as written, since turning a triangle's winding round turns
    // its facing round.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 2, 1}));
    ASSERT_EQ(mesh->boneIndices.size(), 3u);
    EXPECT_EQ(mesh->boneIndices[1], glm::u8vec4(0, 1, 0, 0));
    EXPECT_EQ(mesh->boneWeights[1], glm::vec4(0.5f, 0.5f, 0, 0));
    ASSERT_EQ(mesh->bindPoses.size(), 2u);
    // Column by column: the last column is the translation.
    EXPECT_EQ(mesh->bindPoses[1][3], glm::vec4(-1, 0, 0, 1));
    EXPECT_TRUE(mesh->hasSkin());
    // The largest of each coordinate taken by itself: x from vertex 1, y from vertex 2. No vertex
    // stands at (1, 1, 0).
    EXPECT_EQ(mesh->boundsMax(), glm::vec3(1, 1, 0));
    EXPECT_NE(mesh->version(), 0u) << "a loaded mesh must be uploaded at first draw";

    // Primitives keep their names even with a file of the same name beside them.
    Write("Cube", Triangle().dump());
    // A cube with four corners for each of its six faces has 24 vertices; the file just written
    // would give 3.
    EXPECT_EQ(Assets::Load<Mesh>("Cube")->vertices.size(), 24u);

    std::string error;
    EXPECT_EQ(Assets::Load(Mesh::kKind, "characters/Nobody", error), nullptr);
    EXPECT_NE(error.find("characters/Nobody"), std::string::npos) << error;
}

// The binary file the generators write: what it holds comes back whole, it is found before a
// JSON file of the same name, and a damaged one is refused, never read past its end.
TEST_F(MeshFiles, ABinaryMeshFileComesBackWholeAndADamagedOneIsRefused) {
    std::string error;
    const auto source = Mesh::FromJson(Triangle(), error);
    ASSERT_NE(source, nullptr) << error;
    // The values go in by position. Vertices and normals are both lists of vec3, so swapping them
    // would still compile and only the comparisons below would show it.
    MeshFile::Arrays arrays{source->vertices, source->normals,     source->uvs,
                            source->indices,  source->boneIndices, source->boneWeights,
                            source->bindPoses};
    const fs::path path = root / "meshes" / "Bar.mesh";
    ASSERT_TRUE(MeshFile::Write(path.string(), arrays, error)) << error;
    // This decoy has empty lists. Were it chosen over Bar.mesh, the mesh would not match the three
    // vertices of the source.
    Write("Bar", R"({"vertices": [], "normals": [], "indices": []})");

    const auto mesh = Assets::Load<Mesh>("Bar");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices, source->vertices);
    EXPECT_EQ(mesh->normals, source->normals);
    EXPECT_EQ(mesh->uvs, source->uvs);
    EXPECT_EQ(mesh->indices, source->indices);
    EXPECT_EQ(mesh->boneIndices, source->boneIndices);
    EXPECT_EQ(mesh->boneWeights, source->boneWeights);
    EXPECT_EQ(mesh->bindPoses, source->bindPoses);
    EXPECT_TRUE(mesh->hasSkin());
    EXPECT_EQ(mesh->boundsMax(), glm::vec3(1, 1, 0));

    // The undamaged bytes, kept as the pattern for every case below. The file is opened as binary
    // because text mode may translate line ends on some platforms and shift the offsets.
    std::vector<std::byte> good(fs::file_size(path));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(good.data()), static_cast<std::streamsize>(good.size()));
    // Byte offset of a 32-bit header field, counted from the end of the magic. The cases use field
    // 0 for the vertex count, 1 for uvs, 2 for indices, and 5, where a 1 must be refused as a
    // later version.
    const auto countAt = [](std::size_t field) {
        return MeshFile::kMagic.size() + field * sizeof(std::uint32_t);
    };
    // The arrays follow the header without gaps, so each start is the one before plus three
    // entries. Past the header, normals begin at 36, uvs at 72, indices at 96, bone indices at
    // 108, weights at 120 and bind poses at 168. A change to the file's layout has to be carried
    // over here.
    const std::size_t normalsAt = MeshFile::kHeaderBytes + 3 * 12;
    const std::size_t uvsAt = normalsAt + 3 * 12;
    const std::size_t indicesAt = uvsAt + 3 * 8;
    const std::size_t boneIndicesAt = indicesAt + 3 * 4;
    // A vertex's four bone indices are one byte each, so they take 4 bytes, against 16 for its
    // four float weights.
    const std::size_t weightsAt = boneIndicesAt + 3 * 4;
    const std::size_t posesAt = weightsAt + 3 * 16;
    // Copies the bits of a float, so that floats and counts can share the one `value` field of a
    // case. Copying avoids reading a float through a pointer to another type.
    const auto bitsOf = [](float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    // NaN makes every ordered comparison false, so a bare "greater than the bound" test would let
    // it pass. It needs cases apart from infinity.
    const std::uint32_t nan = bitsOf(std::numeric_limits<float>::quiet_NaN());
    const std::uint32_t inf = bitsOf(std::numeric_limits<float>::infinity());
    // A case does one of two things: with `resize` at 0 it writes `value` at `at`; otherwise it
    // only changes the length, and those two fields are ignored.
    struct Damage {
        const char* what;
        std::size_t at; // where a 32-bit value is written over
        std::uint32_t value;
        std::ptrdiff_t resize; // bytes added (or cut, when negative) at the end
        const char* message;
    };
    // Offsets pick one number within an entry: header + 32 is 2 * 12 + 8, the z of vertex 2; uvsAt
    // + 20 is 2 * 8 + 4, the second number of uv 2; posesAt + 64 + 48 is the translation x of the
    // second matrix. The index 3 and the bone 2 each equal their count, the smallest values out of
    // range.
    const Damage cases[] = {
        {"not a mesh file", 0, 0x4e4f534a, 0, "not a mesh file"},
        {"too short for its header", 0, 0, -static_cast<std::ptrdiff_t>(good.size()) + 10,
         "not a mesh file"},
        {"cut short", 0, 0, -4, "bytes long"},
        {"a byte too many", 0, 0, 1, "bytes long"},
        {"a huge vertex count", countAt(0), 0xffffffffu, 0, "do not fit"},
        {"uvs for some vertices only", countAt(1), 2, 0, "do not fit"},
        {"a triangle and a bit", countAt(2), 4, 0, "do not fit"},
        {"a later version", countAt(5), 1, 0, "later version"},
        {"an index past the vertices", indicesAt, 3, 0, "index is not below"},
        {"a bone past the bind poses", boneIndicesAt, 2, 0, "bone index is not below"},
        {"a vertex not a number", MeshFile::kHeaderBytes + 4, nan, 0, "vertex 0 has a number"},
        {"an infinite vertex", MeshFile::kHeaderBytes + 32, bitsOf(-INFINITY), 0,
         "vertex 2 has a number"},
        {"a vertex beyond the bound", MeshFile::kHeaderBytes + 12, bitsOf(1.01e6f), 0,
         "vertex 1 has a number"},
        {"a float's largest vertex", MeshFile::kHeaderBytes, bitsOf(3.4e38f), 0,
         "vertex 0 has a number"},
        {"an infinite normal", normalsAt + 12, inf, 0, "normal 1 has a number"},
        {"a uv not a number", uvsAt + 20, nan, 0, "uv 2 has a number"},
        {"a weight not a number", weightsAt + 16, nan, 0, "bone weight 1 has a number"},
        {"a bind pose beyond the bound", posesAt + 64 + 48, bitsOf(-2e6f), 0,
         "bind pose 1 has a number"},
    };
    for (const Damage& damage : cases) {
        std::vector<std::byte> bytes = good;
        if (damage.resize == 0) {
            std::memcpy(bytes.data() + damage.at, &damage.value, sizeof damage.value);
        } else {
            // Summed as signed numbers because `resize` may be negative. The too-short case comes
            // to size - size + 10, leaving 10 bytes; growing by one appends a zero byte.
            bytes.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(bytes.size()) +
                                                  damage.resize));
        }
        // Cleared for each case, so that the message of the case before can't satisfy the check.
        error.clear();
        EXPECT_EQ(Mesh::FromMeshFile(bytes, error), nullptr) << damage.what;
        EXPECT_NE(error.find(damage.message), std::string::npos) << damage.what << ": " << error;
    }

    // Read from a file, a number out of bounds is refused with the file's name.
    {
        // The loop above passed bytes straight in, where there is no file to name. Here the same
        // kind of damage goes through a file, and the message must begin its complaint with that
        // file's name.
        std::vector<std::byte> bytes = good;
        std::memcpy(bytes.data() + MeshFile::kHeaderBytes, &nan, sizeof nan);
        std::ofstream(root / "meshes" / "Nan.mesh", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(Assets::Load(Mesh::kKind, "Nan", error), nullptr);
        EXPECT_NE(error.find("Nan.mesh: vertex 0 has a number that is not finite"),
                  std::string::npos)
            << error;
    }

    // A whole file, but with more bones than the renderer bends by.
    const std::vector<glm::mat4> manyPoses(Mesh::kMaxBones + 1, glm::mat4(1.0f));
    // The other arrays stay as they were, so the bone count is the only thing wrong. Writing
    // succeeds: the limit is held when the mesh is loaded, not by the file format.
    arrays.bindPoses = manyPoses;
    ASSERT_TRUE(MeshFile::Write(path.string(), arrays, error)) << error;
    // "Bar" was loaded at the top of this test, and its file has since been overwritten. Without
    // this the earlier mesh could come back from the cache.
    Assets::ClearCache();
    EXPECT_EQ(Assets::Load(Mesh::kKind, "Bar", error), nullptr);
    EXPECT_NE(error.find("Bar.mesh: it has 33 bones, more than 32"), std::string::npos) << error;
}

// Bones are given as paths and must end up as the transforms of those very objects, so the checks
// compare pointers, not names or positions.
TEST_F(MeshFiles, ASkinnedRendererTakesItsBonesFromSceneData) {
    Write("Bar", Triangle().dump());
    PlatformRuntime runtime;
    std::string error;
    auto scene = SceneLoader::LoadJson(json::parse(R"({"name": "Skin", "objects": [
        {"name": "Person", "children": [
            {"name": "Hip", "children": [{"name": "Knee", "position": [0, -1, 0]}]},
            {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Bar",
              "bones": ["Person/Hip", "Person/Hip/Knee"], "rootBone": "Person/Hip"}]}]}
    ]})"),
                                       "skin.json", error);
    ASSERT_TRUE(scene) << error;
    auto* renderer = scene->FindByPath("Person/Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->bones.size(), 2u);
    // The order of the list matters: the mesh's bone indices count into it, so index 0 must be the
    // hip and index 1 the knee, in step with the bind poses.
    EXPECT_EQ(renderer->bones[0].get(), scene->FindByPath("Person/Hip")->transform());
    EXPECT_EQ(renderer->bones[1].get(), scene->FindByPath("Person/Hip/Knee")->transform());
    EXPECT_EQ(renderer->rootBone.get(), scene->FindByPath("Person/Hip")->transform());
    EXPECT_TRUE(renderer->isSkinned());

    // In a prefab the paths are the prefab's own, so each instance gets its own skeleton.
    fs::create_directories(root / "prefabs");
    // The paths start below the prefab's root: "Hip", not "Leg/Hip". The root's name can't be
    // relied on, as each instance below gives it another.
    std::ofstream(root / "prefabs" / "Leg.json") << R"({"name": "Leg", "children": [
        {"name": "Hip", "children": [{"name": "Knee"}]},
        {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Bar",
          "bones": ["Hip", "Hip/Knee"], "rootBone": "Hip"}]}]})";
    // From here on `scene` is another scene; `renderer` belongs to the first one and isn't used
    // again.
    scene = SceneLoader::LoadJson(json::parse(R"({"name": "Legs", "objects": [
        {"name": "Left", "prefab": "Leg"}, {"name": "Right", "prefab": "Leg"}]})"),
                                  "legs.json", error);
    ASSERT_TRUE(scene) << error;
    // Two instances are needed to show the difference: if paths were looked up across the scene,
    // both legs could bend by the same bones and one leg alone would not reveal it.
    for (const char* side : {"Left", "Right"}) {
        SCOPED_TRACE(side);
        const std::string at = side;
        auto* leg = scene->FindByPath(at + "/Skin")->GetComponent<SkinnedMeshRenderer>();
        ASSERT_EQ(leg->bones.size(), 2u);
        EXPECT_EQ(leg->bones[1].get(), scene->FindByPath(at + "/Hip/Knee")->transform());
        EXPECT_EQ(leg->rootBone.get(), scene->FindByPath(at + "/Hip")->transform());
    }

    // A path that leads to no object fails the whole load, rather than leaving an empty bone in
    // the list, and the message has to mention the key.
    EXPECT_FALSE(SceneLoader::LoadJson(json::parse(R"({"name": "Skin", "objects": [
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "bones": ["Nowhere"]}]}
    ]})"),
                                       "skin.json", error));
    EXPECT_NE(error.find("bones"), std::string::npos) << error;
}

} // namespace
