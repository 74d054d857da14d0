// The outbreak's figures the build generates: each zombie a target the gun's ray meets on its
// capsule, with its health, an upright body, its behaviour's settings and its voice; its clothes
// torn; Patient Zero an ordinary person before he turns and the same man after; and the zombie
// animator on the humanoid: arms reaching forward, a limping walk, a swipe and a fall for good.
#include "game/checkpoint/CharacterAI.h"
#include "game/combat/ObjectHealth.h"
#include "game/zombies/ZombieAI_NoNavmesh.h"
#include "game/zombies/ZombieSounds.h"
#include "platform/PlatformRuntime.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

using json = nlohmann::json;

namespace {

// Checks the generated zombie prefabs in two ways: by reading their JSON as written, and by
// building them into a small live scene and stepping it frame by frame. PrefabData feeds both
// ways; OneFigure turns that data into a scene that has already stepped once when its constructor
// returns, and its Run moves time on in frames of 1/60 s. The animation tests reuse that figure,
// while the voice tests assemble a bare zombie in code. Many expectations hang on how many whole
// frames have passed, so changing a step or a Run length shifts what they see.
constexpr double kFrame = 1.0 / 60.0;
const std::vector<std::string> kZombies = {"ZombieA", "ZombieB", "ZombieC",          "ZombieD",
                                           "ZombieE", "ZombieF", "PatientZeroZombie"};
const std::string kHand = "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand";
const std::string kRightHand = "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand";
const std::string kChest = "Hips/Spine/Chest";
const std::string kHead = "Hips/Spine/Chest/Neck/Head";

// Uses EXPECT because gtest's ASSERT needs a function returning void. An unreadable file therefore
// marks the test as failed but does not stop it, and the caller goes on with whatever data holds.
json PrefabData(const std::string& name) {
    json data;
    std::string error;
    EXPECT_TRUE(
        ReadJsonFile(Assets::GeneratedRoot() + "/prefabs/zombies/" + name + ".json", data, error))
        << error;
    return data;
}

// Gives the first block of that type, or null when there is none. The prefab must have a
// components list, because looking up a missing key in a const nlohmann::json is undefined. The
// result points into the json passed in, so that json must outlive it and must not be a temporary.
const json* Block(const json& prefab, const std::string& type) {
    for (const json& c : prefab["components"]) {
        if (c["type"] == type) {
            return &c;
        }
    }
    return nullptr;
}

// One figure standing at the origin, facing +z, in a running scene with a floor, and the guard
// (tagged "Player") at `guardAt` when given. The zombie behaviour is written by another part of
// the game; until its component exists, its block is left out so that everything else can be
// looked at.
class OneFigure {
public:
    // The guard and the figure must both be in the scene before the single step at the end,
    // because some tests look at what the zombie decided in that very frame. A failed build shows
    // as a null root with its reason in error, so a test checks root before touching the figure.
    explicit OneFigure(const std::string& name, std::optional<glm::vec3> guardAt = std::nullopt,
                       double frame = kFrame) {
        Debug::SetEchoToConsole(false);
        json data = PrefabData(name);
        // Only this copy loses the block; a test that calls PrefabData itself still sees it in
        // full.
        if (TypeRegistry::Find("ZombieAI_WithAnim") == nullptr && data.contains("components")) {
            json& list = data["components"];
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [](const json& c) { return c["type"] == "ZombieAI_WithAnim"; }),
                list.end());
        }
        auto scene = std::make_unique<Scene>("Yard");
        GameObject* floor = scene->CreateGameObject("Floor");
        floor->setLayer(Layers::NameToLayer("Ground"));
        auto* box = floor->AddComponent<BoxCollider>();
        box->setSize({20.0f, 0.2f, 20.0f});
        // The box is 0.2 thick and centred at -0.1, so its top face lies at -0.1 + 0.1 = 0, the
        // height at which the figure stands.
        box->setCenter({0.0f, -0.1f, 0.0f});
        if (guardAt) {
            guard = scene->CreateGameObject("Guard")->transform();
            guard->gameObject()->setTag("Player");
            guard->setPosition(*guardAt);
        }
        const Prefab prefab(data, name + ".json");
        root = SceneLoader::BuildInstance(*scene, prefab, nullptr, error);
        runtime.StartScene(std::move(scene));
        runtime.Step(frame);
    }
    Transform* Bone(const std::string& path) const { return root->transform()->Find(path); }
    void Run(double seconds) {
        // Steps whole frames until at least the asked time has passed: 0.7 s gives 42 frames, and
        // 0.02 s gives two, or 0.033 s. The small margin keeps rounding in the summed t from
        // adding a frame, so Run(kFrame) is exactly one step.
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) {
            runtime.Step(kFrame);
        }
    }
    // Holds the scene that root and guard point into. They are plain pointers, good only while
    // this figure lives.
    PlatformRuntime runtime;
    std::string error;
    GameObject* root = nullptr;
    Transform* guard = nullptr;
};

