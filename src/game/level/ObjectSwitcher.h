// Swaps the guard's hand-held tool between the gun and the thermometer.
#pragma once

#include "platform/core/Component.h"

#include <vector>

class ObjectSwitcher : public Behaviour {
    REFLECT_COMPONENT(ObjectSwitcher)
public:
    // The scene's switcher; empty once its scene is gone.
    static inline Ref<ObjectSwitcher> instance;

    std::vector<Ref<GameObject>> gunObjects;
    std::vector<Ref<GameObject>> thermometerObjects;
    Ref<GameObject> gunModel;
    Ref<GameObject> thermometerModel;
    Ref<GameObject> weaponsObject; // the weapon root; found by its tag "Weapon" when empty
    bool gun = false;

    void Awake() override;
    void Update() override;

    void SwitchToGun();
    void SwitchToThermometer();

private:
    static void SetActiveGroup(const std::vector<Ref<GameObject>>& group, bool state);
    // Puts `incoming` where `outgoing` was in x and z, at its own height, facing the same way.
    // The pose is read before either group is switched.
    void TakeUp(const Ref<GameObject>& incoming, const Ref<GameObject>& outgoing,
                const std::vector<Ref<GameObject>>& showGroup,
                const std::vector<Ref<GameObject>>& hideGroup);
};
