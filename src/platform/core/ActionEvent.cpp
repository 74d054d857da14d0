/*
 * Removes listeners by owner or by owner and method, and runs an event's calls from copies of its
 * two lists.
 */
#include "platform/core/ActionEvent.h"

#include "platform/core/Component.h"
#include "platform/core/MethodBinder.h"

void ActionEvent::RemoveListeners(const void* owner) {
    std::erase_if(listeners_, [owner](const Listener& l) { return l.owner == owner; });
}

// Drops every match, so a method added twice is gone after one removal.
void ActionEvent::RemoveByKey(const void* owner, const Key& key) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.owner == owner && l.key == key; });
}

void ActionEvent::Invoke() const {
    // Copies: a call may add or remove listeners of this very event.
    const std::vector<BoundCall> bound = bound_;
    for (const BoundCall& call : bound) {
        if (Component* target = call.target.get()) {
            MethodBinder::Invoke(*call.method, *target, call.argument);
        }
    }
    // Copied after the bound calls, so listeners they add still run now; those added by a listener
    // wait for the next Invoke.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) {
        listener.call();
    }
}

const FieldType& ActionEvent::ReflectedFieldType() {
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Event;
        t.typeName = "event";
        return t;
    }();
    return type;
}