// Lists the root and all its descendants level by level, children in their stored order. The root
// must not be null.
std::vector<GameObject*> Everything(GameObject* root) {
    std::vector<GameObject*> all{root};
    // Walks by index because the list grows inside the loop, and push_back may move its storage
    // and break an iterator.
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (Transform* child : all[i]->transform()->children()) {
            all.push_back(child->gameObject());
        }
    }
    return all;
}

// The open edges of a mesh gathered into loops: a garment's hems, plus one loop per hole.
std::vector<std::vector<std::uint32_t>> EdgeLoops(const Mesh& mesh) {
    // Counts how many triangles use each edge. An inner edge is shared by two and an open one has
    // a single user: triangles 0,1,2 and 0,2,3 share edge 0-2, which leaves four open edges and
    // one loop of four vertices. Vertices are matched by index, not by position.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            std::uint32_t a = mesh.indices[i + static_cast<std::size_t>(k)];
            std::uint32_t b = mesh.indices[i + static_cast<std::size_t>((k + 1) % 3)];
            // The smaller index goes first, because neighbouring triangles usually run along a
            // shared edge in opposite directions and both must land on the same key.
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::map<std::uint32_t, std::uint32_t> parent;
    // Finds the vertex that stands for v's group, and points every vertex passed on the way
    // straight at it to shorten later searches. It expects v to be in parent already; an unknown
    // vertex would be added pointing at 0.
    const std::function<std::uint32_t(std::uint32_t)> find = [&](std::uint32_t v) {
        return parent[v] == v ? v : parent[v] = find(parent[v]);
    };
    for (const auto& [edge, count] : uses) {
        if (count == 1) {
            for (std::uint32_t v : {edge.first, edge.second}) {
                // emplace leaves an existing entry alone, so a vertex already joined to a group by
                // an earlier edge keeps that link.
                parent.emplace(v, v);
            }
            // Joins the groups at the edge's two ends. Once every open edge is done, a group is
            // one connected run of open edges; two holes that share a vertex count as one.
            parent[find(edge.first)] = find(edge.second);
        }
    }
    std::map<std::uint32_t, std::vector<std::uint32_t>> loops;
    // find rewrites links while this loop walks the same map, which is sound because every v is
    // already a key and nothing gets inserted. Vertices land in each loop by rising index, not in
    // their order around the edge.
    for (const auto& [v, unused] : parent) {
        loops[find(v)].push_back(v);
    }
    std::vector<std::vector<std::uint32_t>> out;
    for (auto& [unused, loop] : loops) {
        out.push_back(std::move(loop));
    }
    return out;
}

// Null when the figure has no such child or the child has no skinned renderer. The mesh is not
// owned by the caller, so the figure must still be alive when it is used.
const Mesh* GarmentMesh(GameObject* root, const std::string& garment) {
    Transform* t = root->transform()->Find(garment);
    if (t == nullptr) {
        return nullptr;
    }
    auto* renderer = t->gameObject()->GetComponent<SkinnedMeshRenderer>();
    return renderer != nullptr ? renderer->mesh().get() : nullptr;
}

