#include "platform/ui/UiNavigator.h"

#include "platform/core/GameObject.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventQueue.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const std::string kUp = "UiUp";
const std::string kDown = "UiDown";
const std::string kLeft = "UiLeft";
const std::string kRight = "UiRight";
const std::string kNext = "UiNext";
const std::string kSubmit = "Submit";

// Off to the side counts this many times more than along the way: a control straight ahead
// wins over a nearer one at a slant.
constexpr float kAcrossWeight = 2.0f;

bool HasHandler(const GameObject& object, bool& drags) {
    bool any = false;
    drags = false;
    for (const auto& c : object.components()) {
        if (!c->isActiveAndEnabled()) {
            continue;
        }
        if (dynamic_cast<IDragHandler*>(c.get()) != nullptr) {
            drags = true;
            any = true;
        } else if (dynamic_cast<IPointerClickHandler*>(c.get()) != nullptr) {
            any = true;
        }
    }
    return any;
}

// The object a pointer press on `hit` would be handled by.
const GameObject* HandlerOwner(const GameObject* hit) {
    for (const GameObject* o = hit; o != nullptr; o = o->parentObject()) {
        bool drags = false;
        if (HasHandler(*o, drags)) {
            return o;
        }
    }
    return nullptr;
}

class ControlVisitor : public UiElementVisitor {
public:
    explicit ControlVisitor(std::vector<UiNavigator::Control>& controls) : controls_(controls) {}
    void Visit(const UiElement& element) override {
        bool drags = false;
        if (!HasHandler(*element.object, drags) || IsTouchControl(element.object)) {
            return;
        }
        const Button* button = element.object->GetComponent<Button>();
        if (button != nullptr && !button->interactable) {
            return;
        }
        controls_.push_back({element.object, element.ScreenBounds()});
    }

private:
    std::vector<UiNavigator::Control>& controls_;
};

// A slider's handle: dragged sideways, nothing to click.
// Finds one object's screen rectangle in a layout walk.
class FindVisitor : public UiElementVisitor {
public:
    explicit FindVisitor(const GameObject* target) : target_(target) {}
    void Visit(const UiElement& element) override {
        if (element.object == target_) {
            bounds = element.ScreenBounds();
            found = true;
        }
    }
    glm::vec4 bounds{0.0f};
    bool found = false;

private:
    const GameObject* target_;
};

bool IsHandle(const GameObject& object) {
    bool drags = false;
    HasHandler(object, drags);
    return drags && object.GetComponent<Button>() == nullptr &&
           object.GetComponent<ScrollRect>() == nullptr;
}

ScrollRect* ScrollViewOf(const GameObject& object) {
    ScrollRect* view = object.GetComponent<ScrollRect>();
    return view != nullptr && view->isActiveAndEnabled() ? view : nullptr;
}

void Send(PointerEventKind kind, GameObject* target, glm::vec2 at, glm::vec2 delta = {}) {
    PointerEvent event;
    event.kind = kind;
    event.target = target;
    event.data.position = at;
    event.data.delta = delta;
    DispatchPointerEvent(event);
}

} // namespace

UiNavigator* UiNavigator::Current() {
    return Runtime::Current().Find<UiNavigator>();
}

const std::vector<UiNavigator::Control>& UiNavigator::CollectControls() {
    controls_.clear();
    ControlVisitor visitor(controls_);
    for (Canvas* canvas : Canvas::InDrawOrder()) {
        canvas->Traverse(&visitor);
    }
    // Only what a pointer at its middle would reach.
    std::erase_if(controls_, [](const Control& c) {
        return HandlerOwner(UiEventSystem::Raycast(c.centre())) != c.object;
    });
    SortInReadingOrder();
    return controls_;
}

void UiNavigator::FollowFocused() {
    GameObject* target = focused();
    FindVisitor visitor(target);
    if (target != nullptr) {
        for (Canvas* canvas : Canvas::InDrawOrder()) {
            canvas->Traverse(&visitor);
        }
    }
    if (visitor.found) {
        focusBounds_ = visitor.bounds;
    } else {
        focused_ = nullptr; // its panel closed
    }
}

void UiNavigator::SortInReadingOrder() {
    // Top to bottom first; then rows, a row being the controls whose middles lie within half
    // its first control's height below that one's, each row left to right.
    std::sort(controls_.begin(), controls_.end(),
              [](const Control& a, const Control& b) { return a.centre().y > b.centre().y; });
    for (auto row = controls_.begin(); row != controls_.end();) {
        const float rowBottom = row->centre().y - row->bounds.w * 0.5f;
        auto end = std::find_if(row, controls_.end(),
                                [rowBottom](const Control& c) { return c.centre().y < rowBottom; });
        std::sort(row, end,
                  [](const Control& a, const Control& b) { return a.centre().x < b.centre().x; });
        row = end;
    }
}

