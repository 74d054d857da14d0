/*
 * Hides one group of objects, shows the other and moves the model being taken up to where the one
 * put away stood. SwitchToGun and SwitchToThermometer are the two ways in; both do nothing unless
 * both models are set, and both end in TakeUp. Update looks for the weapon root by its tag until
 * it has one, and a switch made before then goes on without it.
 */
#include "game/level/ObjectSwitcher.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(ObjectSwitcher, Behaviour) {
    t.Field("gunObjects", &ObjectSwitcher::gunObjects);
    t.Field("thermometerObjects", &ObjectSwitcher::thermometerObjects);
    t.Field("gunModel", &ObjectSwitcher::gunModel);
    t.Field("thermometerModel", &ObjectSwitcher::thermometerModel);
    t.Field("weaponsObject", &ObjectSwitcher::weaponsObject);
    t.Field("gun", &ObjectSwitcher::gun);
    t.Method("SwitchToGun", &ObjectSwitcher::SwitchToGun);
    t.Method("SwitchToThermometer", &ObjectSwitcher::SwitchToThermometer);
}

void ObjectSwitcher::Awake() {
    instance = this;
    Debug::Log(gameObject()->name());
}

void ObjectSwitcher::Update() {
    // The weapon kit may bring its root up late; keep looking until there is one.
    if (!weaponsObject) {
        weaponsObject = GameObject::FindWithTag("Weapon");
    }
}

void ObjectSwitcher::SwitchToGun() {
    // TakeUp reads the transform of one model and writes the other's, so both must be set.
    if (!gunModel || !thermometerModel) {
        return;
    }
    if (weaponsObject) {
        weaponsObject->SetActive(true);
    }
    gun = true;
    TakeUp(gunModel, thermometerModel, gunObjects, thermometerObjects);
    Debug::Log("🔫 Switched to Gun");
}

void ObjectSwitcher::SwitchToThermometer() {
    if (!gunModel || !thermometerModel) {
        return;
    }
    gun = false;
    if (weaponsObject) {
        weaponsObject->SetActive(false);
    }
    TakeUp(thermometerModel, gunModel, thermometerObjects, gunObjects);
    Debug::Log("🌡️ Switched to Thermometer");
}

void ObjectSwitcher::TakeUp(const Ref<GameObject>& incoming, const Ref<GameObject>& outgoing,
                            const std::vector<Ref<GameObject>>& showGroup,
                            const std::vector<Ref<GameObject>>& hideGroup) {
    const glm::vec3 p = outgoing->transform()->position();
    const glm::quat r = outgoing->transform()->rotation();
    // Hiding comes first, so an object listed in both groups ends up shown.
    SetActiveGroup(hideGroup, false);
    SetActiveGroup(showGroup, true);
    Transform* moved = incoming->transform();
    // With the old model at (2, 1.4, 5) and the new one at height 0.9, the new one goes to (2,
    // 0.9, 5).
    moved->setPosition({p.x, moved->position().y, p.z});
    moved->setRotation(r);
}

void ObjectSwitcher::SetActiveGroup(const std::vector<Ref<GameObject>>& group, bool state) {
    for (const Ref<GameObject>& entry : group) {
        if (entry) {
            entry->SetActive(state);
        }
    }
}
