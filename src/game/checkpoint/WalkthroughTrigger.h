// The walkthrough arch: shows its object and beeps while a person passes, and hides the object
// again 3 s after the person has left.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class WalkthroughTrigger : public Behaviour {
    REFLECT_COMPONENT(WalkthroughTrigger)
public:
    Ref<GameObject> targetObject; // shown while a person passes
    Ref<AudioSource> walkThroughAudio;

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    Routine DisableAfterDelay(float delay);
};
