#include "game/zombies/ZombieFlinch.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The share of the flinch spent snapping to its peak; the rest eases back to the pose.
constexpr float kSnapShare = 0.2f;
const glm::vec3 kPitch{1.0f, 0.0f, 0.0f};
const glm::vec3 kTwist{0.0f, 1.0f, 0.0f};

Transform* FindBone(Transform& root, const char* name) {
    for (Transform* child : root.children()) {
        if (child->gameObject()->name() == name) {
            return child;
        }
        if (Transform* deeper = FindBone(*child, name)) {
            return deeper;
        }
    }
    return nullptr;
}

bool SameRotation(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}
} // namespace

REFLECT_BEGIN(ZombieFlinch, Behaviour) {
    t.Field("chest", &ZombieFlinch::chest);
    t.Field("head", &ZombieFlinch::head);
    t.Field("flinchTime", &ZombieFlinch::flinchTime);
    t.Field("chestAngle", &ZombieFlinch::chestAngle);
    t.Field("headAngle", &ZombieFlinch::headAngle);
    t.Field("sideAngle", &ZombieFlinch::sideAngle);
    t.Field("weight", &ZombieFlinch::weight_);
    t.Method("Flinch", &ZombieFlinch::Flinch);
}

void ZombieFlinch::Start() {
    health_ = GetComponent<ObjectHealth>();
    if (!chest) {
        chest = FindBone(*transform(), "Chest");
    }
    if (!head) {
        head = FindBone(*transform(), "Head");
    }
}

float ZombieFlinch::WeightAt(float elapsed, float duration) {
    if (duration <= 0.0f || elapsed < 0.0f || elapsed >= duration) {
        return 0.0f;
    }
    const float snap = duration * kSnapShare;
    if (elapsed < snap) {
        return std::sin(0.5f * std::numbers::pi_v<float> * elapsed / snap);
    }
    const float back = (elapsed - snap) / (duration - snap);
    return 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * back));
}

void ZombieFlinch::Flinch() {
    active_ = true;
    elapsed_ = 0.0f;
    side_ = -side_;
}

// The health is read, never written: any hit that lowers it makes the zombie flinch.
void ZombieFlinch::WatchHealth() {
    const ObjectHealth* own = health_.get();
    if (own == nullptr) {
        return;
    }
    if (watching_ && own->currentHealth < lastHealth_) {
        Flinch();
    }
    lastHealth_ = own->currentHealth;
    watching_ = true;
}

// Late: the animator has posed the bones for this frame; the flinch goes on top.
void ZombieFlinch::LateUpdate() {
    WatchHealth();
    if (active_) {
        elapsed_ += Time::deltaTime();
        weight_ = WeightAt(elapsed_, flinchTime);
        active_ = elapsed_ < flinchTime;
    } else {
        weight_ = 0.0f;
    }
    const glm::quat twist = Rotation::AngleAxis(side_ * sideAngle * weight_, kTwist);
    Lay(chest.get(), chestState_, twist * Rotation::AngleAxis(-chestAngle * weight_, kPitch));
    Lay(head.get(), headState_, Rotation::AngleAxis(-headAngle * weight_, kPitch));
}

void ZombieFlinch::OnDisable() {
    active_ = false;
    weight_ = 0.0f;
    Lay(chest.get(), chestState_, glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
    Lay(head.get(), headState_, glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
}

void ZombieFlinch::Lay(Transform* bone, BoneOffset& state, glm::quat offset) {
    if (bone == nullptr) {
        return;
    }
    const bool rest = SameRotation(offset, glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
    if (!state.applied && rest) {
        return; // nothing laid on, nothing to lay: leave the bone untouched
    }
    glm::quat pose = bone->localRotation();
    // The animator poses the bone afresh each frame it runs; where it did not (paused, or no
    // clip moved it), last frame's offset is still on and comes off first, so none pile up.
    if (state.applied && SameRotation(pose, state.posed)) {
        pose = pose * glm::inverse(state.offset);
    }
    state.applied = !rest;
    state.offset = offset;
    bone->setLocalRotation(rest ? pose : pose * offset);
    state.posed = bone->localRotation();
}
