/*
 * Turns the pause on and off with each press of the Pause action. Update flips isPaused and sets
 * the time scale and the music to match, and OnGUI reads the same flag to draw the label.
 */
#include "game/menu/PauseGame.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/GUI.h"

REFLECT_BEGIN(PauseGame, Behaviour) {
    t.Field("backgroundMusicScript", &PauseGame::backgroundMusicScript);
    t.Field("backgroundMusicAudioSource", &PauseGame::backgroundMusicAudioSource);
    t.Field("isPaused", &PauseGame::isPaused);
}

void PauseGame::Start() {
    // Both references may stay empty: a scene without background music still pauses, just without
    // the music calls.
    backgroundMusicScript = SceneManager::GetActiveScene().FindObjectOfType<BackgroundMusic>();
    if (backgroundMusicScript) {
        backgroundMusicAudioSource = backgroundMusicScript->GetComponent<AudioSource>();
    }
}

void PauseGame::Update() {
    // Resuming is handled here as well, so this Update has to go on running while the time scale
    // is 0.
    if (!Input::GetActionDown(Action::Pause)) {
        return;
    }
    const bool wasPaused = isPaused;
    isPaused = !isPaused;
    if (wasPaused) {
        Time::setTimeScale(1.0f);
        if (backgroundMusicAudioSource) {
            backgroundMusicAudioSource->UnPause();
        }
    } else {
        Time::setTimeScale(0.0f);
        if (backgroundMusicAudioSource) {
            backgroundMusicAudioSource->Pause();
        }
    }
}

glm::vec4 PauseGame::LabelRect(int screenWidth, int screenHeight) {
    // Integer halves: the fraction of an odd size is dropped.
    return {static_cast<float>(screenWidth / 2 - 150), static_cast<float>(screenHeight / 2 - 50),
            300.0f, 100.0f};
}

void PauseGame::OnGUI() {
    if (!isPaused) {
        return;
    }
    GUIStyle style;
    style.fontSize = 40;
    style.alignment = TextAnchor::MiddleCenter;
    GUI::Label(LabelRect(Screen::width(), Screen::height()), "Game paused", style);
}
