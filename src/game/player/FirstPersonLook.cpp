/*
 * Start takes the saved sensitivity and loads the control preferences. Each Update then scales the
 * look axes, smooths them into frameVelocity, adds that to the total angles in velocity and sets
 * the rotations from those totals.
 */
#include "game/player/FirstPersonLook.h"

#include "game/player/ControlPreferences.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>
#include <string>

namespace {
const std::string kMouseX = "Mouse X";
const std::string kMouseY = "Mouse Y";
// Must not be 0: ControlPreferences::Load divides by what SavedSensitivity returns.
constexpr float kUnsetSensitivity = 0.2f;
constexpr float kPitchLimit = 90.0f;
} // namespace

REFLECT_BEGIN(FirstPersonLook, Behaviour) {
    t.Field("character", &FirstPersonLook::character);
    t.Field("sensitivity", &FirstPersonLook::sensitivity);
    t.Field("smoothing", &FirstPersonLook::smoothing);
    t.Field("velocity", &FirstPersonLook::velocity);
    t.Field("frameVelocity", &FirstPersonLook::frameVelocity);
}

float FirstPersonLook::SavedSensitivity() {
    // A stored 0 means the same as nothing stored: the menu never offers 0.
    const float saved = PlayerPrefs::GetFloat("CameraSensitivity", 0.0f);
    return saved == 0.0f ? kUnsetSensitivity : saved;
}

void FirstPersonLook::Start() {
    sensitivity = SavedSensitivity();
    // The player's own mouse, touch and pad sensitivities are factors on this one, fixed now
    // that it is known.
    ControlPreferences::Load();
}

void FirstPersonLook::Update() {
    const glm::vec2 delta(Input::GetAxis(kMouseX), Input::GetAxis(kMouseY));
    const glm::vec2 raw = delta * sensitivity;
    // At a smoothing of 1.5, t is about 0.67: from rest, a steady raw 3 turns 2 degrees in the
    // first frame and 2.67 in the second. A smoothing of 1 passes raw through unchanged.
    const float t = std::clamp(1.0f / smoothing, 0.0f, 1.0f);
    frameVelocity += (raw - frameVelocity) * t;
    velocity += frameVelocity;
    // The total itself is clamped, so pushing on past the limit stores up no angle to be undone
    // before the view turns back.
    velocity.y = std::clamp(velocity.y, -kPitchLimit, kPitchLimit);
    transform()->setLocalRotation(Rotation::AngleAxis(-velocity.y, glm::vec3(1.0f, 0.0f, 0.0f)));
    if (character) {
        character->setLocalRotation(Rotation::AngleAxis(velocity.x, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
}
