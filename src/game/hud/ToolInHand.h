// Draws only the tool the guard is using. Which devices are active is the rules' business (the
// scanner stays on in the zombie levels while the gun is up, and its beam still works); this
// decides what the hands show: with the gun up, the gun, unless the beam of an inspection device
// rests on the clothes of the person let in for inspection and the guard has not fired for
// `gunHoldAfterShot` seconds, when the inspection devices show instead. With the gun put away the
// inspection devices show as they are.
#pragma once

#include "game/combat/WeaponInventory.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/core/Component.h"

#include <vector>

class ToolInHand : public Behaviour {
    REFLECT_COMPONENT(ToolInHand)
public:
    // Its PlayerDevices are the inspection devices; the one on this object when not set.
    Ref<FirstPersonMovement> movement;
    // The gun's root; found in the scene (inactive included) when not set.
    Ref<WeaponInventory> weapons;
    float gunHoldAfterShot = 1.0f;

    void Start() override;
    // Late, so the beams have been cast and the shots fired this frame.
    void LateUpdate() override;

    // Whether the gun is what the hands show now.
    bool GunDrawn() const { return gunDrawn_; }

private:
    bool GunUp() const;
    // Only the person let in: the beam passes through walls to the queue outside.
    bool BeamOnThePersonInside() const;
    void Draw(bool gun);
    static void SetDrawn(const std::vector<Ref<Behaviour>>& parts, bool drawn);
    static void CollectParts(const GameObject& root, std::vector<Ref<Behaviour>>& into);

    bool gunDrawn_ = false;
    float lastShot_ = -1000.0f;
    // The renderers and particle systems that draw each side, found once.
    std::vector<Ref<Behaviour>> gunParts_;
    std::vector<Ref<Behaviour>> deviceParts_;
};
