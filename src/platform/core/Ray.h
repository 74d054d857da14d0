// A ray in world space: cameras make them, physics casts them.
#pragma once

#include <glm/glm.hpp>

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length when made by the runtime
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};
