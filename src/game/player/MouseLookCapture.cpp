/*
 * Decides once a frame whether the view should own the mouse and passes the answer to the input
 * layer. Start gathers the prompts that LookIsLive later tests; LateUpdate sends the request and
 * then reads back whether the mouse is held.
 */
#include "game/player/MouseLookCapture.h"

#include "game/player/FirstPersonMovement.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/UiEventSystem.h"

REFLECT_BEGIN(MouseLookCapture, Behaviour) {
    t.Field("look", &MouseLookCapture::look);
    t.Field("holdsMouse", &MouseLookCapture::holdsMouse);
    t.Field("mouseHeld", &MouseLookCapture::mouseHeld);
}

void MouseLookCapture::Awake() {
    if (!look) {
        look = GetComponent<FirstPersonLook>();
    }
}

void MouseLookCapture::Start() {
    // Prompts hidden at this moment matter too, since LookIsLive tests the state of each one
    // later.
    for (PressPrompt* prompt :
         SceneManager::GetActiveScene().FindObjectsOfType<PressPrompt>(true)) {
        prompts_.emplace_back(prompt);
    }
}

bool MouseLookCapture::LookIsLive() const {
    if (!look || !look->isActiveAndEnabled() || Time::timeScale() <= 0.0f) {
        return false;
    }
    // Without a movement component both of its checks are skipped, and the look may still be live.
    if (const FirstPersonMovement* movement = FirstPersonMovement::instance.get()) {
        if (!movement->isActiveAndEnabled()) {
            return false;
        }
        if (movement->touchTrackPad && !movement->touchTrackPad->enabled()) {
            return false;
        }
    }
    for (const Ref<PressPrompt>& prompt : prompts_) {
        if (prompt && prompt->isActiveAndEnabled()) {
            return false;
        }
    }
    // The raycast comes last, so it is skipped whenever an earlier test has already failed.
    const glm::vec2 centre(static_cast<float>(Screen::width()) * 0.5f,
                           static_cast<float>(Screen::height()) * 0.5f);
    const GameObject* over = UiEventSystem::Raycast(centre);
    return over == nullptr || IsTouchControl(over);
}

void MouseLookCapture::LateUpdate() {
    holdsMouse = LookIsLive();
    Input::RequestMouseCapture(holdsMouse);
    mouseHeld = Input::mouseHeld();
}

void MouseLookCapture::OnDisable() {
    // LateUpdate stops running while the component is disabled, so the request is withdrawn here.
    holdsMouse = false;
    Input::RequestMouseCapture(false);
    mouseHeld = false;
}
