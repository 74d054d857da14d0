// The skin of one body as a set of tube pieces (torso with neck, head, legs, feet, arms, hands,
// thumbs), each bound to the skeleton's bones, with helpers that find places on them by height.
#pragma once

#include "BodyProportions.h"
#include "HumanoidSkeleton.h"
#include "SurfaceTube.h"

#include <memory>
#include <vector>

enum BodyPart : int {
    Torso,
    HeadPart,
    LeftLeg,
    RightLeg,
    LeftFootPart,
    RightFootPart,
    LeftArm,
    RightArm,
    LeftHandPart,
    RightHandPart,
    LeftThumb,
    RightThumb,
    kBodyPartCount
};

class BodySurface {
public:
    BodySurface(const BodyProportions& body, const HumanoidSkeleton& skeleton);

    const BodyProportions& body() const { return body_; }
    const HumanoidSkeleton& skeleton() const { return skeleton_; }
    const SurfaceTube& Part(int part) const { return *parts_[static_cast<std::size_t>(part)]; }
    // Rows and segments the skin uses for a part.
    int Rows(int part) const;
    int Segments(int part) const;

    // Where on the torso, a leg or the head a height (a fraction of the body's height) lies.
    float TorsoU(float heightFraction) const;
    float LegU(float heightFraction) const;
    // Along an arm: 0 at the shoulder joint, 1 at the wrist.
    float ArmU(float fraction) const;
    float HeadCentreY() const { return headCentreY_; }

    // The bones of the arm or leg on a side: -1 left, +1 right.
    static int Side(int part);

private:
    BodyProportions body_;
    HumanoidSkeleton skeleton_;
    std::vector<std::unique_ptr<SurfaceTube>> parts_;
    float armStartOffset_ = 0.0f; // the arm tube starts this far above the shoulder joint
    float armLength_ = 0.0f;      // shoulder joint to wrist
    float headCentreY_ = 0.0f;
};
