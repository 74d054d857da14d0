// The frame's UI pointer events, delivered to their handlers in the frame's pointer step.
#pragma once

#include "platform/core/PointerEvents.h"
#include "platform/core/RuntimeService.h"

#include <vector>

class Runtime;

class PointerEventQueue : public RuntimeService {
public:
    // The queue of `runtime`; nothing is queued on a runtime without the UI layer.
    static void Push(Runtime& runtime, PointerEvent event);

    void Push(PointerEvent event) { events_.push_back(std::move(event)); }
    void DispatchEvents() override;
    void SceneTeardown() override { events_.clear(); }

private:
    std::vector<PointerEvent> events_;
    std::vector<PointerEvent> batch_;
};

// Delivers an event to the handlers on `target`, or on its nearest parent that has one, as
// long as the object is active. Returns whether some handler took it.
bool DispatchPointerEvent(const PointerEvent& event);
