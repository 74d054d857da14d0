/*
 * Start looks up the AudioSource on its own object, replacing whatever the field held, and plays
 * it; without one PlayBackgroundMusic does nothing.
 */
#include "game/audio/BackgroundMusic.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(BackgroundMusic, Behaviour) {
    t.Field("audioSource", &BackgroundMusic::audioSource);
    t.Method("PlayBackgroundMusic", &BackgroundMusic::PlayBackgroundMusic);
}

void BackgroundMusic::Start() {
    audioSource = GetComponent<AudioSource>();
    PlayBackgroundMusic();
}

void BackgroundMusic::PlayBackgroundMusic() {
    if (audioSource) {
        audioSource->Play();
    }
}
