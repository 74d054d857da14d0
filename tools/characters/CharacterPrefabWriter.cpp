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

json Vec(glm::vec3 v) {
    auto round = [](float x) { return std::round(x * 1e5f) / 1e5f; };
    return json::array({round(v.x), round(v.y), round(v.z)});
}

// Distance along the ray to the triangle's front face, if the ray meets it.
std::optional<float> HitFront(glm::vec3 origin, glm::vec3 dir, glm::vec3 a, glm::vec3 b,
                              glm::vec3 c) {
    const glm::vec3 e1 = b - a;
    const glm::vec3 e2 = c - a;
    if (glm::dot(glm::cross(e1, e2), dir) >= 0.0f) {
        return std::nullopt; // seen from behind
    }
    const glm::vec3 p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) {
        return std::nullopt;
    }
    const glm::vec3 t0 = origin - a;
    const float u = glm::dot(t0, p) / det;
    const glm::vec3 q = glm::cross(t0, e1);
    const float v = glm::dot(dir, q) / det;
    const float t = glm::dot(e2, q) / det;
    if (u < 0.0f || v < 0.0f || u + v > 1.0f || t < 0.0f) {
        return std::nullopt;
    }
    return t;
}

// The rotation whose +z is `forward`.
glm::quat Facing(glm::vec3 forward) {
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 up(0, 1, 0);
    if (std::abs(glm::dot(f, up)) > 0.95f) {
        up = glm::vec3(0, 0, 1);
    }
    const glm::vec3 right = glm::normalize(glm::cross(up, f));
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

int Strongest(const BoneWeights& w) {
    const auto at = std::max_element(w.weights.begin(), w.weights.end()) - w.weights.begin();
    return w.bones[static_cast<std::size_t>(at)];
}

json Skinned(const std::string& mesh, const std::string& material, bool receiveShadows) {
    json bones = json::array();
    for (int b = 0; b < kBoneCount; ++b) {
        bones.push_back(HumanoidSkeleton::Path(b));
    }
    json r = {{"type", "SkinnedMeshRenderer"},
              {"mesh", mesh},
              {"material", material},
              {"bones", bones},
              {"rootBone", "Hips"}};
    if (!receiveShadows) {
        r["receiveShadows"] = false;
    }
    return r;
}

} // namespace

std::string CharacterPrefabWriter::MeshName(const CharacterDescription& character,
                                            const std::string& piece) {
    return "characters/" + character.name + "_" + piece;
}

json CharacterPrefabWriter::SkinnedRenderer(const std::string& mesh, const std::string& material,
                                            bool receiveShadows) {
    return Skinned(mesh, material, receiveShadows);
}

