#include "game/menu/DragHandle.h"

#include "game/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

#include <algorithm>

REFLECT_BEGIN(DragHandle, Behaviour) {
    t.Field("handleType", &DragHandle::handleType);
    t.Field("rect", &DragHandle::rect);
}

void DragHandle::Start() {
    rect = GetComponent<RectTransform>();
}

void DragHandle::OnDrag(const PointerEventData& data) {
    AudioManager* audio = AudioManager::Instance.get();
    if (audio == nullptr) {
        return;
    }
    const bool music = handleType == HandleType::Music;
    const float minX = music ? audio->musicMinX : audio->soundMinX;
    const float maxX = music ? audio->musicMaxX : audio->soundMaxX;
    glm::vec3 p = transform()->localPosition();
    p.x = std::clamp(p.x + data.delta.x, minX, maxX);
    transform()->setLocalPosition(p);
}

void DragHandle::OnEndDrag(const PointerEventData&) {
    if (AudioManager* audio = AudioManager::Instance.get()) {
        audio->SaveSettings();
    }
}
