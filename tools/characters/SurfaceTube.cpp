/*
 * Turns a tube's ring profile into points in space and works out which bones hold them. The
 * constructor fixes a frame of axis, lateral and front. Point then reads the ring at u, shapes it
 * around that frame and pushes it out by the offset. The profile has no default, so it must be set
 * before IsPole, RingCentre or Point is called. WeightKeys::At builds its result from
 * BoneWeights::One and Blend, while Rounding and Interpolate use only their arguments.
 */
#include "SurfaceTube.h"

#include <algorithm>
#include <cmath>

BoneWeights BoneWeights::One(int bone) {
    BoneWeights w;
    w.bones = {bone, 0, 0, 0};
    w.weights = {1.0f, 0.0f, 0.0f, 0.0f};
    return w;
}

BoneWeights BoneWeights::Blend(const BoneWeights& other, float amount) const {
    amount = std::clamp(amount, 0.0f, 1.0f);
    // Gather both sets, merge equal bones, keep the four strongest and renormalise.
    std::vector<std::pair<float, int>> all;
    // Zero weights are dropped here, because unused slots name bone 0 and would otherwise take a
    // place for it.
    auto add = [&](int bone, float w) {
        if (w <= 0.0f) {
            return;
        }
        for (auto& entry : all) {
            if (entry.second == bone) {
                entry.first += w;
                return;
            }
        }
        all.emplace_back(w, bone);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        add(bones[i], weights[i] * (1.0f - amount));
        add(other.bones[i], other.weights[i] * amount);
    }
    // Equal weights are ordered by bone index, so the same input always keeps the same four.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    all.resize(std::min<std::size_t>(all.size(), 4));
    float total = 0.0f;
    for (const auto& entry : all) {
        total += entry.first;
    }
    BoneWeights out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        out.bones[i] = all[i].second;
        out.weights[i] = all[i].first / total;
    }
    return out;
}

// Needs at least one key. Two keys at the same position make a hard switch: exactly there the
// earlier bone holds, just above it the later one.
BoneWeights WeightKeys::At(float position) const {
    if (position <= keys.front().first) {
        return BoneWeights::One(keys.front().second);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (position <= keys[i].first) {
            const float span = keys[i].first - keys[i - 1].first;
            float t = span > 0.0f ? (position - keys[i - 1].first) / span : 1.0f;
            // Eases in and out: a quarter of the way along, t = 0.25 becomes 0.156.
            t = t * t * (3.0f - 2.0f * t);
            return BoneWeights::One(keys[i - 1].second).Blend(BoneWeights::One(keys[i].second), t);
        }
    }
    return BoneWeights::One(keys.back().second);
}

// Start and end must differ and the hint must not be parallel to the axis, or a zero vector gets
// normalised. The hint need not be square to the axis: front_ is the hint with its part along the
// axis removed.
SurfaceTube::SurfaceTube(glm::vec3 start, glm::vec3 end, glm::vec3 frontHint)
    : start_(start), end_(end), length_(glm::length(end - start)) {
    axis_ = (end - start) / length_;
    lateral_ = glm::normalize(glm::cross(frontHint, axis_));
    front_ = glm::cross(axis_, lateral_);
    weights = [](float, glm::vec3) { return BoneWeights::One(0); };
}

bool SurfaceTube::IsPole(float u) const {
    const TubeRing ring = profile(u);
    return ring.ra <= 1e-6f && ring.rb <= 1e-6f;
}

glm::vec3 SurfaceTube::RingCentre(float u) const {
    const TubeRing ring = profile(u);
    return AxisPoint(u) + lateral_ * ring.ca + front_ * ring.cb;
}

