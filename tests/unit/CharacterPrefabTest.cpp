// The people the build generates, loaded as a level loads them: every character of the levels
// with its verdict, marks, scanner values and temperature; its clothes and marks as the scanner
// beam needs them; and its skeleton and meshes (weights, bind poses, cloth outside the skin,
// joints that bend without tearing).
#include "game/checkpoint/CharacterAI.h"
#include "game/level/CheckpointRules.h"
#include "platform/PlatformRuntime.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using json = nlohmann::json;

namespace {

// The characters of the levels, in the order they enter: the number of infection marks, the
// scanner's steps per mark and the body temperature. Their verdict is not listed: the rules give
// it from these.
struct Person {
    const char* name;
    int marks;
    int infectionUp;
    int healthDown;
    float temp;
};
const std::vector<Person> kPeople = {
    {"Anna", 0, 0, 0, 98.4f},      {"Marco", 1, 50, 20, 99.1f}, {"Lena", 2, 35, 30, 100.9f},
    {"Tom", 0, 0, 0, 98.2f},       {"Aisha", 1, 50, 25, 99.5f}, {"Greg", 2, 40, 30, 101.2f},
    {"Mei", 1, 20, 10, 98.9f},     {"Ivan", 1, 45, 20, 99.0f},  {"Sofia", 0, 0, 0, 98.6f},
    {"Dmitri", 2, 35, 30, 100.2f}, {"Paul", 0, 0, 0, 98.7f},    {"Nora", 1, 60, 30, 99.9f},
    {"Omar", 0, 0, 0, 98.6f},      {"Clara", 0, 0, 0, 101.3f},  {"Felix", 1, 30, 10, 103.8f},
    {"Rosa", 0, 0, 0, 99.2f},      {"Hana", 2, 25, 15, 99.4f},  {"Yusuf", 0, 0, 0, 98.1f},
    {"Bea", 1, 75, 40, 102.0f},    {"Karl", 1, 50, 25, 100.8f}, {"Ada", 0, 0, 0, 98.5f},
    {"Noel", 1, 80, 40, 101.0f},   {"Iris", 1, 55, 25, 99.6f},
};

// Marks that LEVELS puts on the shin or ankle, where the guard must crouch: they sit low.
const std::set<std::string> kLowMarks = {"Lena/2", "Dmitri/2", "Nora/1", "Hana/2"};

void Collect(Transform* t, std::vector<GameObject*>& out) {
    out.push_back(t->gameObject());
    for (Transform* child : t->children()) {
        Collect(child, out);
    }
}

std::vector<GameObject*> Everything(GameObject* root) {
    std::vector<GameObject*> all;
    Collect(root->transform(), all);
    return all;
}

// One character standing somewhere in the checkpoint, turned, in a running scene.
class OnePerson {
public:
    explicit OnePerson(const std::string& name) {
        Debug::SetEchoToConsole(false);
        const json data = {{"name", "Checkpoint"},
                           {"objects", json::array({{{"name", name},
                                                     {"prefab", "characters/" + name},
                                                     {"position", {1.5, 0, 3.5}},
                                                     {"rotation", {0, 160, 0}}}})}};
        std::unique_ptr<Scene> scene = SceneLoader::LoadJson(data, "people.json", error);
        if (scene) {
            runtime.StartScene(std::move(scene));
            root = runtime.activeScene()->FindByPath(name);
        }
    }
    PlatformRuntime runtime;
    std::string error;
    GameObject* root = nullptr;
};

std::optional<float> RayTriangle(glm::vec3 origin, glm::vec3 dir, glm::vec3 a, glm::vec3 b,
                                 glm::vec3 c, bool& front) {
    const glm::vec3 e1 = b - a;
    const glm::vec3 e2 = c - a;
    const glm::vec3 p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-14f) {
        return std::nullopt;
    }
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, p) / det;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    const float t = glm::dot(e2, q) / det;
    if (u < 0.0f || v < 0.0f || u + v > 1.0f || t < 0.0f) {
        return std::nullopt;
    }
    front = glm::dot(glm::cross(e1, e2), dir) < 0.0f;
    return t;
}