// Looks at each prefab twice: its JSON for the behaviour's settings, since OneFigure may drop that
// block from its own copy, and then a built figure for the rest. A failed ASSERT ends the whole
// test, so the zombies after it in the list go unchecked; the trace names the one that failed.
TEST(GeneratedZombies, EachIsAnUprightShootableZombieWithItsBehavioursSettingsAndVoice) {
    const std::uint32_t ground = Layers::GetMask({"Default", "Ground"});
    const int cloth = Layers::NameToLayer("cloth");
    for (const std::string& name : kZombies) {
        SCOPED_TRACE(name);
        // The behaviour's block, read as written: the level places the zombie with these.
        const json data = PrefabData(name);
        const json* ai = Block(data, "ZombieAI_WithAnim");
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ((*ai)["players"], json::array());
        // The mask must hold both layers, Default and Ground, and is compared as one number; the
        // health component below has to carry the same one.
        EXPECT_EQ((*ai)["groundLayer"].get<std::uint32_t>(), ground);

        OneFigure one(name);
        ASSERT_NE(one.root, nullptr) << one.error;
        GameObject* root = one.root;
        EXPECT_EQ(root->tag(), "Zombie");
        EXPECT_EQ(root->layer(), Layers::NameToLayer("Zombie"));
        EXPECT_EQ(root->GetComponent<CharacterAI>(), nullptr) << "never in the queue";

        auto* health = root->GetComponent<ObjectHealth>();
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(health->maxHealth, 100);
        EXPECT_EQ(health->currentHealth, 100);
        EXPECT_EQ(health->materialType, MaterialType::Zombie);
        EXPECT_TRUE(health->isZombie);
        EXPECT_FALSE(health->isOnRoof);
        EXPECT_EQ(static_cast<std::uint32_t>(health->groundLayer), ground);
        ASSERT_NE(health->characterHitSound.get(), nullptr);
        EXPECT_EQ(health->characterHitSound->clip(), Assets::Load<AudioClip>("hit_flesh"));
        ASSERT_NE(health->zombieJumpSound.get(), nullptr);
        EXPECT_EQ(health->zombieJumpSound->clip(), Assets::Load<AudioClip>("zombie_jump"));

        // Upright on the floor: gravity holds it down and nothing tips it over.
        auto* body = root->GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->freezeRotation());
        EXPECT_FALSE(body->isKinematic());
        EXPECT_TRUE(body->useGravity());
        EXPECT_GE(body->mass(), 40.0f);
        EXPECT_LE(body->mass(), 150.0f);
        // A hard sideways shove. As an impulse it changes speed by 300 / mass, which is 2 m/s at
        // the heaviest mass allowed above and 7.5 m/s at the lightest, so a body free to rotate
        // would have good reason to topple.
        body->AddForce({300.0f, 0.0f, 0.0f}, ForceMode::Impulse);
        one.Run(1.0);
        // The dot product is the cosine of the lean, so 0.999 allows about 2.5 degrees.
        EXPECT_GT(glm::dot(root->transform()->up(), glm::vec3(0, 1, 0)), 0.999f);
        EXPECT_NEAR(root->transform()->position().y, 0.0f, 0.05f) << "stands on the floor";
        body->setVelocity({0.0f, 0.0f, 0.0f});

        // The gun's ray, from in front and from behind at the chest, meets the root's capsule
        // first: arms and clothes do not stand in its way.
        auto* capsule = root->GetComponent<CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FALSE(capsule->isTrigger());
        // Read after the shove, because the zombie may have slid and the rays must be aimed at
        // where it is now.
        const glm::vec3 at = root->transform()->position();
        for (float side : {1.0f, -1.0f}) {
            RaycastHit hit;
            // Starts 4 units off on either side at a height of 1.3 and points back at the zombie.
            // With a length of 10 it would pass right through, so the first collider on the way is
            // what gets reported.
            ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0.0f, 1.3f, 4.0f * side),
                                         {0.0f, 0.0f, -side}, hit, 10.0f,
                                         Layers::kDefaultRaycastMask));
            EXPECT_EQ(hit.collider, capsule);
        }

        auto* animator = root->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->controller(), Assets::Load<AnimatorController>("Zombie"));
        // Curves name their bones by path from the root, so each path has to lead to a bone on
        // this very figure, for every clip of the controller.
        for (const AnimationClip& clip : animator->controller()->clips) {
            for (const AnimationCurve& curve : clip.curves) {
                EXPECT_NE(one.Bone(curve.path), nullptr) << clip.name << " " << curve.path;
            }
        }

        // Its voice: every clip it names is there.
        auto* sounds = root->GetComponent<ZombieSounds>();
        ASSERT_NE(sounds, nullptr);
        ASSERT_EQ(sounds->groans.size(), 3u);
        for (const auto& groan : sounds->groans) {
            ASSERT_NE(groan, nullptr);
            EXPECT_GT(groan->length(), 1.0f);
        }
        // The voices must stay silent until something plays them, hence the check that none starts
        // by itself.
        for (const Ref<AudioSource>& source :
             {sounds->groanSource, sounds->attackSource, sounds->deathSource}) {
            ASSERT_NE(source.get(), nullptr);
            ASSERT_NE(source->clip(), nullptr);
            EXPECT_FALSE(source->playOnAwake);
        }

        // Grey-green skin, dark eyes, clothes drawn as cloth and no marks to scan.
        auto material = [&](const char* part) {
            auto* r = one.Bone(part)->gameObject()->GetComponent<SkinnedMeshRenderer>();
            return r != nullptr ? r->sharedMaterial()->color() : glm::vec4(-1.0f);
        };
        const glm::vec4 skin = material("Body");
        // Equal values pass too, so a plain grey is allowed; only skin with more red than green
        // fails.
        EXPECT_GE(skin.g, skin.r) << "green over red";
        EXPECT_LT(skin.r, 0.75f);
        const glm::vec4 eyes = material("Eyes");
        EXPECT_LT(eyes.r + eyes.g + eyes.b, 0.3f);
        int garments = 0;
        for (GameObject* object : Everything(root)) {
            EXPECT_FALSE(object->name().starts_with("VirusMark")) << object->name();
            if (object->layer() == cloth) {
                ++garments;
                auto* renderer = object->GetComponent<SkinnedMeshRenderer>();
                ASSERT_NE(renderer, nullptr) << object->name();
                EXPECT_EQ(renderer->sharedMaterial()->shader(), ShaderKind::Cloth);
                EXPECT_TRUE(renderer->isSkinned());
            }
        }
        EXPECT_GE(garments, 3);
    }
}

