#include "game/menu/DragHandle.h"

#include "game/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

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
    FollowPointerX(*transform(), data.delta, minX, maxX);
}

void DragHandle::FollowPointerX(Transform& handle, glm::vec2 pointerMovement, float minX,
                                float maxX) {
    // UI world space is screen pixels; the handle's place is in its parent's units, which the
    // canvas scales with the window. Adding pixels to it would move it by the scale instead.
    glm::vec3 movement(pointerMovement, 0.0f);
    if (const Transform* parent = handle.parent()) {
        movement = glm::vec3(parent->worldToLocalMatrix() * glm::vec4(movement, 0.0f));
    }
    glm::vec3 p = handle.localPosition();
    p.x = std::clamp(p.x + movement.x, minX, maxX);
    handle.setLocalPosition(p);
}

void DragHandle::OnEndDrag(const PointerEventData&) {
    if (AudioManager* audio = AudioManager::Instance.get()) {
        audio->SaveSettings();
    }
}