// The skin's triangles in cells, so that a short ray only looks at the few near it.
class SkinGrid {
public:
    static constexpr float kCell = 0.04f;
    SkinGrid(const Mesh& mesh, const std::vector<std::size_t>& triangles) : mesh_(mesh) {
        for (std::size_t i : triangles) {
            glm::vec3 lo(1e9f);
            glm::vec3 hi(-1e9f);
            for (std::size_t k = 0; k < 3; ++k) {
                lo = glm::min(lo, mesh.vertices[mesh.indices[i + k]]);
                hi = glm::max(hi, mesh.vertices[mesh.indices[i + k]]);
            }
            const glm::ivec3 a = Cell(lo);
            const glm::ivec3 b = Cell(hi);
            for (int x = a.x; x <= b.x; ++x) {
                for (int y = a.y; y <= b.y; ++y) {
                    for (int z = a.z; z <= b.z; ++z) {
                        cells_[{x, y, z}].push_back(i);
                    }
                }
            }
        }
    }

    // The nearest skin triangle along a ray no longer than `length`: its distance and whether
    // the ray meets its outside.
    std::optional<std::pair<float, bool>> Nearest(glm::vec3 origin, glm::vec3 dir,
                                                  float length) const {
        const glm::ivec3 a = Cell(glm::min(origin, origin + dir * length));
        const glm::ivec3 b = Cell(glm::max(origin, origin + dir * length));
        std::optional<std::pair<float, bool>> best;
        std::set<std::size_t> seen;
        for (int x = a.x; x <= b.x; ++x) {
            for (int y = a.y; y <= b.y; ++y) {
                for (int z = a.z; z <= b.z; ++z) {
                    auto cell = cells_.find({x, y, z});
                    if (cell == cells_.end()) {
                        continue;
                    }
                    for (std::size_t i : cell->second) {
                        if (!seen.insert(i).second) {
                            continue;
                        }
                        bool front = false;
                        const auto t = RayTriangle(origin, dir, mesh_.vertices[mesh_.indices[i]],
                                                   mesh_.vertices[mesh_.indices[i + 1]],
                                                   mesh_.vertices[mesh_.indices[i + 2]], front);
                        if (t && *t <= length && (!best || *t < best->first)) {
                            best = std::make_pair(*t, front);
                        }
                    }
                }
            }
        }
        return best;
    }

private:
    static glm::ivec3 Cell(glm::vec3 p) { return glm::ivec3(glm::floor(p / kCell)); }
    const Mesh& mesh_;
    std::map<std::tuple<int, int, int>, std::vector<std::size_t>> cells_;
};

// The pieces of a mesh that share no vertex (the skin's torso, head, each arm, leg, hand and
// foot): lists of first indices of their triangles.
std::vector<std::vector<std::size_t>> Pieces(const Mesh& mesh) {
    std::vector<std::uint32_t> parent(mesh.vertices.size());
    for (std::uint32_t v = 0; v < parent.size(); ++v) {
        parent[v] = v;
    }
    const auto root = [&](std::uint32_t v) {
        while (parent[v] != v) {
            v = parent[v] = parent[parent[v]];
        }
        return v;
    };
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        parent[root(mesh.indices[i + 1])] = root(mesh.indices[i]);
        parent[root(mesh.indices[i + 2])] = root(mesh.indices[i]);
    }
    std::map<std::uint32_t, std::vector<std::size_t>> byRoot;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        byRoot[root(mesh.indices[i])].push_back(i);
    }
    std::vector<std::vector<std::size_t>> pieces;
    for (auto& [unused, triangles] : byRoot) {
        pieces.push_back(std::move(triangles));
    }
    return pieces;
}

