// Starts the scene's music from the audio source on its own object.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class BackgroundMusic : public Behaviour {
    REFLECT_COMPONENT(BackgroundMusic)
public:
    void Start() override;
    void PlayBackgroundMusic();
    AudioSource* source() const { return audioSource.get(); }

private:
    Ref<AudioSource> audioSource;
};