TEST(GeneratedZombies, TheZombiesAreNotAlike) {
    // A look is the list of child and material pairs in the order written, closed by the capsule's
    // height. Two zombies in the same clothes still differ if their heights do.
    std::set<std::vector<std::string>> looks;
    for (const std::string& name : kZombies) {
        const json data = PrefabData(name);
        std::vector<std::string> look;
        for (const json& child : data["children"]) {
            for (const json& c : child.value("components", json::array())) {
                if (c.contains("material")) {
                    look.push_back(child["name"].get<std::string>() + ":" +
                                   c["material"].get<std::string>());
                }
            }
        }
        look.push_back(Block(data, "CapsuleCollider")->at("height").dump());
        // insert reports false when the same look is already in the set, which is how a double is
        // found.
        EXPECT_TRUE(looks.insert(look).second) << name << " looks like another";
    }
}

// Keeps the man and the zombie alive side by side, each in a runtime of its own, so that their
// meshes and materials can be compared directly.
TEST(GeneratedZombies, PatientZeroIsAnOrdinaryManAndHisZombieIsHimTorn) {
    OneFigure man("PatientZero");
    ASSERT_NE(man.root, nullptr) << man.error;
    OneFigure turned("PatientZeroZombie");
    ASSERT_NE(turned.root, nullptr) << turned.error;

    // A person in the yard, not in the queue, not a target.
    EXPECT_NE(man.root->tag(), "walkthrough");
    EXPECT_NE(man.root->tag(), "Zombie");
    EXPECT_EQ(man.root->GetComponent<CharacterAI>(), nullptr);
    EXPECT_EQ(man.root->GetComponent<ObjectHealth>(), nullptr);
    EXPECT_EQ(man.root->GetComponent<ZombieSounds>(), nullptr);
    ASSERT_NE(man.root->GetComponent<Animator>(), nullptr);
    EXPECT_EQ(man.root->GetComponent<Animator>()->controller(),
              Assets::Load<AnimatorController>("Character"));
    ASSERT_NE(man.root->GetComponent<CapsuleCollider>(), nullptr);
    EXPECT_FLOAT_EQ(man.root->GetComponent<CapsuleCollider>()->height(),
                    turned.root->GetComponent<CapsuleCollider>()->height());
    // Takes the part's material straight from its renderer without checks, so it is only for parts
    // that both figures have.
    const auto skinOf = [](const OneFigure& f, const char* part) {
        return f.Bone(part)->gameObject()->GetComponent<SkinnedMeshRenderer>()->sharedMaterial();
    };
    EXPECT_GT(skinOf(man, "Body")->color().r, skinOf(man, "Body")->color().g) << "living skin";
    EXPECT_NE(skinOf(man, "Body"), skinOf(turned, "Body"));
    EXPECT_NE(skinOf(man, "Eyes"), skinOf(turned, "Eyes"));

    // The same clothes, each torn: holes (open loops without a hem) and a frayed hem whose edge
    // wanders up and down where the whole shirt's runs level.
    const std::uint32_t cloth = static_cast<std::uint32_t>(Layers::NameToLayer("cloth"));
    std::vector<std::string> worn;
    for (GameObject* object : Everything(man.root)) {
        if (static_cast<std::uint32_t>(object->layer()) == cloth) {
            worn.push_back(object->name());
        }
    }
    // The names come in the order Everything visits them, so this fixes the order of the garments
    // as well as the set.
    EXPECT_EQ(worn, (std::vector<std::string>{"Trousers", "Shirt", "Jacket", "Shoes"}));
    for (const std::string& garment : worn) {
        SCOPED_TRACE(garment);
        const Mesh* whole = GarmentMesh(man.root, garment);
        const Mesh* torn = GarmentMesh(turned.root, garment);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(torn, nullptr);
        EXPECT_EQ(skinOf(man, garment.c_str()), skinOf(turned, garment.c_str())) << "same colour";
        // Only the difference counts: neck, cuffs and hem are open on the whole garment too, so a
        // hole shows as a loop beyond those.
        const std::size_t wholeLoops = EdgeLoops(*whole).size();
        const std::size_t tornLoops = EdgeLoops(*torn).size();
        if (garment == "Shoes") {
            EXPECT_EQ(tornLoops, wholeLoops) << "shoes stay whole";
        } else {
            EXPECT_GT(tornLoops, wholeLoops) << "holes in it";
        }
    }
    // The shirt's lowest open edge: its hem.
    const auto hemSpread = [](const Mesh& shirt) {
        // Picks the loop that reaches lowest and measures the height between its lowest and
        // highest vertex. A level hem gives nearly 0; one that wanders between 0.90 and 0.95 gives
        // 0.05.
        float lowest = 1e9f;
        std::vector<std::uint32_t> hem;
        for (const auto& loop : EdgeLoops(shirt)) {
            float low = 1e9f;
            for (std::uint32_t v : loop) {
                low = std::min(low, shirt.vertices[v].y);
            }
            // Loops of 20 vertices or fewer are passed over as too small for a hem, and they do
            // not move lowest, so a little hole near the bottom cannot hide the hem.
            if (low < lowest && loop.size() > 20) {
                lowest = low;
                hem = loop;
            }
        }
        float lo = 1e9f;
        float hi = -1e9f;
        for (std::uint32_t v : hem) {
            lo = std::min(lo, shirt.vertices[v].y);
            hi = std::max(hi, shirt.vertices[v].y);
        }
        return hi - lo;
    };
    EXPECT_LT(hemSpread(*GarmentMesh(man.root, "Shirt")), 0.01f);
    EXPECT_GT(hemSpread(*GarmentMesh(turned.root, "Shirt")), 0.03f);
}