TEST(GeneratedPeople, EveryCharacterOfTheLevelsIsAPersonTheCheckpointCanJudge) {
    const std::uint32_t beamMask = Layers::GetMask({"cloth", "virus"});
    const int cloth = Layers::NameToLayer("cloth");
    const int virus = Layers::NameToLayer("virus");
    std::set<std::string> lines;
    for (const Person& person : kPeople) {
        SCOPED_TRACE(person.name);
        OnePerson one(person.name);
        ASSERT_NE(one.root, nullptr) << one.error;
        GameObject* root = one.root;
        EXPECT_EQ(root->tag(), "walkthrough");

        // What the queue and the scanner read.
        auto* ai = root->GetComponent<CharacterAI>();
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->InfectionUp, person.infectionUp);
        EXPECT_EQ(ai->HealthDown, person.healthDown);
        EXPECT_FLOAT_EQ(ai->Temp, person.temp);
        EXPECT_FALSE(ai->dialogueText.empty());
        EXPECT_TRUE(lines.insert(ai->dialogueText).second) << "a line of its own";
        ASSERT_NE(ai->voiceClip, nullptr);
        EXPECT_GT(ai->voiceClip->length(), 0.5f);
        ASSERT_NE(ai->AudioSourceIdentify, nullptr);
        EXPECT_EQ(ai->AudioSourceIdentify, Assets::Load<AudioClip>("scanner_chirp"));

        // The walk and idle clips find every bone they move.
        auto* animator = root->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->controller(), nullptr);
        EXPECT_EQ(animator->controller(), Assets::Load<AnimatorController>("Character"));
        for (const AnimationClip& clip : animator->controller()->clips) {
            for (const AnimationCurve& curve : clip.curves) {
                EXPECT_NE(root->transform()->Find(curve.path), nullptr) << curve.path;
            }
        }

        // A solid capsule round the whole person: the stop point and the arch see it.
        auto* capsule = root->GetComponent<CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FALSE(capsule->isTrigger());
        const Bounds body = capsule->bounds();
        auto* skin =
            root->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(skin->mesh(), nullptr);
        EXPECT_FALSE(skin->receiveShadows());
        const glm::mat4 toWorld = root->transform()->localToWorldMatrix();
        for (glm::vec3 corner : {skin->mesh()->boundsMin(), skin->mesh()->boundsMax()}) {
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
            EXPECT_GE(p.y, body.min().y - 0.01f);
            EXPECT_LE(p.y, body.max().y + 0.01f);
        }

        // Every garment: a skinned renderer drawn with the cloth shader and its collider, on one
        // object on the layer "cloth".
        int garments = 0;
        std::vector<GameObject*> marks;
        for (GameObject* object : Everything(root)) {
            if (object->layer() == cloth) {
                ++garments;
                auto* renderer = object->GetComponent<SkinnedMeshRenderer>();
                ASSERT_NE(renderer, nullptr) << object->name();
                ASSERT_NE(renderer->sharedMaterial(), nullptr);
                EXPECT_EQ(renderer->sharedMaterial()->shader(), ShaderKind::Cloth);
                EXPECT_TRUE(renderer->isSkinned());
                EXPECT_NE(object->GetComponent<Collider>(), nullptr) << object->name();
            }
            if (object->name().starts_with("VirusMark")) {
                marks.push_back(object);
            }
        }
        EXPECT_GE(garments, 2);

        ASSERT_EQ(marks.size(), static_cast<std::size_t>(person.marks));
        // The one verdict the queue accepts is the one the rules give for what the scanner reads
        // with every mark found, and the temperature: a careful player is always right.
        {
            using CheckpointRules::Zone;
            const int infection =
                ai->StartingInfection + static_cast<int>(marks.size()) * ai->InfectionUp;
            const Zone zone = CheckpointRules::ForReading(infection, ai->Temp);
            SCOPED_TRACE(std::to_string(infection) + " %, " + std::to_string(ai->Temp) + " °F");
            EXPECT_EQ(ai->Safezone, zone == Zone::Safe);
            EXPECT_EQ(ai->Quarantine, zone == Zone::Quarantine);
            EXPECT_EQ(ai->Elimination, zone == Zone::Elimination);
        }
        std::sort(marks.begin(), marks.end(),
                  [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
        for (std::size_t m = 0; m < marks.size(); ++m) {
            GameObject* mark = marks[m];
            SCOPED_TRACE(mark->name());
            EXPECT_EQ(mark->name(), "VirusMark" + std::to_string(m + 1));
            EXPECT_EQ(mark->layer(), virus);
            EXPECT_EQ(mark->GetComponentInParent<CharacterAI>(), ai);
            ASSERT_NE(mark->GetComponent<Collider>(), nullptr);
            // A dark blotch on the skin that shows through a hole in the cloth.
            auto* blotch = mark->GetComponentInChildren<MeshRenderer>();
            ASSERT_NE(blotch, nullptr);
            EXPECT_TRUE(blotch->enabled());

            const glm::vec3 at = mark->transform()->position();
            const glm::vec3 out = mark->transform()->forward();
            const std::string key = std::string(person.name) + "/" + std::to_string(m + 1);
            if (kLowMarks.count(key) != 0) {
                EXPECT_LT(at.y, 0.6f) << "a mark on the shin or ankle";
            } else {
                EXPECT_GT(at.y, 0.6f);
            }
            // The skin there faces out: +z leaves the body, the way the beam comes in.
            const glm::vec3 fromAxis = at - root->transform()->position();
            EXPECT_GT(out.x * fromAxis.x + out.z * fromAxis.z, 0.0f);
            // Coming in from outside along the mark's -z, the beam meets the mark first ...
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(at + out * 1.5f, -out, hit, 3.0f, beamMask));
            EXPECT_EQ(hit.collider->gameObject(), mark);
            // ... and it lies under the clothes: without the mark the beam stops on cloth.
            ASSERT_TRUE(
                Physics::Raycast(at + out * 1.5f, -out, hit, 1.5f, Layers::GetMask({"cloth"})));
            EXPECT_EQ(hit.collider->gameObject()->layer(), cloth);
        }
    }
}

