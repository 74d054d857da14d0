// Flies a level's intro camera through a few points over the intro's seconds, always looking at
// the checkpoint, so that the opening shows the ground the guard is about to hold.
#pragma once

#include "platform/core/Component.h"

#include <glm/vec3.hpp>

#include <vector>

class IntroFlyover : public Behaviour {
    REFLECT_COMPONENT(IntroFlyover)
public:
    std::vector<glm::vec3> path; // world points, first to last; the camera stays put without
    glm::vec3 focus{0.0f, 1.2f, 1.5f};
    float duration = 6.0f; // the level's intro, game seconds

    void Start() override;
    void LateUpdate() override;

    // The point a share `t` (0 to 1) of the way along a smooth curve through every point of
    // `path`, easing in and out at the ends.
    static glm::vec3 PointAt(const std::vector<glm::vec3>& path, float t);

private:
    float elapsed_ = 0.0f;

    void Place(float t);
};
