#include "CharacterPrefabWriter.h"

#include "MarkPlaces.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

using json = nlohmann::json;

namespace {

// How far a mark's collider stands out beyond the outermost cloth collider over it: room for
// the small sway of the idle pose, which moves the bone but not the cloth's collider.
constexpr float kMarkProud = 0.03f;
// The scanner's see-through circle (its default radius): the mark's collider is as wide, so a
// beam whose circle covers the drawn mark finds it.
constexpr float kScannerCircleRadius = 0.08f;
constexpr float kMarkSize = 2.0f * kScannerCircleRadius;

// Rounds to five decimals, a hundredth of a millimetre: 0.1234567 becomes 0.12346.
json Vec(glm::vec3 v) {
    auto round = [](float x) { return std::round(x * 1e5f) / 1e5f; };
    return json::array({round(v.x), round(v.y), round(v.z)});
}

// Distance along the ray to the triangle's front face, if the ray meets it.
std::optional<float> HitFront(glm::vec3 origin, glm::vec3 dir, glm::vec3 a, glm::vec3 b,
                              glm::vec3 c) {
    // The Möller-Trumbore test. The distance returned is in lengths of `dir`, so it is in metres
    // when `dir` is a unit vector, as it is for the marks.
    const glm::vec3 e1 = b - a;
    const glm::vec3 e2 = c - a;
    // The cross product is the face normal for counter-clockwise corners. It must point against
    // the ray, which skips the inside of the cloth and the far side of the body.
    if (glm::dot(glm::cross(e1, e2), dir) >= 0.0f) {
        return std::nullopt; // seen from behind
    }
    const glm::vec3 p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    // The ray runs nearly parallel to the triangle, or the triangle has no area; dividing by det
    // would blow up.
    if (std::abs(det) < 1e-12f) {
        return std::nullopt;
    }
    const glm::vec3 t0 = origin - a;
    const float u = glm::dot(t0, p) / det;
    const glm::vec3 q = glm::cross(t0, e1);
    const float v = glm::dot(dir, q) / det;
    const float t = glm::dot(e2, q) / det;
    // u and v are the hit's barycentric coordinates: outside these bounds the ray misses the
    // triangle, and a negative t lies behind the origin.
    if (u < 0.0f || v < 0.0f || u + v > 1.0f || t < 0.0f) {
        return std::nullopt;
    }
    return t;
}

// The rotation whose +z is `forward`.
glm::quat Facing(glm::vec3 forward) {
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 up(0, 1, 0);
    // Within about 18 degrees of vertical, the cross product with the y axis gets too short to
    // give a steady direction, so z serves as the up vector instead.
    if (std::abs(glm::dot(f, up)) > 0.95f) {
        up = glm::vec3(0, 0, 1);
    }
    const glm::vec3 right = glm::normalize(glm::cross(up, f));
    // The columns are the images of x, y and z. f cross right, in this order, keeps the matrix a
    // right-handed rotation, which quat_cast needs.
    return glm::quat_cast(glm::mat3(right, glm::cross(f, right), f));
}

// How far out along `n` from `p` the outermost cloth lies, or -1 where no cloth covers `p`.
float ClothHeight(const std::vector<SkinnedMesh>& garmentColliders, glm::vec3 p, glm::vec3 n) {
    const float reach = 1.0f;
    float cloth = -1.0f;
    for (const SkinnedMesh& collider : garmentColliders) {
        for (std::size_t i = 0; i + 2 < collider.indices.size(); i += 3) {
            const auto hit = HitFront(p + n * reach, -n, collider.vertices[collider.indices[i]],
                                      collider.vertices[collider.indices[i + 1]],
                                      collider.vertices[collider.indices[i + 2]]);
            if (hit) {
                cloth = std::max(cloth, reach - *hit);
            }
        }
    }
    return cloth;
}

// The cloth over the mark at `p` (-1 where none covers it), raised to the highest cloth over
// the scanner's circle round it.
float OutermostCloth(const std::vector<SkinnedMesh>& garmentColliders, glm::vec3 p, glm::vec3 n) {
    const float atMark = ClothHeight(garmentColliders, p, n);
    if (atMark < 0.0f) {
        return atMark;
    }
    const glm::quat toSkin = Facing(n);
    const glm::vec3 side = toSkin * glm::vec3(1, 0, 0);
    const glm::vec3 up = toSkin * glm::vec3(0, 1, 0);
    constexpr int kAround = 12;
    constexpr float kNearbyCloth = 0.1f;
    float highest = atMark;
    for (const float ring : {0.5f * kScannerCircleRadius, kScannerCircleRadius}) {
        for (int k = 0; k < kAround; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / kAround;
            const glm::vec3 q = p + (side * std::cos(a) + up * std::sin(a)) * ring;
            const float h = ClothHeight(garmentColliders, q, n);
            // Farther out is another limb or garment in front, not the cloth over the mark.
            if (h <= atMark + kNearbyCloth) {
                highest = std::max(highest, h);
            }
        }
    }
    return highest;
}

// Index of the bone with the largest weight; on a tie the earlier entry wins.
int Strongest(const BoneWeights& w) {
    const auto at = std::max_element(w.weights.begin(), w.weights.end()) - w.weights.begin();
    return w.bones[static_cast<std::size_t>(at)];
}

// A SkinnedMeshRenderer bound to every bone of the skeleton, rooted at the hips.
json Skinned(const std::string& mesh, const std::string& material, bool receiveShadows) {
    json bones = json::array();
    // The path at position b belongs to bone index b, matching the bind poses stored in the mesh.
    for (int b = 0; b < kBoneCount; ++b) {
        bones.push_back(HumanoidSkeleton::Path(b));
    }
    json r = {{"type", "SkinnedMeshRenderer"},
              {"mesh", mesh},
              {"material", material},
              {"bones", bones},
              {"rootBone", "Hips"}};
    // The key is left out when shadows are received, so its presence means false.
    if (!receiveShadows) {
        r["receiveShadows"] = false;
    }
    return r;
}

// ---- The infection marks of the scanned -------------------------------------------------

// Where on the skin the mark sits, and the skin's outward normal there.
struct SkinSpot {
    glm::vec3 p;
    glm::vec3 n;
};

SkinSpot Spot(const SurfaceTube& tube, const MarkPlace& at) {
    const glm::vec3 p = tube.Point(at.u, at.theta, 0.0f, false);
    const float du = 0.002f;
    const float dt = 0.01f;
    const glm::vec3 alongU =
        tube.Point(at.u + du, at.theta, 0.0f, false) - tube.Point(at.u - du, at.theta, 0.0f, false);
    const glm::vec3 around =
        tube.Point(at.u, at.theta + dt, 0.0f, false) - tube.Point(at.u, at.theta - dt, 0.0f, false);
    glm::vec3 n = glm::normalize(glm::cross(alongU, around));
    if (glm::dot(n, p - tube.RingCentre(at.u)) < 0.0f) {
        n = -n;
    }
    return {p, n};
}

// The mark's collider, standing `cloth` out from the skin, with the blotch itself flat on the
// skin and under the cloth.
json Mark(const CharacterCast& cast, float s, int number, glm::vec3 position, glm::vec3 n,
          float cloth) {
    const float depth = cloth + kMarkProud + 0.01f; // from 1 cm under the skin
    const glm::quat r = Facing(n);
    return {{"name", "VirusMark" + std::to_string(number)},
            {"layer", "virus"},
            {"position", Vec(position)},
            {"rotation", json::array({r.x, r.y, r.z, r.w})},
            {"components", json::array({{{"type", "BoxCollider"},
                                         {"center", Vec({0.0f, 0.0f, depth * 0.5f - 0.01f})},
                                         {"size", Vec({kMarkSize, kMarkSize, depth})}}})},
            {"children", json::array({{{"name", "Blotch"},
                                       {"layer", "virus"},
                                       {"position", Vec({0.0f, 0.0f, 0.0005f})},
                                       {"scale", Vec({0.05f * s, 0.04f * s, 0.006f})},
                                       {"components", json::array({{{"type", "MeshRenderer"},
                                                                    {"mesh", "Sphere"},
                                                                    {"material", cast.markMaterial},
                                                                    {"castShadows", false}}})}}})}};
}

// Each bone's marks, in the order of the description. False with a message when a mark is not
// under any garment.
bool Marks(const CharacterCast& cast, const CharacterDescription& character,
           const BodySurface& surface, const std::vector<SkinnedMesh>& garmentColliders,
           std::vector<std::vector<json>>& byBone, std::string& error) {
    byBone.assign(kBoneCount, {});
    int number = 0;
    for (const std::string& place : character.marks) {
        ++number;
        const MarkPlace at = MarkPlaces::Find(place, surface);
        const SurfaceTube& tube = surface.Part(at.part);
        const SkinSpot spot = Spot(tube, at);
        // The outermost cloth over the mark, seen from outside along its normal: at the mark
        // itself, and over the whole circle round it, so that the collider's face stands proud
        // of every bit of cloth the circle covers.
        const float cloth = OutermostCloth(garmentColliders, spot.p, spot.n);
        if (cloth < 0.0f) {
            error = character.name + ": the mark on the " + place + " is not under any garment";
            return false;
        }
        const int bone = Strongest(tube.weights(at.u, spot.p));
        const glm::vec3 local = spot.p - surface.skeleton().ModelPosition(bone);
        byBone[static_cast<std::size_t>(bone)].push_back(
            Mark(cast, surface.body().scale, number, local, spot.n, cloth));
    }
    return true;
}

// ---- The skeleton -----------------------------------------------------------------------

bool NameBefore(const json& a, const json& b) {
    return a["name"].get<std::string>() < b["name"].get<std::string>();
}

// The bone as a child transform with its child bones and then its marks. The checkpoint's
// people have each bone's child bones and marks in the order of their names, the others their
// child bones in the skeleton's order.
json BoneNode(const HumanoidSkeleton& skeleton, int bone,
              const std::vector<std::vector<json>>& marks, bool byName) {
    json node = {{"name", HumanoidSkeleton::Name(bone)},
                 {"position", Vec(skeleton.LocalPosition(bone))}};
    std::vector<json> children;
    for (int b = bone + 1; b < kBoneCount; ++b) {
        if (HumanoidSkeleton::Parent(b) == bone) {
            children.push_back(BoneNode(skeleton, b, marks, byName));
        }
    }
    std::vector<json> own = marks[static_cast<std::size_t>(bone)];
    if (byName) {
        std::stable_sort(children.begin(), children.end(), NameBefore);
        std::stable_sort(own.begin(), own.end(), NameBefore);
    }
    children.insert(children.end(), own.begin(), own.end());
    for (json& child : children) {
        node["children"].push_back(std::move(child));
    }
    return node;
}

// ---- What the role adds -----------------------------------------------------------------

// Floors and roofs: the layers "Default" and "Ground".
constexpr int kGroundLayers = (1 << 0) | (1 << 6);
// A grown person's weight: heavy enough that a zombie shoulders a crate aside rather than
// bouncing off it.
constexpr float kZombieMass = 70.0f;

json Sound(const char* name, const char* clip, float volume, bool loop = false) {
    return {{"name", name},
            {"components", json::array({{{"type", "AudioSource"},
                                         {"clip", clip},
                                         {"volume", volume},
                                         {"loop", loop},
                                         {"playOnAwake", false}}})}};
}

json ZombieVoice() {
    return {
        {"name", "Voice"},
        {"children",
         json::array({Sound("Groan", "zombie_groan1", 0.8f), Sound("Attack", "zombie_attack", 1.0f),
                      Sound("Death", "zombie_death", 1.0f), Sound("Hit", "hit_flesh", 0.9f),
                      Sound("Jump", "zombie_jump", 1.0f)})}};
}

json ZombieComponents(const json& capsule) {
    json components = json::array();
    components.push_back(capsule);
    components.push_back({{"type", "Rigidbody"}, {"mass", kZombieMass}, {"freezeRotation", true}});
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
    // Finds its chest and head by name among the bones.
    components.push_back({{"type", "ZombieFlinch"}});
    return components;
}

json CharacterAI(const CharacterDescription& character) {
    const std::string& v = character.verdict;
    return {{"type", "CharacterAI"},
            {"voiceClip", CharacterPrefabWriter::VoiceClip(character)},
            {"dialogueText", character.line},
            {"Quarantine", v == "Quarantine"},
            {"Safezone", v == "Safezone"},
            {"Elimination", v == "Elimination"},
            {"AudioSourceIdentify", "scanner_chirp"},
            {"identifyWithAudio", true},
            {"HealthDown", character.healthDown},
            {"InfectionUp", character.infectionUp},
            {"Temp", character.temp}};
}

json Capsule(const BodySurface& surface) {
    const float h = surface.body().height;
    return {{"type", "CapsuleCollider"},
            {"center", Vec({0.0f, h * 0.5f, 0.0f})},
            {"radius", 0.26f * surface.body().scale * surface.body().shoulders},
            {"height", h + 0.04f}};
}

// The root object round `children`: the one place where the roles differ beyond the marks and
// the garments' colliders.
json Root(const CharacterDescription& character, const BodySurface& surface, json children) {
    const json capsule = Capsule(surface);
    const json peoplesAnimator = {{"type", "Animator"}, {"controller", "Character"}};
    switch (character.role) {
    case CharacterRole::Inspected:
        return {{"name", character.name},
                {"tag", "walkthrough"},
                {"components", json::array({capsule, CharacterAI(character), peoplesAnimator})},
                {"children", std::move(children)}};
    case CharacterRole::Bystander:
        return {{"name", character.name},
                {"components", json::array({capsule, peoplesAnimator})},
                {"children", std::move(children)}};
    case CharacterRole::Zombie:
        children.push_back(ZombieVoice());
        return {{"name", character.name},
                {"tag", "Zombie"},
                {"layer", "Zombie"},
                {"components", ZombieComponents(capsule)},
                {"children", std::move(children)}};
    }
    return {};
}

const std::string& EyeMaterial(const CharacterCast& cast, const CharacterDescription& character) {
    return character.role == CharacterRole::Zombie ? cast.zombieEyeMaterial : cast.eyeMaterial;
}

// ---- The skin, eyes, hair and clothes ---------------------------------------------------

json Renderer(const char* name, const std::string& mesh, const std::string& material,
              bool receiveShadows) {
    return {{"name", name}, {"components", json::array({Skinned(mesh, material, receiveShadows)})}};
}

json Garment(const CharacterCast& cast, const CharacterDescription& character,
             const CharacterDescription::Garment& garment) {
    const auto mesh = [&](const std::string& piece) {
        return CharacterPrefabWriter::MeshName(cast, character, piece);
    };
    json components = json::array({Skinned(mesh(garment.objectName), garment.material, true)});
    if (character.Scanned()) {
        components.push_back(
            {{"type", "MeshCollider"},
             {"sharedMesh", mesh(CharacterPrefabWriter::ColliderPiece(garment.objectName))}});
    }
    return {{"name", garment.objectName}, {"layer", "cloth"}, {"components", components}};
}

// The skin is under the clothes: it receives no shadows, so a hole in the cloth shows lit skin
// rather than the cloth's own shadow.
void Looks(const CharacterCast& cast, const CharacterDescription& character, json& children) {
    const auto mesh = [&](const std::string& piece) {
        return CharacterPrefabWriter::MeshName(cast, character, piece);
    };
    children.push_back(Renderer("Body", mesh("Body"), character.skinMaterial, false));
    children.push_back(Renderer("Eyes", mesh("Eyes"), EyeMaterial(cast, character), false));
    children.push_back(Renderer("Hair", mesh("Hair"), character.hairMaterial, true));
    for (const auto& garment : character.outfit) {
        children.push_back(Garment(cast, character, garment));
    }
}

} // namespace