std::string CharacterPrefabWriter::ColliderMeshName(const CharacterDescription& character,
                                                    const std::string& garment) {
    return MeshName(character, garment + "Collider");
}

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
    const HumanoidSkeleton& skeleton = surface.skeleton();
    const float h = surface.body().height;
    const float s = surface.body().scale;

    // The skeleton, with each mark under the bone that carries the skin there.
    std::vector<json> bones(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b) {
        bones[static_cast<std::size_t>(b)] = {{"name", HumanoidSkeleton::Name(b)},
                                              {"position", Vec(skeleton.LocalPosition(b))}};
    }
    int number = 0;
    for (const std::string& place : character.marks) {
        ++number;
        const MarkPlace at = MarkPlaces::Find(place, surface);
        const SurfaceTube& tube = surface.Part(at.part);
        const glm::vec3 p = tube.Point(at.u, at.theta, 0.0f, false);
        const float du = 0.002f;
        const float dt = 0.01f;
        const glm::vec3 alongU = tube.Point(at.u + du, at.theta, 0.0f, false) -
                                 tube.Point(at.u - du, at.theta, 0.0f, false);
        const glm::vec3 around = tube.Point(at.u, at.theta + dt, 0.0f, false) -
                                 tube.Point(at.u, at.theta - dt, 0.0f, false);
        glm::vec3 n = glm::normalize(glm::cross(alongU, around));
        if (glm::dot(n, p - tube.RingCentre(at.u)) < 0.0f) {
            n = -n;
        }
        // The outermost cloth over the mark, seen from outside along its normal: at the mark
        // itself, and over the whole circle round it, so that the collider's face stands proud
        // of every bit of cloth the circle covers.
        const float cloth = OutermostCloth(garmentColliders, p, n);
        if (cloth < 0.0f) {
            error = character.name + ": the mark on the " + place + " is not under any garment";
            return false;
        }
        const int bone = Strongest(tube.weights(at.u, p));
        const float depth = cloth + kMarkProud + 0.01f; // from 1 cm under the skin
        const glm::quat r = Facing(n);
        json mark = {
            {"name", "VirusMark" + std::to_string(number)},
            {"layer", "virus"},
            {"position", Vec(p - skeleton.ModelPosition(bone))},
            {"rotation", json::array({r.x, r.y, r.z, r.w})},
            {"components", json::array({{{"type", "BoxCollider"},
                                         {"center", Vec({0.0f, 0.0f, depth * 0.5f - 0.01f})},
                                         {"size", Vec({kMarkSize, kMarkSize, depth})}}})},
            // The blotch itself, flat on the skin and under the cloth.
            {"children", json::array({{{"name", "Blotch"},
                                       {"layer", "virus"},
                                       {"position", Vec({0.0f, 0.0f, 0.0005f})},
                                       {"scale", Vec({0.05f * s, 0.04f * s, 0.006f})},
                                       {"components", json::array({{{"type", "MeshRenderer"},
                                                                    {"mesh", "Sphere"},
                                                                    {"material", cast.markMaterial},
                                                                    {"castShadows", false}}})}}})}};
        json& holder = bones[static_cast<std::size_t>(bone)];
        holder["children"].push_back(mark);
    }
    // Children are nested bottom-up, so every bone's own children are complete first.
    for (int b = kBoneCount - 1; b > 0; --b) {
        bones[static_cast<std::size_t>(HumanoidSkeleton::Parent(b))]["children"].push_back(
            bones[static_cast<std::size_t>(b)]);
    }
    // Keep the children in the skeleton's order (they were added last bone first).
    std::function<void(json&)> order = [&](json& node) {
        if (!node.contains("children")) {
            return;
        }
        std::stable_sort(node["children"].begin(), node["children"].end(),
                         [](const json& a, const json& b) {
                             const bool am = a["name"].get<std::string>().starts_with("VirusMark");
                             const bool bm = b["name"].get<std::string>().starts_with("VirusMark");
                             if (am != bm) {
                                 return !am;
                             }
                             return a["name"].get<std::string>() < b["name"].get<std::string>();
                         });
        for (json& child : node["children"]) {
            order(child);
        }
    };
    order(bones[Hips]);

    json children = json::array();
    children.push_back(bones[Hips]);
    // The skin is under the clothes: it receives no shadows, so a hole in the cloth shows lit
    // skin rather than the cloth's own shadow.
    children.push_back({{"name", "Body"},
                        {"components", json::array({Skinned(MeshName(character, "Body"),
                                                            character.skinMaterial, false)})}});
    children.push_back({{"name", "Eyes"},
                        {"components", json::array({Skinned(MeshName(character, "Eyes"),
                                                            cast.eyeMaterial, false)})}});
    children.push_back({{"name", "Hair"},
                        {"components", json::array({Skinned(MeshName(character, "Hair"),
                                                            character.hairMaterial, true)})}});
    for (std::size_t g = 0; g < character.outfit.size(); ++g) {
        const auto& garment = character.outfit[g];
        children.push_back(
            {{"name", garment.objectName},
             {"layer", "cloth"},
             {"components",
              json::array({Skinned(MeshName(character, garment.objectName), garment.material, true),
                           {{"type", "MeshCollider"},
                            {"sharedMesh", ColliderMeshName(character, garment.objectName)}}})}});
    }

    const std::string& v = character.verdict;
    out = {{"name", character.name},
           {"tag", "walkthrough"},
           {"components", json::array({{{"type", "CapsuleCollider"},
                                        {"center", Vec({0.0f, h * 0.5f, 0.0f})},
                                        {"radius", 0.26f * s * surface.body().shoulders},
                                        {"height", h + 0.04f}},
                                       {{"type", "CharacterAI"},
                                        {"voiceClip", VoiceClip(character)},
                                        {"dialogueText", character.line},
                                        {"Quarantine", v == "Quarantine"},
                                        {"Safezone", v == "Safezone"},
                                        {"Elimination", v == "Elimination"},
                                        {"AudioSourceIdentify", "scanner_chirp"},
                                        {"identifyWithAudio", true},
                                        {"HealthDown", character.healthDown},
                                        {"InfectionUp", character.infectionUp},
                                        {"Temp", character.temp}},
                                       {{"type", "Animator"}, {"controller", "Character"}}})},
           {"children", children}};
    return true;
}
