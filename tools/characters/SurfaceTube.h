// One smooth piece of a body surface: rings of a rounded-square cross-section swept along a
// straight axis, closed at either end by a pole. Skin, clothes and hair are all drawn from
// these pieces at different distances from the skin, and bound to the bones they follow.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <utility>
#include <vector>

// Up to four bones and how much each pulls; the weights sum to 1.
struct BoneWeights {
    std::array<int, 4> bones{};
    std::array<float, 4> weights{};

    static BoneWeights One(int bone);
    // Mixes `amount` of `other` into these (0 keeps these, 1 gives `other`).
    BoneWeights Blend(const BoneWeights& other, float amount) const;
};

// Bones along one axis: a weight key says which bone holds the surface at that height (or
// distance); between two keys the surface blends smoothly from one to the next.
struct WeightKeys {
    std::vector<std::pair<float, int>> keys; // ascending
    BoneWeights At(float position) const;
};

struct TubeRing {
    float ra = 0.0f; // half-width along the lateral axis
    float rb = 0.0f; // half-width along the front axis
    float ca = 0.0f; // shift of the ring's centre along the lateral axis
    float cb = 0.0f; // and along the front axis
};

class SurfaceTube {
public:
    SurfaceTube(glm::vec3 start, glm::vec3 end, glm::vec3 frontHint);

    // u in [0, 1] from start to end; a ring of zero size at either end makes a pole there.
    std::function<TubeRing(float u)> profile;
    // Extra distance out of the surface (features of a face), for the skin only; may be empty.
    std::function<float(float u, float theta)> bump;
    // The bones at a point of the surface.
    std::function<BoneWeights(float u, glm::vec3 point)> weights;
    // 2 is an ellipse; larger is squarer.
    float exponent = 2.0f;

    glm::vec3 start() const { return start_; }
    glm::vec3 end() const { return end_; }
    glm::vec3 axis() const { return axis_; }
    glm::vec3 lateral() const { return lateral_; }
    glm::vec3 front() const { return front_; }
    float length() const { return length_; }
    glm::vec3 AxisPoint(float u) const { return start_ + (end_ - start_) * u; }
    // The middle of the ring at u (the axis point moved by the ring's centre shift).
    glm::vec3 RingCentre(float u) const;
    bool IsPole(float u) const;

    // Theta 0 points along the lateral axis, pi / 2 along the front axis. `offset` moves the
    // point out of the surface (clothes, hair); at a pole it moves along the axis.
    glm::vec3 Point(float u, float theta, float offset, bool withBump) const;

    // A rounded end: 1 away from the ends, falling like a quarter circle to 0 over `cap` of u.
    static float Rounding(float u, float startCap, float endCap);
    // Smooth interpolation through (position, value) keys, flat beyond the ends.
    static float Interpolate(const std::vector<std::pair<float, float>>& keys, float position);

private:
    glm::vec3 start_;
    glm::vec3 end_;
    glm::vec3 axis_;
    glm::vec3 lateral_;
    glm::vec3 front_;
    float length_;
};
