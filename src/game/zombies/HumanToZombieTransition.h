// Turns a human figure into a zombie on the spot: the human is hidden and the zombie takes its
// pose and grows from nothing to full size. Started by the key Z or by a binding in scene data.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

class HumanToZombieSmooth : public Behaviour {
    REFLECT_COMPONENT(HumanToZombieSmooth)
public:
    Ref<GameObject> humanObject;
    Ref<GameObject> zombieObject;
    // Each frame closes this share, times the frame's duration, of what is left to grow.
    float appearSpeed = 2.0f;
    bool isTransforming = false;
    glm::vec3 zombieTargetScale{0.0f}; // full size; set at every start

    void Start() override;
    void Update() override;

    // Starts the growth from size 0 at the human's pose; again from 0 when it is under way or
    // done. A missing object only skips what needs it.
    void StartTransformation();
};
