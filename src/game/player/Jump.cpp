#include "game/player/Jump.h"

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

#include <string>

namespace {
const std::string kJumpButton = "Jump";
constexpr float kForcePerStrength = 100.0f;
} // namespace

REFLECT_BEGIN(Jump, Behaviour) {
    t.Field("rigidbody", &Jump::rigidbody);
    t.Field("jumpStrength", &Jump::jumpStrength);
    t.Field("Jumped", &Jump::Jumped);
    t.Field("groundCheck", &Jump::groundCheck);
}

void Jump::Awake() {
    rigidbody = GetComponent<Rigidbody>();
}

void Jump::LateUpdate() {
    if (!Input::GetButtonDown(kJumpButton)) {
        return;
    }
    if (groundCheck && !groundCheck->isGrounded) {
        return;
    }
    if (rigidbody) {
        // A force over the next physics step, not an impulse: the body's mass and the step
        // length set how fast the guard leaves the ground.
        rigidbody->AddForce(glm::vec3(0.0f, 1.0f, 0.0f) * kForcePerStrength * jumpStrength,
                            ForceMode::Force);
    }
    Jumped.Invoke();
}