TEST(GeneratedPeople, EachSpeaksWithAVoiceOfItsOwn) {
    json data;
    std::string error;
    ASSERT_TRUE(ReadJsonFile(Assets::Root() + "/characters/characters.json", data, error)) << error;
    std::set<std::tuple<std::string, int, int>> voices;
    std::set<std::string> names;
    for (const json& c : data["characters"]) {
        const json& v = c["voice"];
        EXPECT_TRUE(voices.emplace(v["voice"], v["pitch"], v["speed"]).second) << c["name"];
        names.insert(c["name"].get<std::string>());
    }
    std::set<std::string> wanted;
    for (const Person& p : kPeople) {
        wanted.insert(p.name);
    }
    EXPECT_EQ(names, wanted);
}

// Skinning data as the renderer reads it: weights that add up, bind poses that undo the
// skeleton as it stands in the prefab, and every garment outside the skin under it.
TEST(GeneratedPeople, MeshesFitTheirSkeletonAndClothesLieOverTheSkin) {
    for (const Person& person : kPeople) {
        SCOPED_TRACE(person.name);
        OnePerson one(person.name);
        ASSERT_NE(one.root, nullptr) << one.error;
        auto renderers = one.root->GetComponentsInChildren<SkinnedMeshRenderer>();
        ASSERT_GE(renderers.size(), 5u); // skin, eyes, hair and clothes
        const Mesh* skin = nullptr;
        for (SkinnedMeshRenderer* renderer : renderers) {
            SCOPED_TRACE(renderer->gameObject()->name());
            const Mesh& mesh = *renderer->mesh();
            ASSERT_EQ(mesh.boneWeights.size(), mesh.vertices.size());
            ASSERT_EQ(renderer->bones.size(), mesh.bindPoses.size());
            for (std::size_t v = 0; v < mesh.boneWeights.size(); ++v) {
                const glm::vec4 w = mesh.boneWeights[v];
                ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-3f) << "vertex " << v;
                ASSERT_GE(std::min({w.x, w.y, w.z, w.w}), 0.0f);
            }
            const glm::mat4 object = renderer->transform()->localToWorldMatrix();
            for (std::size_t b = 0; b < renderer->bones.size(); ++b) {
                Transform* bone = renderer->bones[b].get();
                ASSERT_NE(bone, nullptr);
                const glm::mat4 undone = bone->localToWorldMatrix() * mesh.bindPoses[b];
                for (int c = 0; c < 4; ++c) {
                    for (int r = 0; r < 4; ++r) {
                        ASSERT_NEAR(undone[c][r], object[c][r], 1e-4f) << "bone " << b;
                    }
                }
            }
            if (renderer->gameObject()->name() == "Body") {
                skin = &mesh;
            }
        }
        ASSERT_NE(skin, nullptr);
        // Body parts overlap where they join (an arm against the chest, a leg in the hips), so
        // each part's skin is looked at on its own.
        std::vector<SkinGrid> parts;
        for (const auto& triangles : Pieces(*skin)) {
            parts.emplace_back(*skin, triangles);
        }
        EXPECT_GE(parts.size(), 12u);
        for (SkinnedMeshRenderer* renderer : renderers) {
            if (renderer->gameObject()->layer() != Layers::NameToLayer("cloth")) {
                continue;
            }
            SCOPED_TRACE(renderer->gameObject()->name());
            const Mesh& cloth = *renderer->mesh();
            // Looking inward from the cloth, the first skin met is seen from its outside: the
            // cloth lies over the skin there, not under it. Cloth hanging free (more than 6 cm
            // off) meets none. Where parts meet (armpit, hips, ankle) a garment's lip may dip
            // into the neighbouring part; a garment under the skin would fail nearly everywhere.
            int inside = 0;
            for (std::size_t v = 0; v < cloth.vertices.size(); v += 2) {
                bool under = false;
                bool over = false;
                for (const SkinGrid& part : parts) {
                    const auto hit = part.Nearest(cloth.vertices[v], -cloth.normals[v], 0.06f);
                    if (hit) {
                        (hit->second ? over : under) = true;
                    }
                }
                inside += under && !over ? 1 : 0;
            }
            const int looked = static_cast<int>((cloth.vertices.size() + 1) / 2);
            EXPECT_LT(inside, looked / 20) << inside << " of " << looked << " under the skin";
        }
    }
}

