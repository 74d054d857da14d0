// The small skeleton every character shares: hips, spine, chest, neck, head, arms, hands, legs
// and feet, placed for one body's proportions. Bones stand unrotated in the bind pose, so a
// bone's bind matrix is only its position.
#pragma once

#include "BodyProportions.h"

#include <glm/glm.hpp>

#include <array>
#include <string>

enum Bone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    kBoneCount
};

class HumanoidSkeleton {
public:
    explicit HumanoidSkeleton(const BodyProportions& body);

    static const char* Name(int bone);
    static int Parent(int bone); // -1 for the hips
    // "Hips/Spine/Chest/LeftUpperArm": the bone's path below the character's root.
    static std::string Path(int bone);

    // Where the bone stands at bind time, in the character's own space (feet on y = 0, facing
    // +z, the person's left toward -x).
    glm::vec3 ModelPosition(int bone) const { return positions_[static_cast<std::size_t>(bone)]; }
    // Relative to its parent: what its transform holds.
    glm::vec3 LocalPosition(int bone) const;
    // Takes a point of the character's space into the bone's space as it stands at bind time.
    glm::mat4 BindPose(int bone) const;

    // Arms hang a little away from the body; this is the direction shoulder to wrist.
    glm::vec3 ArmDirection(int side) const; // side -1 left, +1 right
    float UpperArmLength() const { return upperArm_; }
    float ForearmLength() const { return forearm_; }

private:
    std::array<glm::vec3, kBoneCount> positions_{};
    float upperArm_ = 0.0f;
    float forearm_ = 0.0f;
};
