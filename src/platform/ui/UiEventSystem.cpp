/*
 * Turns raw pointer input into queued UI events and answers which object lies at a screen point. A
 * press raycasts once and remembers the object it hit; later moves and the release of that pointer
 * go to the same object, wherever the pointer is by then. A pointer that has travelled far enough
 * becomes a drag, and its release ends the drag instead of clicking. The pointers held down and
 * the last position live in the current UiState, which all the pointer calls share.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/core/PointerEvents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventQueue.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigator.h"
#include "platform/ui/UiState.h"

#include <optional>
#include <vector>

namespace {

using Pointer = UiState::Pointer;

// The result points into the vector, so it must not be used after a pointer is added or erased.
Pointer* FindDown(UiState& ui, int id) {
    for (Pointer& p : ui.pointersDown) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

// Either part is enough: an element whose image ignores raycasts can still be hit through its
// text.
bool IsRaycastTarget(const UiElement& e) {
    if (e.image != nullptr && e.image->raycastTarget && e.image->isActiveAndEnabled()) {
        return true;
    }
    return e.text != nullptr && e.text->raycastTarget && e.text->isActiveAndEnabled();
}

class RaycastVisitor : public UiElementVisitor {
public:
    explicit RaycastVisitor(glm::vec2 point) : point_(point) {}
    void Visit(const UiElement& element) override {
        // Visited back to front: the last hit is the one on top.
        if (IsRaycastTarget(element) && element.Contains(point_)) {
            hit = element.object;
        }
    }
    GameObject* hit = nullptr;

private:
    glm::vec2 point_;
};

// The object whose click handler a click on `object` would reach.
const GameObject* ClickHandlerOf(const GameObject* object) {
    for (const GameObject* o = object; o != nullptr; o = o->parentObject()) {
        for (const auto& c : o->components()) {
            // A disabled handler does not end the search; the climb goes on to the parents.
            if (dynamic_cast<IPointerClickHandler*>(c.get()) != nullptr &&
                c->isActiveAndEnabled()) {
                return o;
            }
        }
    }
    return nullptr;
}

// Finds the layout of one object in the canvases' walk.
class ElementFinder : public UiElementVisitor {
public:
    explicit ElementFinder(const GameObject& target) : target_(target) {}
    void Visit(const UiElement& element) override {
        if (element.object == &target_) {
            // Copied, so that the layout can still be read after the walk is over.
            found = element;
        }
    }
    std::optional<UiElement> found;

private:
    const GameObject& target_;
};

bool IsSelfOrDescendant(const GameObject* object, const GameObject& ancestor) {
    for (const GameObject* o = object; o != nullptr; o = o->parentObject()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// The edges count as on the screen, including x equal to the width and y equal to the height.
bool OnScreen(glm::vec2 point) {
    return point.x >= 0.0f && point.y >= 0.0f && point.x <= static_cast<float>(Screen::width()) &&
           point.y <= static_cast<float>(Screen::height());
}

// Handlers are not called here; the event waits in the current Runtime's queue. A null target is
// dropped, so a press on empty space queues nothing.
void Queue(PointerEventKind kind, GameObject* target, int pointerId, glm::vec2 position,
           glm::vec2 delta = {}) {
    if (target == nullptr) {
        return;
    }
    PointerEvent event;
    event.kind = kind;
    event.target = target;
    event.data.position = position;
    event.data.delta = delta;
    event.data.pointerId = pointerId;
    PointerEventQueue::Push(Runtime::Current(), event);
}

} // namespace

GameObject* UiEventSystem::Raycast(glm::vec2 screenPos) {
    RaycastVisitor visitor(screenPos);
    // One visitor serves all canvases in draw order, so a hit on a later canvas replaces one on an
    // earlier canvas.
    for (Canvas* canvas : Canvas::InDrawOrder()) {
        canvas->Traverse(&visitor);
    }
    return visitor.hit;
}

// Tells whether a press at the middle of `target` would get to it, and if not, the first reason
// why. The tests build on each other: an object must be active to be looked up, its layout gives
// the point, and only a point on the screen and inside the clip is raycast. When all pass, the
// verdict keeps its initial value.
PointerReach UiEventSystem::Reach(const GameObject& target) {
    PointerReach reach;
    if (!target.activeInHierarchy()) {
        reach.verdict = PointerReach::Verdict::NotActive;
        return reach;
    }
    ElementFinder finder(target);
    for (Canvas* canvas : Canvas::InDrawOrder()) {
        canvas->Traverse(&finder);
    }
    if (!finder.found) {
        reach.verdict = PointerReach::Verdict::NotOnCanvas;
        return reach;
    }
    const UiElement& element = *finder.found;
    const glm::vec2 middle = (element.rect.min + element.rect.max) * 0.5f;
    reach.point = glm::vec2(element.toScreen * glm::vec4(middle, 0.0f, 1.0f));
    if (!OnScreen(reach.point)) {
        reach.verdict = PointerReach::Verdict::OffScreen;
        return reach;
    }
    if (!element.ClipContains(reach.point)) {
        reach.verdict = PointerReach::Verdict::OutOfView;
        return reach;
    }
    reach.topmost = Raycast(reach.point);
    const GameObject* handler = ClickHandlerOf(&target);
    // A hit on a child counts, such as the label on a button. So does a hit on another object that
    // shares the target's click handler. The null test keeps two objects without any handler from
    // counting as a match.
    const bool reached = reach.topmost != nullptr &&
                         (IsSelfOrDescendant(reach.topmost, target) ||
                          (handler != nullptr && ClickHandlerOf(reach.topmost) == handler));
    if (!reached) {
        reach.verdict = PointerReach::Verdict::Covered;
    }
    return reach;
}

void UiEventSystem::PointerDown(int pointerId, glm::vec2 screenPos) {
    // The player went back to the mouse or the screen: the keys' and pad's focus steps aside.
    if (UiNavigator* navigator = UiNavigator::Current()) {
        navigator->Focus(nullptr);
    }
    UiState& ui = UiState::Current();
    ui.lastPointerPosition = screenPos;
    // A second press with the same id, with no release between, replaces the old entry, so an id
    // is held at most once.
    std::erase_if(ui.pointersDown, [pointerId](const Pointer& p) { return p.id == pointerId; });
    Pointer pointer;
    pointer.id = pointerId;
    // Kept even when nothing was hit: the pointer is then down without a target, and its moves and
    // release queue no events.
    pointer.pressed = Raycast(screenPos);
    pointer.pressPosition = pointer.lastDragPosition = screenPos;
    ui.pointersDown.push_back(pointer);
    Queue(PointerEventKind::Down, pointer.pressed.get(), pointerId, screenPos);
}

void UiEventSystem::PointerMove(int pointerId, glm::vec2 screenPos) {
    UiState& ui = UiState::Current();
    ui.lastPointerPosition = screenPos;
    Pointer* pointer = FindDown(ui, pointerId);
    if (pointer == nullptr || !pointer->pressed) {
        return;
    }
    // The threshold only guards the start of a drag. Once dragging, even the smallest move is
    // sent, and so is a return to the press position.
    if (!pointer->dragging && glm::length(screenPos - pointer->pressPosition) < kDragThreshold) {
        return;
    }
    pointer->dragging = true;
    // The distance covered before the drag began is not lost. With a press at x = 100 and a drag
    // that starts at 112, the first delta is 12; a move on to 115 then gives 3.
    Queue(PointerEventKind::Drag, pointer->pressed.get(), pointerId, screenPos,
          screenPos - pointer->lastDragPosition);
    pointer->lastDragPosition = screenPos;
}

void UiEventSystem::PointerUp(int pointerId, glm::vec2 screenPos) {
    UiState& ui = UiState::Current();
    ui.lastPointerPosition = screenPos;
    Pointer* found = FindDown(ui, pointerId);
    if (found == nullptr) {
        return;
    }
    // Copied first, because the erase below invalidates `found`.
    const Pointer pointer = *found;
    std::erase_if(ui.pointersDown, [pointerId](const Pointer& p) { return p.id == pointerId; });
    GameObject* pressed = pointer.pressed.get();
    if (pressed == nullptr) {
        return;
    }
    Queue(PointerEventKind::Up, pressed, pointerId, screenPos);
    if (pointer.dragging) {
        // The delta holds only what was moved since the last Drag event, so it is zero when the
        // release comes at that same place.
        Queue(PointerEventKind::EndDrag, pressed, pointerId, screenPos,
              screenPos - pointer.lastDragPosition);
        return;
    }
    const GameObject* handler = ClickHandlerOf(pressed);
    // Handlers are compared rather than the objects hit: pressing a button's label and releasing
    // over its image is still a click, while releasing over another button is not.
    if (handler != nullptr && ClickHandlerOf(Raycast(screenPos)) == handler) {
        Queue(PointerEventKind::Click, pressed, pointerId, screenPos);
    }
}

glm::vec2 UiEventSystem::pointerPosition() {
    const auto& last = UiState::Current().lastPointerPosition;
    // Before any pointer call has set a position, the middle of the screen stands in: (960, 540)
    // on a screen of 1920 by 1080.
    return last ? *last
                : glm::vec2(static_cast<float>(Screen::width()),
                            static_cast<float>(Screen::height())) *
                      0.5f;
}