glm::vec3 SurfaceTube::Point(float u, float theta, float offset, bool withBump) const {
    const TubeRing ring = profile(u);
    const glm::vec3 centre = AxisPoint(u) + lateral_ * ring.ca + front_ * ring.cb;
    // Every theta meets in one point here, so there is no sideways direction to offset along; the
    // nearer end decides which way is out.
    if (ring.ra <= 1e-6f && ring.rb <= 1e-6f) {
        return centre + axis_ * (u < 0.5f ? -offset : offset);
    }
    const float e = 2.0f / exponent;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // The power is taken of the absolute value and the sign put back, since a negative base would
    // give NaN. With exponent 4 at 45 degrees, 0.707 becomes 0.841, which pushes the corner
    // outward.
    const float x = std::copysign(std::pow(std::abs(c), e), c);
    const float y = std::copysign(std::pow(std::abs(s), e), s);
    const float raised = withBump && bump ? bump(u, theta) : 0.0f;
    const glm::vec3 onSkin =
        centre + lateral_ * ((ring.ra + raised) * x) + front_ * ((ring.rb + raised) * y);
    if (offset == 0.0f) {
        return onSkin;
    }
    // Out along the surface's normal in the plane through the axis: where the tube narrows
    // toward a pole the normal turns toward the axis, so a cap stays round instead of peaking.
    const auto radius = [&](float at) {
        const TubeRing r = profile(std::clamp(at, 0.0f, 1.0f));
        return glm::length(glm::vec2(r.ra * x, r.rb * y));
    };
    const float du = 0.002f;
    // At the ends the step becomes one-sided, so the slope is divided by the real distance hi -
    // lo. Only the half-widths count; the bump and the centre shift do not tilt the normal.
    const float lo = std::max(u - du, 0.0f);
    const float hi = std::min(u + du, 1.0f);
    const float slope = (radius(hi) - radius(lo)) / ((hi - lo) * length_);
    // The cross-section's own normal: the gradient of |X / ra|^p + |Y / rb|^p.
    const float p = exponent;
    const float nx = std::copysign(std::pow(std::abs(x), p - 1.0f), x) / std::max(ring.ra, 1e-6f);
    const float ny = std::copysign(std::pow(std::abs(y), p - 1.0f), y) / std::max(ring.rb, 1e-6f);
    const glm::vec3 out = glm::normalize(lateral_ * nx + front_ * ny);
    const glm::vec3 normal = glm::normalize(out - axis_ * slope);
    return onSkin + normal * offset;
}

float SurfaceTube::Rounding(float u, float startCap, float endCap) {
    float x = 0.0f;
    if (startCap > 0.0f && u < startCap) {
        x = (startCap - u) / startCap;
    } else if (endCap > 0.0f && u > 1.0f - endCap) {
        x = (u - (1.0f - endCap)) / endCap;
    }
    // Keeps the root real when u lies outside 0 .. 1. With a cap of 0.2 and u = 0.1, x is 0.5 and
    // the result 0.866.
    x = std::clamp(x, 0.0f, 1.0f);
    return std::sqrt(1.0f - x * x);
}

float SurfaceTube::Interpolate(const std::vector<std::pair<float, float>>& keys, float position) {
    if (position <= keys.front().first) {
        return keys.front().second;
    }
    if (position >= keys.back().first) {
        return keys.back().second;
    }
    std::size_t i = 1;
    // Stops in time because position is below the last key. The key before i is strictly below
    // position, so the division for t is never by zero.
    while (keys[i].first < position) {
        ++i;
    }
    // Catmull-Rom through the neighbours, so the surface has no creases at the keys.
    const auto at = [&](std::ptrdiff_t k) {
        // Past either end the outermost key stands in for the missing neighbour.
        k = std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(keys.size()) - 1);
        return keys[static_cast<std::size_t>(k)].second;
    };
    const auto k = static_cast<std::ptrdiff_t>(i);
    const float t = (position - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
    const float p0 = at(k - 2);
    const float p1 = at(k - 1);
    const float p2 = at(k);
    const float p3 = at(k + 1);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The curve can leave the range of its two keys: halfway between two keys of 0 that follow a
    // key of 1 it gives -0.0625.
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
