/*
 * Moves the slider's handle between the bounds the main menu holds. The menu's Update turns the
 * handle's place into currentSensitivity, and the end of a drag stores that number. A scene
 * without a MainMenuManager leaves the handle still and saves nothing.
 */
#include "game/menu/SensitivityHandle.h"

#include "game/audio/AudioManager.h"
#include "game/menu/DragHandle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

REFLECT_BEGIN(SensitivityHandle, Behaviour) {
    t.Field("rect", &SensitivityHandle::rect);
    t.Field("menu", &SensitivityHandle::menu);
}

void SensitivityHandle::Start() {
    rect = GetComponent<RectTransform>();
    menu = SceneManager::GetActiveScene().FindObjectOfType<MainMenuManager>();
}

void SensitivityHandle::OnDrag(const PointerEventData& data) {
    if (!menu) {
        return;
    }
    DragHandle::FollowPointerX(*transform(), data.delta, menu->minX, menu->maxX);
}

void SensitivityHandle::OnEndDrag(const PointerEventData&) {
    if (!menu) {
        return;
    }
    // The handle's continuous value, not rounded to tenths.
    PlayerPrefs::SetFloat("CameraSensitivity", menu->currentSensitivity);
    PlayerPrefs::Save();
    // The click sound comes last and is optional: the value is already saved when there is no
    // audio manager.
    if (AudioManager* audio = AudioManager::Instance.get()) {
        audio->onButtonClickSound();
    }
}
