/*
 * Places the bones at fixed fractions of a body's height, with shoulder and hip widths scaled by
 * its build. The constructor fills the model-space positions; local offsets and bind matrices are
 * derived from them on demand by subtraction and negation, which is enough because no bone is
 * rotated. Names, parents and positions are all indexed by the Bone enum, so a change to its order
 * must be made in the tables too.
 */
#include "HumanoidSkeleton.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {
constexpr std::array<const char*, kBoneCount> kNames = {
    "Hips",         "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
// A missing entry would become 0 and silently attach that bone to the hips. The -1 is what ends
// the recursion in Path.
constexpr std::array<int, kBoneCount> kParents = {
    -1,           Hips,         Spine, Chest,         Neck,          Chest,
    LeftUpperArm, LeftLowerArm, Chest, RightUpperArm, RightLowerArm, Hips,
    LeftUpperLeg, LeftLowerLeg, Hips,  RightUpperLeg, RightLowerLeg};
// How far the arms hang away from the body, in degrees.
constexpr float kArmSpread = 9.0f;
} // namespace

HumanoidSkeleton::HumanoidSkeleton(const BodyProportions& body) {
    const float h = body.height;
    const float s = body.scale;
    upperArm_ = 0.17f * h;
    forearm_ = 0.15f * h;
    const float shoulderX = 0.165f * s * body.shoulders;
    const float legX = 0.085f * s * body.hips;
    positions_[Hips] = {0.0f, 0.55f * h, 0.0f};
    positions_[Spine] = {0.0f, 0.63f * h, 0.0f};
    positions_[Chest] = {0.0f, 0.72f * h, 0.0f};
    positions_[Neck] = {0.0f, 0.83f * h, 0.0f};
    positions_[Head] = {0.0f, 0.875f * h, 0.0f};
    for (int side : {-1, 1}) {
        const int upperArm = side < 0 ? LeftUpperArm : RightUpperArm;
        const glm::vec3 shoulder{static_cast<float>(side) * shoulderX, 0.795f * h, 0.0f};
        positions_[static_cast<std::size_t>(upperArm)] = shoulder;
        // Relies on the enum listing lower arm and hand right after the upper arm, as the legs
        // below do with theirs. At height 1.8 the shoulder is at y 1.431 and the hand, 0.576 along
        // the arm, at about 0.862.
        positions_[static_cast<std::size_t>(upperArm + 1)] =
            shoulder + ArmDirection(side) * upperArm_;
        positions_[static_cast<std::size_t>(upperArm + 2)] =
            shoulder + ArmDirection(side) * (upperArm_ + forearm_);
        const int upperLeg = side < 0 ? LeftUpperLeg : RightUpperLeg;
        const float x = static_cast<float>(side) * legX;
        positions_[static_cast<std::size_t>(upperLeg)] = {x, 0.52f * h, 0.0f};
        positions_[static_cast<std::size_t>(upperLeg + 1)] = {x * 0.96f, 0.285f * h, 0.0f};
        positions_[static_cast<std::size_t>(upperLeg + 2)] = {x * 0.93f, 0.046f * h, -0.005f};
    }
}

const char* HumanoidSkeleton::Name(int bone) {
    return kNames[static_cast<std::size_t>(bone)];
}

// bone must be a valid index, so the -1 returned for the hips cannot be passed back in.
int HumanoidSkeleton::Parent(int bone) {
    return kParents[static_cast<std::size_t>(bone)];
}

std::string HumanoidSkeleton::Path(int bone) {
    const int parent = Parent(bone);
    return parent < 0 ? Name(bone) : Path(parent) + "/" + Name(bone);
}

glm::vec3 HumanoidSkeleton::LocalPosition(int bone) const {
    const int parent = Parent(bone);
    return parent < 0 ? ModelPosition(bone) : ModelPosition(bone) - ModelPosition(parent);
}

glm::mat4 HumanoidSkeleton::BindPose(int bone) const {
    return glm::translate(glm::mat4(1.0f), -ModelPosition(bone));
}

glm::vec3 HumanoidSkeleton::ArmDirection(int side) const {
    const float a = glm::radians(kArmSpread);
    // A unit vector, so multiplying it by a length gives true distances along the arm.
    return {static_cast<float>(side) * std::sin(a), -std::cos(a), 0.0f};
}
