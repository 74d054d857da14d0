#include "game/menu/SensitivityHandle.h"

#include "game/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>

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
    glm::vec3 p = transform()->localPosition();
    p.x = std::clamp(p.x + data.delta.x, menu->minX, menu->maxX);
    transform()->setLocalPosition(p);
}

void SensitivityHandle::OnEndDrag(const PointerEventData&) {
    if (!menu) {
        return;
    }
    // The handle's continuous value, not rounded to tenths.
    PlayerPrefs::SetFloat("CameraSensitivity", menu->currentSensitivity);
    PlayerPrefs::Save();
    if (AudioManager* audio = AudioManager::Instance.get()) {
        audio->onButtonClickSound();
    }
}