// Counts over everything captured since the last ClearCapture, so a test has to clear the capture
// before building the figure whose blows it wants.
std::size_t Blows() {
    const auto& lines = Debug::Captured();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [](const LogEntry& l) { return l.text.starts_with("Zombie hit player: "); }));
}

// What a placed zombie does with the settings it was generated with: it takes up the guard from
// 25 m, walks at 2 units a second of physics steps, turns a tenth of the way a step, strikes from
// 2 m with its blow halfway through a 1.5 s delay, and drops from a roof at 5 m/s.
TEST(GeneratedZombies, EachFollowsFrom25MetresAndStrikesFrom2) {
    struct Case {
        float distance;
        bool follows;
        bool attacks;
    };
    // A little either side of each range: the zombie's root stands a hair off the floor.
    const Case cases[] = {
        {24.8f, true, false}, {25.3f, false, false}, {2.3f, true, false}, {1.8f, false, true}};
    for (const std::string& name : kZombies) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + " at " + std::to_string(c.distance));
            // Captured lines outlive a figure, so without this the blow from an earlier case would
            // be counted again here.
            Debug::ClearCapture();
            OneFigure one(name, glm::vec3(0.0f, 0.0f, c.distance));
            ASSERT_NE(one.root, nullptr) << one.error;
            auto* ai = one.root->GetComponent<ZombieAI_WithAnim>();
            ASSERT_NE(ai, nullptr);
            auto* animator = one.root->GetComponent<Animator>();
            // Checked after the constructor's one frame: a guard within reach is attacked at once,
            // without a walk first.
            EXPECT_EQ(ai->isAttacking, c.attacks);
            // With the constructor's frame this makes 43 frames, about 0.72 s, just short of the
            // blow at 0.75 s. The six frames of the next Run bring it to about 0.82 s, just past
            // it.
            one.Run(0.7);
            EXPECT_EQ(animator->GetBool("isWalking"), c.follows);
            EXPECT_EQ(one.root->transform()->position().z > 0.2f, c.follows);
            EXPECT_EQ(Blows(), 0u) << "the blow lands 0.75 s into the attack";
            one.Run(0.1);
            EXPECT_EQ(Blows(), c.attacks ? 1u : 0u);
        }
    }
}

TEST(GeneratedZombies, EachWalksTurnsAndDropsAtItsGeneratedPace) {
    for (const std::string& name : kZombies) {
        SCOPED_TRACE(name);
        {
            // At 30 frames a second each frame has one 0.02 s physics step: 30 x 2 x 0.02.
            OneFigure one(name, glm::vec3(0.0f, 0.0f, 20.0f), 1.0 / 30.0);
            ASSERT_NE(one.root, nullptr) << one.error;
            // Stepped by hand, because Run always uses frames of 1/60 s.
            for (int frame = 0; frame < 30; ++frame) {
                one.runtime.Step(1.0 / 30.0);
            }
            // 31 is the constructor's frame plus the 30 above, so 31 x 2 x 0.02 = 1.24. The
            // tolerance of 0.05 is a little more than one frame's stride of 0.04.
            EXPECT_NEAR(one.root->transform()->position().z, 31 * 2.0f * 0.02f, 0.05f);
        }
        {
            // The guard square to its right: the first frame turns it a tenth of the way.
            OneFigure one(name, glm::vec3(10.0f, 0.0f, 0.0f));
            ASSERT_NE(one.root, nullptr) << one.error;
            const glm::vec3 ahead = one.root->transform()->forward();
            // atan2(x, z) measures the turn away from +z towards +x. The guard is at 90 degrees,
            // and only the constructor's frame has run, so a tenth of the way is 9 degrees.
            // Another step before this line would turn it further.
            EXPECT_NEAR(glm::degrees(std::atan2(ahead.x, ahead.z)), 9.0f, 0.5f);
        }
        {
            OneFigure one(name);
            ASSERT_NE(one.root, nullptr) << one.error;
            auto* body = one.root->GetComponent<Rigidbody>();
            // Lifted well clear of the floor: two frames at 5 m/s cover only about 0.17, so the
            // zombie is still falling when its speed is read.
            one.root->transform()->setPosition({0.0f, 4.0f, 0.0f});
            body->setIsKinematic(true);
            body->setVelocity({0.0f, 0.0f, 0.0f});
            one.root->GetComponent<ZombieAI_WithAnim>()->JumpFromRoof();
            one.Run(0.02);
            // The tolerance leaves room for gravity, which adds about 0.33 m/s over the two
            // frames.
            EXPECT_NEAR(body->velocity().y, -5.0f, 0.5f);
        }
    }
}