std::string CharacterPrefabWriter::MeshName(const CharacterCast& cast,
                                            const CharacterDescription& character,
                                            const std::string& piece) {
    return cast.folder + "/" + character.name + "_" + piece;
}

std::vector<std::string> CharacterPrefabWriter::MeshPieces(const CharacterDescription& character) {
    std::vector<std::string> pieces = {"Body", "Eyes", "Hair"};
    for (const auto& garment : character.outfit) {
        pieces.push_back(garment.objectName);
        if (character.Scanned()) {
            pieces.push_back(ColliderPiece(garment.objectName));
        }
    }
    return pieces;
}

// "Anna" gives "voice_anna".
std::string CharacterPrefabWriter::VoiceClip(const CharacterDescription& character) {
    std::string lower = character.name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "voice_" + lower;
}

bool CharacterPrefabWriter::Build(const CharacterCast& cast, const CharacterDescription& character,
                                  const BodySurface& surface,
                                  const std::vector<SkinnedMesh>& garmentColliders, json& out,
                                  std::string& error) {
    std::vector<std::vector<json>> marks;
    if (!Marks(cast, character, surface, garmentColliders, marks, error)) {
        return false;
    }
    json children = json::array();
    children.push_back(BoneNode(surface.skeleton(), Hips, marks, character.Scanned()));
    Looks(cast, character, children);
    out = Root(character, surface, std::move(children));
    return true;
}