// Bending a knee, an elbow and the spine well past a stride stretches no edge of the skin far:
// the weights blend across the joints.
TEST(GeneratedPeople, JointsBendWithoutTearingTheSkin) {
    for (const char* name : {"Tom", "Mei", "Greg"}) {
        SCOPED_TRACE(name);
        OnePerson one(name);
        ASSERT_NE(one.root, nullptr) << one.error;
        Transform* t = one.root->transform();
        auto* skin = t->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
        const Mesh& mesh = *skin->mesh();
        auto posed = [&] {
            const std::vector<glm::mat4>& palette = skin->UpdateBoneMatrices();
            std::vector<glm::vec3> out(mesh.vertices.size());
            for (std::size_t v = 0; v < out.size(); ++v) {
                glm::vec4 p(0.0f);
                for (int k = 0; k < 4; ++k) {
                    p += mesh.boneWeights[v][k] *
                         (palette[mesh.boneIndices[v][k]] * glm::vec4(mesh.vertices[v], 1.0f));
                }
                out[v] = glm::vec3(p);
            }
            return out;
        };
        const std::vector<glm::vec3> rest = posed();
        t->Find("Hips/LeftUpperLeg")->setLocalEulerAngles({-50.0f, 0.0f, 0.0f});
        t->Find("Hips/LeftUpperLeg/LeftLowerLeg")->setLocalEulerAngles({70.0f, 0.0f, 0.0f});
        t->Find("Hips/Spine/Chest/RightUpperArm")->setLocalEulerAngles({-40.0f, 0.0f, 0.0f});
        t->Find("Hips/Spine/Chest/RightUpperArm/RightLowerArm")
            ->setLocalEulerAngles({-70.0f, 0.0f, 0.0f});
        t->Find("Hips/Spine")->setLocalEulerAngles({0.0f, 25.0f, 0.0f});
        const std::vector<glm::vec3> bent = posed();
        float worst = 0.0f;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = mesh.indices[i + static_cast<std::size_t>(k)];
                const std::uint32_t b = mesh.indices[i + static_cast<std::size_t>((k + 1) % 3)];
                const float before = glm::length(rest[a] - rest[b]);
                if (before > 1e-4f) {
                    worst = std::max(worst, glm::length(bent[a] - bent[b]) / before);
                }
            }
        }
        EXPECT_LT(worst, 2.5f);
    }
}

TEST(GeneratedPeople, TheScannerChirpsUpAndTheArchBeeps) {
    auto chirp = Assets::Load<AudioClip>("scanner_chirp");
    ASSERT_NE(chirp, nullptr);
    EXPECT_LT(chirp->length(), 0.4f);
    // Two tones, the second higher: count the rises through zero in each half.
    const std::vector<std::int16_t>& s = chirp->outputSamples();
    auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from + 1; i < to; ++i) {
            n += s[i - 1] < 0 && s[i] >= 0 ? 1 : 0;
        }
        return n;
    };
    const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * 48000.0); };
    ASSERT_GE(s.size(), at(0.24));
    EXPECT_GT(crossings(at(0.14), at(0.24)), crossings(0, at(0.1)) * 5 / 4);
    auto beep = Assets::Load<AudioClip>("arch_beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_LT(beep->length(), 0.5f);
}

} // namespace
