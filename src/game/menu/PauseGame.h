// The desktop pause on the P key: freezes the game, pauses the music and says so on screen.
#pragma once

#include "game/audio/BackgroundMusic.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <glm/glm.hpp>

class PauseGame : public Behaviour {
    REFLECT_COMPONENT(PauseGame)
public:
    void Start() override;
    void Update() override;
    void OnGUI() override;

    // Where the "Game paused" label goes on a screen of this size: (left, top, width, height).
    static glm::vec4 LabelRect(int screenWidth, int screenHeight);

private:
    Ref<BackgroundMusic> backgroundMusicScript;
    Ref<AudioSource> backgroundMusicAudioSource;
    bool isPaused = false;
};
