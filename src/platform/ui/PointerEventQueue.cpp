/*
 * Holds UI pointer events until the frame's pointer step, then delivers them in the order they
 * were pushed. Dispatching swaps the waiting list out and walks it; for an event, the parent chain
 * of its target is searched for components that implement the matching handler interface.
 */
#include "platform/ui/PointerEventQueue.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

namespace {
// All running handlers of the type on the first matching object are called, and objects above it
// do not see the event. A disabled handler does not stop the climb.
template <class Handler, class Call> bool Deliver(GameObject* target, Call call) {
    // The nearest object, from the target up, that has a running handler takes the event.
    for (Transform* t = target->transform(); t != nullptr; t = t->parent()) {
        bool handled = false;
        for (Component* c : t->gameObject()->GetComponents<Component>()) {
            auto* handler = dynamic_cast<Handler*>(c);
            if (handler != nullptr && c->isActiveAndEnabled()) {
                call(*handler);
                handled = true;
            }
        }
        if (handled) {
            return true;
        }
    }
    return false;
}
} // namespace

bool DispatchPointerEvent(const PointerEvent& event) {
    // The target can be gone or inactive by now, for instance through an earlier event of the same
    // batch. The event is then dropped, not offered to a parent.
    GameObject* target = event.target.get();
    if (target == nullptr || !target->activeInHierarchy()) {
        return false;
    }
    const PointerEventData& d = event.data;
    switch (event.kind) {
    case PointerEventKind::Down:
        return Deliver<IPointerDownHandler>(target, [&](auto& h) { h.OnPointerDown(d); });
    case PointerEventKind::Up:
        return Deliver<IPointerUpHandler>(target, [&](auto& h) { h.OnPointerUp(d); });
    case PointerEventKind::Click:
        return Deliver<IPointerClickHandler>(target, [&](auto& h) { h.OnPointerClick(d); });
    case PointerEventKind::Drag:
        return Deliver<IDragHandler>(target, [&](auto& h) { h.OnDrag(d); });
    case PointerEventKind::EndDrag:
        return Deliver<IEndDragHandler>(target, [&](auto& h) { h.OnEndDrag(d); });
    }
    return false;
}

void PointerEventQueue::Push(Runtime& runtime, PointerEvent event) {
    if (auto* queue = runtime.Find<PointerEventQueue>()) {
        queue->Push(std::move(event));
    }
}

void PointerEventQueue::DispatchEvents() {
    // Handlers may queue more events; those wait for the next frame.
    batch_.swap(events_);
    for (const PointerEvent& event : batch_) {
        DispatchPointerEvent(event);
    }
    // Must end up empty: the next swap makes this vector the waiting list.
    batch_.clear();
}
