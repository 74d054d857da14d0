/*
 * Filters trigger enters by enabled state, earlier firing and tag, then invokes the bound action.
 */
#include "platform/physics/TriggerEvent.h"

#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"

REFLECT_BEGIN(TriggerEvent, Behaviour) {
    t.Field("onTriggerEnter", &TriggerEvent::onTriggerEnter);
    t.Field("tagFilter", &TriggerEvent::tagFilter);
    t.Field("fireOnce", &TriggerEvent::fireOnce);
    t.Field("fired", &TriggerEvent::fired);
}

void TriggerEvent::OnTriggerEnter(Collider* other) {
    if (!enabled() || other == nullptr || (fireOnce && fired)) {
        return;
    }
    if (!tagFilter.empty() && !other->CompareTag(tagFilter)) {
        return;
    }
    // Set before the call, so with `fireOnce` an enter raised by the action itself is ignored.
    fired = true;
    onTriggerEnter.Invoke();
}
