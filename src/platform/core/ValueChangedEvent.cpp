/*
 * Keeps listeners tagged with an owner pointer and calls them with a value from a copy of the
 * list, so removal by owner needs no handle.
 */
#include "platform/core/ValueChangedEvent.h"

#include "platform/core/Reflection.h"

#include <string>

void ValueChangedEvent::RemoveListeners(const void* owner) {
    std::erase_if(listeners_, [owner](const Entry& e) { return e.owner == owner; });
}

void ValueChangedEvent::Invoke(glm::vec2 value) const {
    const std::vector<Entry> listeners = listeners_; // a call may change the list
    for (const Entry& entry : listeners) {
        entry.call(value);
    }
}

const FieldType& ValueChangedEvent::ReflectedFieldType() {
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Opaque;
        t.typeName = "value event";
        // The cast is unchecked, so `field` must be the address of a ValueChangedEvent.
        t.describe = [](const void* field) {
            const auto* event = static_cast<const ValueChangedEvent*>(field);
            return std::to_string(event->listenerCount()) + " listeners";
        };
        return t;
    }();
    return type;
}
