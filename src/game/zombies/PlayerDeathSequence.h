// The player's death: slow motion while the view sinks and tilts down, a fade, the saved next
// level and the level-complete panel. One a level, run by an object that lasts the whole level.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

// Lives on the level controller's object (scene data may put it there; otherwise it is added at
// the first death), so the zombie whose blow emptied the bar may die or be deactivated while the
// sequence runs without leaving the level in slow motion and unfinished.
class PlayerDeathSequence : public Behaviour {
    REFLECT_COMPONENT(PlayerDeathSequence)
public:
    static constexpr float kMoveSeconds = 2.0f; // of real time: the game runs at half speed
    static constexpr float kEndPitch = 70.0f;   // degrees down
    static constexpr float kSlowMotion = 0.5f;

    // The running level's sequence: on the level controller's object, or on the player's when
    // the level has no controller; added there when missing. nullptr without either.
    static PlayerDeathSequence* Find(Transform* player);

    // Starts the sequence for `player` unless one has already started in this level; the blows
    // that land on an empty bar after the first change nothing. True when this call started it.
    bool Begin(Transform* player);
    bool hasStarted() const { return started; }

private:
    Routine Run(Ref<Transform> player);
    // The pieces of the rig that would rewrite the view every frame: the look (rotation) and
    // the crouch (the camera's height); and the walk and the guns, which a dead guard has no
    // more use for.
    void HoldView(Transform* view, GameObject* player);

    bool started = false;
};