GameObject* UiNavigator::focused() const {
    GameObject* object = focused_.get();
    return object != nullptr && object->activeInHierarchy() ? object : nullptr;
}

void UiNavigator::Focus(GameObject* object) {
    focused_ = object;
    if (const Control* control = FindControl(object)) {
        focusBounds_ = control->bounds;
    }
}

const UiNavigator::Control* UiNavigator::FindControl(const GameObject* object) const {
    for (const Control& c : controls_) {
        if (c.object == object) {
            return &c;
        }
    }
    return nullptr;
}

void UiNavigator::SceneTeardown() {
    focused_ = nullptr;
    lastInGame_ = nullptr;
    pendingEndDrag_ = nullptr;
    controls_.clear();
    repeating_ = Direction::None;
}

UiNavigator::Direction UiNavigator::HeldDirection(bool padOnly) const {
    const InputState& input = Runtime::Current().Get<InputState>();
    struct Way {
        const std::string& button;
        PadButton pad;
        Direction direction;
    };
    const Way ways[] = {{kUp, PadButton::DPadUp, Direction::Up},
                        {kDown, PadButton::DPadDown, Direction::Down},
                        {kLeft, PadButton::DPadLeft, Direction::Left},
                        {kRight, PadButton::DPadRight, Direction::Right}};
    for (const Way& way : ways) {
        if (padOnly ? input.GetPadButton(way.pad) : input.GetButton(way.button)) {
            return way.direction;
        }
    }
    return Direction::None;
}

bool UiNavigator::DirectionFires(Direction held) {
    if (held != repeating_) {
        repeating_ = held;
        heldFor_ = 0.0f;
        nextRepeat_ = kRepeatDelay;
        return held != Direction::None;
    }
    if (held == Direction::None) {
        return false;
    }
    heldFor_ += Time::unscaledDeltaTime();
    if (heldFor_ < nextRepeat_) {
        return false;
    }
    nextRepeat_ += kRepeatInterval;
    return true;
}

void UiNavigator::DispatchEvents() {
    if (GameObject* dragged = pendingEndDrag_.get()) {
        pendingEndDrag_ = nullptr;
        Send(PointerEventKind::EndDrag, dragged, pendingEndDragAt_);
    }
    const InputState& input = Runtime::Current().Get<InputState>();
    const bool inGame = input.mouseCaptureRequested();
    const Direction held = HeldDirection(inGame);
    const bool fires = DirectionFires(held);
    const bool next = input.GetButtonDown(kNext);
    // In the game view A jumps: it presses a heads-up button only while one is focused.
    const bool submit = input.GetButtonDown(kSubmit) && (!inGame || focused() != nullptr);
    if (!fires && !next && !submit) {
        // Nothing to do but keep the frame on the focused control, wherever it moved.
        if (focused_) {
            FollowFocused();
        }
        return;
    }
    CollectControls();
    GameObject* current = focused();
    const Control* control = FindControl(current);
    if (control == nullptr) {
        // The focused control went (its panel closed) or none was focused yet: the first press
        // only shows where the focus is.
        focused_ = nullptr;
        if ((fires || next || submit) && !controls_.empty()) {
            Focus(StartingControl(inGame));
        }
        return;
    }
    focusBounds_ = control->bounds;
    if (fires) {
        Move(held);
    }
    if (next) {
        const bool back = input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift);
        Step(back ? -1 : 1);
    }
    if (submit) {
        Submit();
        if (inGame) {
            lastInGame_ = focused_;
            focused_ = nullptr;
        }
    }
}

GameObject* UiNavigator::StartingControl(bool inGame) const {
    if (const Control* last = inGame ? FindControl(lastInGame_.get()) : nullptr) {
        return last->object;
    }
    // Where the eye is: a panel opens in the middle, the view's crosshair is there. A little
    // above it, so a panel's list starts on its first entry (Resume, not Restart).
    const glm::vec2 middle(static_cast<float>(Screen::width()) * 0.5f,
                           static_cast<float>(Screen::height()) * (0.5f + kStartAbove));
    const Control* nearest = nullptr;
    for (const Control& c : controls_) {
        if (nearest == nullptr ||
            glm::distance(c.centre(), middle) < glm::distance(nearest->centre(), middle)) {
            nearest = &c;
        }
    }
    return nearest != nullptr ? nearest->object : nullptr;
}

