// The trigger at the inspection stop point: shows the current level's inspection controls while
// a person stands there, resets the bars when it leaves, and turns its light green or red.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"

class StopPoint : public Behaviour {
    REFLECT_COMPONENT(StopPoint)
public:
    Ref<::ParticleSystem> ParticleSystem; // the light: green while someone is inside, else red

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    void SetLight(glm::vec4 colour);
};