TEST(GeneratedZombies, TheirSoundsAreThere) {
    struct Case {
        const char* clip;
        float shortest;
        float longest;
    };
    const Case cases[] = {{"zombie_groan1", 1.0f, 3.5f},
                          {"zombie_groan2", 1.0f, 3.5f},
                          {"zombie_groan3", 1.0f, 3.5f},
                          {"zombie_attack", 0.3f, 1.2f},
                          {"zombie_death", 1.0f, 3.0f}};
    // A set keeps equal recordings once, so its size matches the number of clips only if all their
    // samples differ.
    std::set<std::vector<std::int16_t>> takes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        auto clip = Assets::Load<AudioClip>(c.clip);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->length(), c.shortest);
        EXPECT_LE(clip->length(), c.longest);
        const std::vector<std::int16_t>& s = clip->outputSamples();
        // Folds the samples into the largest absolute value, starting from 0, so an empty or
        // silent clip gives 0 and fails the audible check.
        const float peak = std::accumulate(s.begin(), s.end(), 0.0f, [](float m, std::int16_t x) {
            return std::max(m, std::abs(AudioClip::SampleValue(x)));
        });
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LE(peak, 1.0f);
        takes.insert(s);
    }
    EXPECT_EQ(takes.size(), std::size(cases)) << "no two the same";
}

// The zombie animator as the behaviour drives it, on a generated zombie standing at the origin
// facing +z.
class ZombieAnimation : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test, so every test starts with a fresh figure that has
    // run one frame. A fatal failure here keeps the test's body from running.
    void SetUp() override {
        ASSERT_NE(one.root, nullptr) << one.error;
        animator = one.root->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        // Held in place: only the pose is looked at.
        one.root->GetComponent<Rigidbody>()->setIsKinematic(true);
    }
    // Gives the bone's place in the root's own space, where y is height above its feet and z is
    // how far forward it is, wherever the figure stands or faces.
    glm::vec3 At(const std::string& bone) const {
        return one.root->transform()->InverseTransformPoint(one.Bone(bone)->position());
    }
    OneFigure one{"ZombieA"};
    Animator* animator = nullptr;
};

