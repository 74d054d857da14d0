#include "MarkPlaces.h"

#include <array>

namespace {
constexpr float kPi = 3.14159265f;
// Theta runs from the tube's lateral axis toward its front. The torso's lateral axis points to
// the person's left (-x), the limbs' to the right (+x); the front is +z for all of them.
constexpr std::array<const char*, 14> kPlaces = {
    "leftForearm", "forearm", "upperArm",   "wrist",     "shoulder", "hand", "chest",
    "back",        "neck",    "backOfNeck", "rightShin", "knee",     "calf", "ankle"};
} // namespace

bool MarkPlaces::Known(const std::string& place) {
    for (const char* known : kPlaces) {
        if (place == known) {
            return true;
        }
    }
    return false;
}

MarkPlace MarkPlaces::Find(const std::string& place, const BodySurface& b) {
    // Arms: the outer side, a little toward the front, where a guard facing the person can
    // reach it.
    if (place == "leftForearm") {
        return {LeftArm, b.ArmU(0.72f), kPi - 0.35f};
    }
    if (place == "forearm") {
        return {RightArm, b.ArmU(0.72f), 0.35f};
    }
    if (place == "upperArm") {
        return {LeftArm, b.ArmU(0.3f), kPi - 0.2f};
    }
    if (place == "wrist") {
        return {RightArm, b.ArmU(0.93f), 0.5f};
    }
    if (place == "shoulder") {
        return {RightArm, b.ArmU(0.05f), 0.25f};
    }
    if (place == "hand") {
        return {RightHandPart, 0.45f, 0.0f};
    }
    if (place == "chest") {
        return {Torso, b.TorsoU(0.73f), kPi * 0.5f - 0.3f};
    }
    if (place == "back") {
        return {Torso, b.TorsoU(0.7f), -kPi * 0.5f + 0.25f};
    }
    if (place == "neck") {
        return {Torso, b.TorsoU(0.848f), kPi * 0.5f + 0.35f};
    }
    if (place == "backOfNeck") {
        return {Torso, b.TorsoU(0.85f), -kPi * 0.5f};
    }
    if (place == "rightShin") {
        return {RightLeg, b.LegU(0.17f), kPi * 0.5f};
    }
    if (place == "knee") {
        return {LeftLeg, b.LegU(0.285f), kPi * 0.5f};
    }
    if (place == "calf") {
        return {RightLeg, b.LegU(0.19f), -kPi * 0.5f};
    }
    // "ankle": the outer side of the left ankle, above the shoe.
    return {LeftLeg, b.LegU(0.075f), kPi};
}
