/*
 * Keeps the override functions in the order they were added, which lets the last one win, and
 * gives reflection a short text with their number.
 */
#include "game/player/SpeedOverrideList.h"

#include "platform/core/Reflection.h"

#include <string>
#include <utility>

void SpeedOverrideList::Add(const void* owner, std::function<float()> speed) {
    entries_.push_back({owner, std::move(speed)});
}

void SpeedOverrideList::Remove(const void* owner) {
    // Erasing keeps the order of the remaining entries, so the latest of those takes over.
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

const FieldType& SpeedOverrideList::ReflectedFieldType() {
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Opaque;
        t.typeName = "speed overrides";
        t.describe = [](const void* field) {
            return std::to_string(static_cast<const SpeedOverrideList*>(field)->size()) +
                   " overrides";
        };
        return t;
    }();
    return type;
}