TEST_F(ZombieAnimation, StandsReachingForwardAndShamblesWithOneLegDragging) {
    one.Run(1.0);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // Measured against the chest, so that a lean of the whole body does not count as reaching.
    for (const std::string& hand : {kHand, kRightHand}) {
        EXPECT_GT(At(hand).z - At(kChest).z, 0.35f) << hand << " reaches forward";
        EXPECT_GT(At(hand).y, At(kChest).y - 0.3f) << hand << " held up";
    }

    animator->SetBool("isWalking", true);
    one.Run(kFrame);
    EXPECT_EQ(animator->currentStateName(), "Walk");
    float leftAhead = -1e9f;
    float rightAhead = -1e9f;
    float leftStride = 0.0f;
    float rightStride = 0.0f;
    float lowestLeft = 1e9f;
    float highestLeft = -1e9f;
    float lowestRight = 1e9f;
    float highestRight = -1e9f;
    const std::string left = "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";
    const std::string right = "Hips/RightUpperLeg/RightLowerLeg/RightFoot";
    // Follows the feet for 2 s, a frame at a time, and keeps the extremes. The checks after the
    // loop mean something only if this window holds a full stride of both legs.
    for (int frame = 0; frame < 120; ++frame) {
        one.Run(kFrame);
        // Positive while the left foot leads, negative while the right does. Each foot must lead
        // at some point, though the dragging right one needs only 0.05 against the left's 0.15.
        const float gap = At(left).z - At(right).z;
        leftAhead = std::max(leftAhead, gap);
        rightAhead = std::max(rightAhead, -gap);
        lowestLeft = std::min(lowestLeft, At(left).z);
        highestLeft = std::max(highestLeft, At(left).z);
        lowestRight = std::min(lowestRight, At(right).z);
        highestRight = std::max(highestRight, At(right).z);
        EXPECT_GT(At(kHand).z - At(kChest).z, 0.3f) << "arms stay out in front";
    }
    leftStride = highestLeft - lowestLeft;
    rightStride = highestRight - lowestRight;
    EXPECT_GT(leftAhead, 0.15f);
    EXPECT_GT(rightAhead, 0.05f);
    // Compares how far each foot swings from back to front: a right swing of 0.2 would need more
    // than 0.3 on the left.
    EXPECT_GT(leftStride, rightStride * 1.5f) << "a limp: the right leg drags";

    animator->SetBool("isWalking", false);
    one.Run(kFrame);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(ZombieAnimation, AnAttackWindsUpSwipesAndWaitsForTheCycleToEnd) {
    animator->SetBool("isAttacking", true);
    one.Run(kFrame);
    EXPECT_EQ(animator->currentStateName(), "Attack");
    // 26 frames, which with the one before come to 0.45 s, the top of the wind-up. The next 0.3 s
    // lead to 0.75 s, the moment the behaviour's blow lands.
    one.Run(0.43);
    EXPECT_GT(At(kRightHand).y, At(kHead).y - 0.1f) << "wound up above the shoulder";
    one.Run(0.3);
    EXPECT_GT(At(kRightHand).z - At(kChest).z, 0.3f) << "the blow lands in front";
    // The behaviour clears the flag when its cycle (attackDelay 1.5: 2.25 s) is over; the
    // swipe is not cut short before then.
    one.Run(0.5);
    animator->SetBool("isAttacking", false);
    // The flag went down at 1.25 s and it is now 1.75 s, inside the 2.25 s swipe, so the state
    // must hold. The next Run ends at 2.35 s, past its end, and only then is Idle expected.
    one.Run(0.5);
    EXPECT_EQ(animator->currentStateName(), "Attack");
    one.Run(0.6);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(ZombieAnimation, DieFromAnyStateFallsToTheGroundAndStaysDown) {
    struct Case {
        const char* from;
        const char* flag; // what brings the zombie into that state, "" for none
    };
    const Case cases[] = {{"Idle", ""}, {"Walk", "isWalking"}, {"Attack", "isAttacking"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Gets the figure up again after the case before. Die is not left by way of the flags, so
        // the state has to be set directly, and both flags are lowered because that case ended
        // with them raised.
        animator->Play("Idle");
        animator->SetBool("isWalking", false);
        animator->SetBool("isAttacking", false);
        if (*c.flag != '\0') {
            animator->SetBool(c.flag, true);
        }
        one.Run(0.5);
        // Makes sure the fall really starts from the state under test; without it a figure stuck
        // in Idle would pass all three cases.
        ASSERT_EQ(animator->currentStateName(), c.from);
        const float standingHead = At(kHead).y;
        animator->SetTrigger("Die");
        one.Run(kFrame);
        EXPECT_EQ(animator->currentStateName(), "Die");
        one.Run(2.0);
        EXPECT_LT(At("Hips").y, 0.3f);
        EXPECT_LT(At(kHead).y, 0.5f) << "from " << standingHead;
        // Whatever the behaviour still sets, the body stays where it fell.
        animator->SetBool("isWalking", true);
        animator->SetBool("isAttacking", true);
        one.Run(3.0);
        EXPECT_EQ(animator->currentStateName(), "Die");
        EXPECT_LT(At(kHead).y, 0.5f);
    }
}

// ZombieSounds on a small zombie of its own: an animator, a health and four voices.
class ZombieVoice : public ::testing::Test {
protected:
    // Puts the zombie together from parts without the behaviour, so the tests move the animator's
    // flags and the health themselves and see how the sounds answer. Everything is wired up before
    // the scene starts, as the first step already runs with it.
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        auto scene = std::make_unique<Scene>("Voice");
        zombie = scene->CreateGameObject("Zombie");
        animator = zombie->AddComponent<Animator>();
        animator->setController(Assets::Load<AnimatorController>("Zombie"));
        health = zombie->AddComponent<ObjectHealth>();
        health->materialType = MaterialType::Zombie;
        health->isZombie = true;
        // Adds a child object with a quiet source. It reaches into scene, so it can only be called
        // before the scene is moved into the runtime.
        auto voice = [&](const char* name, const char* clip) {
            GameObject* object = scene->CreateGameObject(name);
            object->transform()->SetParent(zombie->transform(), false);
            auto* source = object->AddComponent<AudioSource>();
            source->playOnAwake = false;
            source->setClip(Assets::Load<AudioClip>(clip));
            return source;
        };
        sounds = zombie->AddComponent<ZombieSounds>();
        sounds->groanSource = voice("Groan", "zombie_groan1");
        sounds->attackSource = voice("Attack", "zombie_attack");
        sounds->deathSource = voice("Death", "zombie_death");
        for (const char* groan : {"zombie_groan1", "zombie_groan2", "zombie_groan3"}) {
            sounds->groans.push_back(Assets::Load<AudioClip>(groan));
        }
        runtime.StartScene(std::move(scene));
        runtime.Step(kFrame);
    }
    // Besides stepping, counts how often a groan begins, so tests here must move time with this
    // and not with runtime.Step, or starts would be missed.
    void Run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) {
            runtime.Step(kFrame);
            // Adds one only on the frame where the source goes from quiet to playing: a groan
            // lasting 100 frames counts once.
            groaning += sounds->groanSource->isPlaying() && !wasGroaning ? 1 : 0;
            wasGroaning = sounds->groanSource->isPlaying();
        }
    }
    PlatformRuntime runtime;
    GameObject* zombie = nullptr;
    Animator* animator = nullptr;
    ObjectHealth* health = nullptr;
    ZombieSounds* sounds = nullptr;
    int groaning = 0; // groans started
    bool wasGroaning = false;
};

