// An event that carries a value (a scroll view's normalised position) to listeners added in code.
#pragma once

#include "platform/core/ReflectionFwd.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

class ValueChangedEvent {
public:
    using Listener = std::function<void(glm::vec2)>;

    // `owner` identifies the listener for RemoveListeners (usually the component adding it).
    void AddListener(const void* owner, Listener listener) {
        listeners_.push_back({owner, std::move(listener)});
    }
    void RemoveListeners(const void* owner);
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Calls the listeners in the order they were added; a listener may add or remove
    // listeners of this event, which takes effect from the next call.
    void Invoke(glm::vec2 value) const;

    // In the dump as its listener count; scene data cannot bind it.
    static const FieldType& ReflectedFieldType();

private:
    struct Entry {
        const void* owner;
        Listener call;
    };
    std::vector<Entry> listeners_;
};
