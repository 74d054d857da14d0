/*
 * Assembles the scene data of one figure as a JSON tree. Build nests the bones through Skeleton,
 * adds a skinned child for the body, eyes, hair and each garment, and sizes the capsule from the
 * surface's body. A person is returned at that point; a zombie goes on to get its voice, physics
 * and behaviour. Components refer to the voice children by path, so those strings and the child
 * names have to change together.
 */
#include "ZombiePrefabWriter.h"

#include "CharacterPrefabWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using json = nlohmann::json;

namespace {

// Floors and roofs: the layers "Default" and "Ground".
constexpr int kGroundLayers = (1 << 0) | (1 << 6);
// A grown person's weight: heavy enough that a zombie shoulders a crate aside rather than
// bouncing off it.
constexpr float kMass = 70.0f;

// Rounds to five decimals: 0.123456 becomes 0.12346.
json Vec(glm::vec3 v) {
    auto round = [](float x) { return std::round(x * 1e5f) / 1e5f; };
    return json::array({round(v.x), round(v.y), round(v.z)});
}

// Turns the flat bone list into a nested tree rooted at Hips. This relies on every parent having a
// lower index than its children, and on bone 0 being the only one without a parent.
json Skeleton(const HumanoidSkeleton& skeleton) {
    std::vector<json> bones(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b) {
        bones[static_cast<std::size_t>(b)] = {{"name", HumanoidSkeleton::Name(b)},
                                              {"position", Vec(skeleton.LocalPosition(b))}};
    }
    // Last bone first, so that each bone's own children are complete when it is placed; the
    // children then stand in reverse and are turned back.
    for (int b = kBoneCount - 1; b > 0; --b) {
        // This stores a copy, so anything added to a bone after this step would not reach the
        // tree.
        bones[static_cast<std::size_t>(HumanoidSkeleton::Parent(b))]["children"].push_back(
            bones[static_cast<std::size_t>(b)]);
    }
    std::function<void(json&)> order = [&](json& node) {
        // Leaves have to be left alone: node["children"] would create an empty entry on them.
        if (!node.contains("children")) {
            return;
        }
        std::reverse(node["children"].begin(), node["children"].end());
        for (json& child : node["children"]) {
            order(child);
        }
    };
    // Only the tree under Hips is put in order; the other entries of the list are leftover copies.
    order(bones[Hips]);
    return bones[Hips];
}

// One child object holding a single audio source, which stays silent until something plays it.
// Having its own object lets a component address it by path, such as "Voice/Hit".
json Sound(const char* name, const char* clip, float volume, bool loop = false) {
    return {{"name", name},
            {"components", json::array({{{"type", "AudioSource"},
                                         {"clip", clip},
                                         {"volume", volume},
                                         {"loop", loop},
                                         {"playOnAwake", false}}})}};
}

} // namespace

// Build points its renderers at these names, so each mesh has to be stored under the same one.
std::string ZombiePrefabWriter::MeshName(const ZombieFigure& figure, const std::string& piece) {
    return "zombies/" + figure.look.name + "_" + piece;
}

// The surface must be the one made for this figure: skeleton and size come from it, while names
// and materials come from the figure's look.
json ZombiePrefabWriter::Build(const ZombieCast& cast, const ZombieFigure& figure,
                               const BodySurface& surface) {
    const CharacterDescription& look = figure.look;
    const float h = surface.body().height;
    const float s = surface.body().scale;

    json children = json::array();
    children.push_back(Skeleton(surface.skeleton()));
    children.push_back({{"name", "Body"},
                        {"components", json::array({CharacterPrefabWriter::SkinnedRenderer(
                                           MeshName(figure, "Body"), look.skinMaterial, false)})}});
    children.push_back(
        {{"name", "Eyes"},
         {"components", json::array({CharacterPrefabWriter::SkinnedRenderer(
                            MeshName(figure, "Eyes"),
                            figure.zombie ? cast.zombieEyeMaterial : cast.eyeMaterial, false)})}});
    children.push_back({{"name", "Hair"},
                        {"components", json::array({CharacterPrefabWriter::SkinnedRenderer(
                                           MeshName(figure, "Hair"), look.hairMaterial, true)})}});
    // The object name is also the mesh piece, so within an outfit it must be unique and differ
    // from "Body", "Eyes" and "Hair", or two children would share a mesh.
    for (const auto& garment : look.outfit) {
        children.push_back(
            {{"name", garment.objectName},
             {"layer", "cloth"},
             {"components", json::array({CharacterPrefabWriter::SkinnedRenderer(
                                MeshName(figure, garment.objectName), garment.material, true)})}});
    }

    // Centred at half height but 0.04 taller than the body, so it reaches 0.02 past both ends: a
    // height of 1.8 gives -0.02 to 1.82. The radius follows the scale and the shoulder width.
    const json capsule = {{"type", "CapsuleCollider"},
                          {"center", Vec({0.0f, h * 0.5f, 0.0f})},
                          {"radius", 0.26f * s * surface.body().shoulders},
                          {"height", h + 0.04f}};
    // A person leaves before the voice is added and gets neither the tag nor the layer "Zombie".
    if (!figure.zombie) {
        return {{"name", look.name},
                {"components",
                 json::array({capsule, {{"type", "Animator"}, {"controller", "Character"}}})},
                {"children", children}};
    }

    // ObjectHealth below refers to Hit and Jump, ZombieSounds to Groan, Attack and Death.
    children.push_back(
        {{"name", "Voice"},
         {"children",
          json::array({Sound("Groan", "zombie_groan1", 0.8f),
                       Sound("Attack", "zombie_attack", 1.0f), Sound("Death", "zombie_death", 1.0f),
                       Sound("Hit", "hit_flesh", 0.9f), Sound("Jump", "zombie_jump", 1.0f)})}});
    json components = json::array();
    components.push_back(capsule);
    // Rotation is frozen so that a collision can shove the body but not tip it over.
    components.push_back({{"type", "Rigidbody"}, {"mass", kMass}, {"freezeRotation", true}});
    // The level sets isOnRoof on the zombies it places on a roof.
    components.push_back({{"type", "ObjectHealth"},
                          {"maxHealth", 100},
                          {"currentHealth", 100},
                          {"materialType", "Zombie"},
                          {"isZombie", true},
                          {"isOnRoof", false},
                          {"groundLayer", kGroundLayers},
                          {"characterHitSound", "Voice/Hit"},
                          {"zombieJumpSound", "Voice/Jump"}});
    components.push_back({{"type", "Animator"}, {"controller", "Zombie"}});
    // Uses the same ground mask as ObjectHealth (1 + 64 = 65), so both agree on what counts as
    // ground.
    components.push_back({{"type", "ZombieAI_WithAnim"},
                          {"players", json::array()},
                          {"moveSpeed", 2},
                          {"rotationSpeed", 5},
                          {"detectionRange", 25},
                          {"attackRange", 2},
                          {"jumpForce", 5},
                          {"groundLayer", kGroundLayers},
                          {"attackDelay", 1.5}});
    components.push_back(
        {{"type", "ZombieSounds"},
         {"groanSource", "Voice/Groan"},
         {"groans", json::array({"zombie_groan1", "zombie_groan2", "zombie_groan3"})},
         {"attackSource", "Voice/Attack"},
         {"deathSource", "Voice/Death"}});
    // Tag and layer are set on the root alone; the garments keep their own layer "cloth".
    return {{"name", look.name},
            {"tag", "Zombie"},
            {"layer", "Zombie"},
            {"components", components},
            {"children", children}};
}
