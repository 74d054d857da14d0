// A zombie's flinch when it is hurt: its chest snaps back and its head jerks for a quarter of a
// second, laid over whatever pose its animator gives. It only turns those two bones: the
// zombie's walk, its turn and its attacks go on exactly as they would without it.
#pragma once

#include "game/combat/ObjectHealth.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdint>

class ZombieFlinch : public Behaviour {
    REFLECT_COMPONENT(ZombieFlinch)
public:
    // Found by the names "Chest" and "Head" among the zombie's bones when not set.
    Ref<Transform> chest;
    Ref<Transform> head;
    float flinchTime = 0.25f; // seconds of scaled time: a pause holds it
    float chestAngle = 16.0f; // degrees back at the flinch's peak
    float headAngle = 22.0f;  // degrees the head snaps back at the peak
    float sideAngle = 6.0f;   // degrees of twist, to one side and then the other

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    // Starts a flinch (again) from its beginning.
    void Flinch();
    // 0 at rest, 1 at the flinch's peak.
    float weight() const { return weight_; }
    // How far into a flinch of flinchTime the weight peaks: quick to snap, slower to recover.
    static float WeightAt(float elapsed, float duration);

private:
    struct BoneOffset {
        glm::quat offset{1.0f, 0.0f, 0.0f, 0.0f}; // what this component laid over the pose
        glm::quat posed{1.0f, 0.0f, 0.0f, 0.0f};  // the bone's rotation as it was left
        bool applied = false;
    };
    static void Lay(Transform* bone, BoneOffset& state, glm::quat offset);
    void WatchHealth();

    Ref<ObjectHealth> health_;
    std::int32_t lastHealth_ = 0;
    bool watching_ = false;
    float elapsed_ = 0.0f;
    float weight_ = 0.0f;
    bool active_ = false;
    float side_ = 1.0f;
    BoneOffset chestState_;
    BoneOffset headState_;
};