void UiNavigator::Move(Direction direction) {
    GameObject* current = focused();
    const Control* from = FindControl(current);
    if (from == nullptr) {
        return;
    }
    const bool sideways = direction == Direction::Left || direction == Direction::Right;
    if (sideways && IsHandle(*current)) {
        // Drags come in screen pixels and a handle follows the pointer: the pixels that move it
        // kHandleStep of its parent's units.
        const float step = direction == Direction::Left ? -kHandleStep : kHandleStep;
        glm::vec2 pixels(step, 0.0f);
        if (const Transform* parent = current->transform()->parent()) {
            pixels = glm::vec2(parent->localToWorldMatrix() * glm::vec4(step, 0.0f, 0.0f, 0.0f));
        }
        DragFocused(pixels);
        return;
    }
    // Up and down scroll a focused scroll view until it can go no further that way; only then
    // does the focus leave it.
    if (const ScrollRect* view = ScrollViewOf(*current); view != nullptr && !sideways) {
        const float position = view->verticalNormalizedPosition();
        if (direction == Direction::Down && position > 0.0f) {
            DragFocused({0.0f, kScrollStep}); // the content goes up, showing what is below
            return;
        }
        if (direction == Direction::Up && position < 1.0f) {
            DragFocused({0.0f, -kScrollStep});
            return;
        }
    }
    glm::vec2 way(0.0f);
    switch (direction) {
    case Direction::Up:
        way = {0.0f, 1.0f};
        break;
    case Direction::Down:
        way = {0.0f, -1.0f};
        break;
    case Direction::Left:
        way = {-1.0f, 0.0f};
        break;
    case Direction::Right:
        way = {1.0f, 0.0f};
        break;
    case Direction::None:
        return;
    }
    const glm::vec2 start = from->centre();
    // Controls in line with the focused one (their edges overlap it across the way) come
    // first, the nearest along the way; only without one does a control at a slant count,
    // off to the side weighing kAcrossWeight times more than along.
    const bool horizontal = way.x != 0.0f;
    auto inLine = [&](const Control& c) {
        const float lo = horizontal ? from->bounds.y : from->bounds.x;
        const float hi = lo + (horizontal ? from->bounds.w : from->bounds.z);
        const float clo = horizontal ? c.bounds.y : c.bounds.x;
        const float chi = clo + (horizontal ? c.bounds.w : c.bounds.z);
        return clo < hi && chi > lo;
    };
    const Control* best = nullptr;
    bool bestInLine = false;
    float bestScore = 0.0f;
    for (const Control& c : controls_) {
        const glm::vec2 offset = c.centre() - start;
        const float along = glm::dot(offset, way);
        if (c.object == current || along < 1.0f) {
            continue;
        }
        const bool line = inLine(c);
        const float across = std::abs(offset.x * way.y - offset.y * way.x);
        const float score = line ? along : along + kAcrossWeight * across;
        if (best == nullptr || (line && !bestInLine) || (line == bestInLine && score < bestScore)) {
            best = &c;
            bestInLine = line;
            bestScore = score;
        }
    }
    if (best != nullptr) {
        Focus(best->object);
    }
}

void UiNavigator::Step(int by) {
    const Control* from = FindControl(focused());
    const auto count = static_cast<int>(controls_.size());
    if (from == nullptr || count == 0) {
        return;
    }
    const auto index = static_cast<int>(from - controls_.data());
    Focus(controls_[static_cast<std::size_t>(((index + by) % count + count) % count)].object);
}

void UiNavigator::Submit() {
    GameObject* target = focused();
    const Control* control = FindControl(target);
    if (control == nullptr || IsHandle(*target)) {
        return;
    }
    const glm::vec2 at = control->centre();
    Send(PointerEventKind::Down, target, at);
    Send(PointerEventKind::Up, target, at);
    Send(PointerEventKind::Click, target, at);
}

void UiNavigator::DragFocused(glm::vec2 delta) {
    GameObject* target = focused();
    const Control* control = FindControl(target);
    if (control == nullptr) {
        return;
    }
    const glm::vec2 at = control->centre();
    Send(PointerEventKind::Drag, target, at, delta);
    // As a finger's, the end of the drag comes with the next frame, once whatever follows the
    // handle has seen where it went.
    pendingEndDrag_ = target;
    pendingEndDragAt_ = at;
}

void UiNavigator::AppendFocusFrame(DrawList& list) const {
    if (focused() == nullptr) {
        return;
    }
    const glm::vec4 b = focusBounds_;
    const float w = kFrameWidth;
    const glm::vec2 min(b.x - w, b.y - w);
    const glm::vec2 max(b.x + b.z + w, b.y + b.w + w);
    list.AddRect(min, {max.x, min.y + w}, kFrameColor);
    list.AddRect({min.x, max.y - w}, max, kFrameColor);
    list.AddRect({min.x, min.y + w}, {min.x + w, max.y - w}, kFrameColor);
    list.AddRect({max.x - w, min.y + w}, {max.x, max.y - w}, kFrameColor);
}