TEST_F(ZombieVoice, GroansNowAndThenWithPausesBetween) {
    Run(30.0);
    // Each groan lasts under 2.5 s and is followed by 3 to 7 s of quiet.
    EXPECT_GE(groaning, 3);
    // The longest round, 2.5 s of groan and 7 s of quiet, fits three times into 30 s. The
    // shortest, about 1 s and 3 s, fits seven times.
    EXPECT_LE(groaning, 7);
}

TEST_F(ZombieVoice, SnarlsWhenAnAttackStartsAndOnlyThen) {
    Run(0.5);
    EXPECT_FALSE(sounds->attackSource->isPlaying());
    animator->SetBool("isAttacking", true);
    // Counts afresh from the attack on. A groan already under way is not counted again, because
    // wasGroaning is kept.
    groaning = 0;
    Run(kFrame);
    EXPECT_TRUE(sounds->attackSource->isPlaying());
    EXPECT_FALSE(sounds->groanSource->isPlaying()) << "no groan under the snarl";
    // Longer than the 1.2 s that the attack clip may last, so the snarl has run out by itself.
    Run(1.5);
    EXPECT_FALSE(sounds->attackSource->isPlaying());
    EXPECT_EQ(groaning, 0) << "quiet through the attack";
    animator->SetBool("isAttacking", false);
    // A short gap with the flag down. Only about 1.7 s have gone by, less than the swipe takes to
    // finish, so it is the flag rising again that must bring the new snarl.
    Run(0.2);
    animator->SetBool("isAttacking", true);
    Run(kFrame);
    EXPECT_TRUE(sounds->attackSource->isPlaying()) << "the next attack snarls again";
}

TEST_F(ZombieVoice, TheDeathRattleOutlivesTheBodyAndIsThenPutAway) {
    Run(0.2);
    health->currentHealth = 0;
    Run(kFrame);
    // Kept as a plain pointer to follow the source once it has left the body. It is used for the
    // last time in working out the long Run below, since the source may be gone after that.
    AudioSource* rattle = sounds->deathSource.get();
    ASSERT_NE(rattle, nullptr);
    EXPECT_TRUE(rattle->isPlaying());
    // With no parent the source no longer hangs on the body, which is what lets it play on when
    // the body is switched off.
    EXPECT_EQ(rattle->transform()->parent(), nullptr) << "left the body";
    // The body is put away a moment after it dies; the rattle goes on.
    zombie->SetActive(false);
    Run(0.5);
    ASSERT_NE(sounds->deathSource.get(), nullptr);
    EXPECT_TRUE(sounds->deathSource->isPlaying());
    Run(rattle->clip()->length() + 1.0);
    // The path is just the name because the source's object now sits at the top of the scene. The
    // extra second in the Run leaves time for it to be removed after the clip ends.
    EXPECT_EQ(runtime.activeScene()->FindByPath("Death"), nullptr) << "put away once done";
    EXPECT_EQ(groaning, 0);
}

TEST_F(ZombieVoice, AZombieThatFellWithoutItsHealthEmptyStillRattlesOnce) {
    // The animator shows the fall; the health is not what told it.
    animator->SetTrigger("Die");
    // Two frames, where a drop in health is given one, so that the animator can enter its fall and
    // the sounds can notice it.
    Run(kFrame * 2);
    EXPECT_TRUE(sounds->dead());
    EXPECT_TRUE(sounds->deathSource->isPlaying());
    Run(0.5);
    // Half a second into a clip of at least one second. If the emptied health started the rattle
    // over, the time would fall back to nearly 0 instead of passing this value.
    const float at = sounds->deathSource->time();
    health->currentHealth = 0;
    Run(kFrame);
    EXPECT_GT(sounds->deathSource->time(), at) << "not started over";
}

} // namespace
