// Calls what scene data binds when something enters this object's trigger: a volume that starts
// an event (a transformation, a door, a line of dialogue) without a script of its own.
#pragma once

#include "platform/core/ActionEvent.h"
#include "platform/core/Component.h"

#include <string>

// Sits beside a trigger collider (or on the object of the rigid body that carries one). The
// runtime reports contacts to every component, switched off or not; this one stays silent while
// it is switched off, so scene data and scripts can arm and disarm it.
class TriggerEvent : public Behaviour {
    REFLECT_COMPONENT(TriggerEvent)
public:
    ActionEvent onTriggerEnter;
    // Only an object with this tag sets the event off; empty lets anything through.
    std::string tagFilter;
    // Once it has fired it stays silent for the rest of the scene.
    bool fireOnce = false;

    void OnTriggerEnter(Collider* other) override;

    bool hasFired() const { return fired; }

private:
    bool fired = false;
};
