/*
 * Moves its transform along a smooth curve through the path points while turning it towards focus.
 * Start resets the clock, and LateUpdate adds the frame's time and gives Place the share of
 * duration that has passed. PointAt clamps that share, so the flight rests on the last point
 * afterwards.
 */
#include "game/level/IntroFlyover.h"

#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

REFLECT_BEGIN(IntroFlyover, Behaviour) {
    t.Field("path", &IntroFlyover::path);
    t.Field("focus", &IntroFlyover::focus);
    t.Field("duration", &IntroFlyover::duration);
}

namespace {

// Catmull-Rom between b and c, with a and d the points around them.
glm::vec3 CatmullRom(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * (2.0f * b + (c - a) * u + (2.0f * a - 5.0f * b + 4.0f * c - d) * u2 +
                   (3.0f * b - a - 3.0f * c + d) * u3);
}

float SmoothStep(float t) {
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

glm::vec3 IntroFlyover::PointAt(const std::vector<glm::vec3>& path, float t) {
    if (path.empty()) {
        return glm::vec3(0.0f);
    }
    if (path.size() == 1) {
        return path.front();
    }
    // Eased time becomes a distance in segments: with 5 points, t = 0.25 eases to 0.15625, and
    // times 4 that is 0.625, so i is 0 and u is 0.625.
    const float along = SmoothStep(std::clamp(t, 0.0f, 1.0f)) * static_cast<float>(path.size() - 1);
    const std::size_t last = path.size() - 1;
    // At t = 1 the distance equals last, which has no next point. Holding i at last - 1 gives u =
    // 1, the end of the final segment.
    const std::size_t i = std::min(static_cast<std::size_t>(along), last - 1);
    const float u = along - static_cast<float>(i);
    const glm::vec3& b = path[i];
    const glm::vec3& c = path[i + 1];
    // The ends repeat themselves, so the curve starts and stops on the first and last point.
    const glm::vec3& a = i > 0 ? path[i - 1] : b;
    const glm::vec3& d = i + 2 <= last ? path[i + 2] : c;
    return CatmullRom(a, b, c, d, u);
}

void IntroFlyover::Start() {
    elapsed_ = 0.0f;
    Place(0.0f);
}

void IntroFlyover::LateUpdate() {
    elapsed_ += Time::deltaTime();
    // A duration of zero or less goes straight to the end instead of dividing by it.
    Place(duration > 0.0f ? elapsed_ / duration : 1.0f);
}

void IntroFlyover::Place(float t) {
    if (path.empty()) {
        return;
    }
    const glm::vec3 at = PointAt(path, t);
    transform()->setPosition(at);
    // When the position all but meets focus there is no direction to look in, so the previous
    // rotation is kept.
    if (glm::vec3 view = focus - at; glm::dot(view, view) > 1e-6f) {
        transform()->setRotation(Rotation::LookRotation(view));
    }
}
