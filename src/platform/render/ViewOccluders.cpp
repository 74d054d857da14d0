/*
 * Tests whether one box alone hides a region from the eye. Begin sets the eye and empties the
 * list, Add stores a box with its inverse matrix and the eye in box space, and HideSweptSphere
 * puts corner points through Hides. Begin has to come before Add, since a box keeps the eye that
 * was set when it was added.
 */
#include "platform/render/ViewOccluders.h"

#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

bool OnCorner(glm::vec3 v, glm::vec3 low, glm::vec3 high) {
    constexpr float kNear = 1e-5f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(v[axis] - low[axis]) > kNear && std::abs(v[axis] - high[axis]) > kNear) {
            return false;
        }
    }
    return true;
}

} // namespace

ViewOccluders::ViewOccluders() {
    boxes_.reserve(kMaxBoxes);
}

bool ViewOccluders::IsSolidBox(const Mesh& mesh) {
    const glm::vec3 low = mesh.boundsMin();
    const glm::vec3 high = mesh.boundsMax();
    if (mesh.indices.size() != 36 || !(high.x > low.x && high.y > low.y && high.z > low.z)) {
        return false;
    }
    return std::all_of(mesh.vertices.begin(), mesh.vertices.end(),
                       [&](glm::vec3 v) { return OnCorner(v, low, high); });
}

void ViewOccluders::Begin(glm::vec3 eye) {
    eye_ = eye;
    boxes_.clear();
}

void ViewOccluders::Add(const glm::mat4& model, glm::vec3 low, glm::vec3 high) {
    if (boxes_.size() >= static_cast<std::size_t>(kMaxBoxes)) {
        return;
    }
    std::array<float, 3> sides{};
    for (int axis = 0; axis < 3; ++axis) {
        sides[static_cast<std::size_t>(axis)] =
            glm::length(glm::vec3(model[axis])) * (high[axis] - low[axis]);
    }
    std::sort(sides.begin(), sides.end());
    // Once sorted, sides[1] is the middle length: a 4 x 3 x 0.2 wall gives 3 and stays, a 0.3 x
    // 0.3 x 5 pole gives 0.3 and is dropped. The determinant is tested before the inverse is
    // taken, as a flattened matrix has none.
    if (sides[1] < kLeastSide || std::abs(glm::determinant(glm::mat3(model))) < 1e-9f) {
        return;
    }
    Box box{glm::inverse(model), low, high, glm::vec3(0.0f)};
    box.eye = glm::vec3(box.toLocal * glm::vec4(eye_, 1.0f));
    const bool eyeInside = glm::all(glm::greaterThanEqual(box.eye, low)) &&
                           glm::all(glm::lessThanEqual(box.eye, high));
    if (!eyeInside) {
        boxes_.push_back(box);
    }
}

bool ViewOccluders::Hides(const Box& box, glm::vec3 point) {
    const glm::vec3 to = glm::vec3(box.toLocal * glm::vec4(point, 1.0f)) - box.eye;
    // Fractions of the way from eye to point. With bounds -1 to 1 and the eye at -5, a point at 5
    // gives 0.4 to 0.6 and is hidden; a point at -3 gives 2 to 3, past the end at 1, so it lies in
    // front.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float from = box.eye[axis];
        // A line parallel to this pair of faces cannot be divided by its step; it has to start
        // between them.
        if (std::abs(to[axis]) < 1e-12f) {
            if (from < box.low[axis] || from > box.high[axis]) {
                return false;
            }
            continue;
        }
        float a = (box.low[axis] - from) / to[axis];
        float b = (box.high[axis] - from) / to[axis];
        if (a > b) {
            std::swap(a, b);
        }
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

bool ViewOccluders::HideSweptSphere(glm::vec3 from, glm::vec3 to, float radius, float floor) const {
    // What one box hides from the eye is convex (the part of the cone from the eye through the
    // box that lies past the box's near faces), so it holds the swept sphere when it holds the
    // corners of the cubes round the two end spheres, each cut off at the floor.
    for (const Box& box : boxes_) {
        bool all = true;
        // The low three bits pick the signs, and 8 upwards means the other end: corner 5 is +x,
        // -y, +z round `from`, 13 the same round `to`.
        for (int corner = 0; corner < 16 && all; ++corner) {
            const glm::vec3 centre = corner < 8 ? from : to;
            const glm::vec3 offset((corner & 1) != 0 ? radius : -radius,
                                   (corner & 2) != 0 ? radius : -radius,
                                   (corner & 4) != 0 ? radius : -radius);
            glm::vec3 point = centre + offset;
            point.y = std::max(point.y, floor);
            all = Hides(box, point);
        }
        if (all) {
            return true;
        }
    }
    return false;
}
