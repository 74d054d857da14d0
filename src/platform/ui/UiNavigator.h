// Moves a focus over the UI's controls without a pointer: the keyboard's arrows, Tab and Return,
// a pad's d-pad, left stick and A.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/RuntimeService.h"

#include <glm/glm.hpp>

#include <vector>

class DrawList;
class GameObject;

// The controls are whatever a pointer could use: an active object with a click or drag handler
// whose middle a pointer would reach (so a control under an open panel, or scrolled out of its
// view, is not one), except the touch controls, which a pad and keys replace.
//
// Until the player first navigates, nothing has focus and nothing shows; the first press shows
// the focus on the control nearest the middle of the screen (see StartingControl). While a menu or
// panel asks for the cursor, every way below navigates. While the game view holds the mouse (the
// guard looks around), the arrows and the stick walk and look and a pad's A jumps, so only the
// d-pad and Tab show and move the focus over the heads-up buttons; Return or A then presses the
// focused one and the focus goes away again, so the next jump presses nothing.
// - "UiUp", "UiDown", "UiLeft", "UiRight" move the focus to the nearest control that way
//   (one in line with it first; else nearer along the way counts more than off to the side);
//   held, they repeat.
// - "UiNext" (Tab) goes to the next control in reading order, with Shift to the previous one,
//   and wraps.
// - "Submit" presses and releases the focused control, as a pointer would.
// - Left and right on a drag handle (a slider's handle) drag it kHandleStep local units, and
//   the next frame ends the drag, so it keeps its value as after a pointer's drag.
// - Up and down on a scroll view drag its content kScrollStep pixels while it can still go
//   that way; at its end the focus moves on.
// Going back ("Cancel": Escape, a pad's B) is the buttons' own: ButtonShortcut and the game.
class UiNavigator : public RuntimeService {
public:
    static constexpr float kRepeatDelay = 0.4f;     // seconds held before a direction repeats
    static constexpr float kRepeatInterval = 0.12f; // seconds between repeats
    static constexpr float kHandleStep = 20.0f;     // a slider handle's local units a press
    static constexpr float kScrollStep = 80.0f;     // screen pixels a scroll view moves a press
    static constexpr float kFrameWidth = 4.0f;      // pixels of the focus frame
    static constexpr float kStartAbove = 0.1f;      // of the screen's height: see StartingControl
    // Cyan: apart from the menus' own yellow markers.
    static constexpr glm::vec4 kFrameColor{0.25f, 0.9f, 1.0f, 1.0f};

    // The current run's navigator, or nullptr on a runtime without one.
    static UiNavigator* Current();

    // Step 4 of the frame (Runtime.h), just after the frame's pointer events reached their
    // handlers: the pointer queue is installed before the navigator.
    void DispatchEvents() override;
    void SceneTeardown() override;

    // The focused control while it is shown, else nullptr.
    GameObject* focused() const;
    // Moves the focus to `object` (a control) and shows it; nullptr hides the focus.
    void Focus(GameObject* object);
    // Draws a frame around the focused control, over everything else of the UI.
    void AppendFocusFrame(DrawList& list) const;

    struct Control {
        GameObject* object = nullptr;
        glm::vec4 bounds{0.0f}; // screen pixels: x, y, width, height
        glm::vec2 centre() const {
            return {bounds.x + bounds.z * 0.5f, bounds.y + bounds.w * 0.5f};
        }
    };
    // The controls as they stand now, in reading order (top row first, left to right).
    const std::vector<Control>& CollectControls();

private:
    enum class Direction { None, Up, Down, Left, Right };

    // `padOnly`: the d-pad's alone, not the arrows' or the stick's.
    Direction HeldDirection(bool padOnly) const;
    // Whether a held direction acts this frame: on its press, then after the delay at the
    // repeat interval.
    bool DirectionFires(Direction held);
    void Move(Direction direction);
    void Step(int by);
    void Submit();
    void DragFocused(glm::vec2 delta);
    const Control* FindControl(const GameObject* object) const;
    void SortInReadingOrder();
    // Keeps the frame's rectangle on the focused control; drops the focus once it is gone.
    void FollowFocused();
    // Where the focus first shows: in the game view the heads-up button last pressed from it if
    // it is still there, else the control nearest a point kStartAbove over the middle of the
    // screen.
    GameObject* StartingControl(bool inGame) const;

    Ref<GameObject> focused_;
    Ref<GameObject> lastInGame_; // pressed from the game view; where the focus shows again
    Ref<GameObject> pendingEndDrag_;
    glm::vec2 pendingEndDragAt_{0.0f};
    glm::vec4 focusBounds_{0.0f};
    std::vector<Control> controls_; // reused, so a steady frame does not allocate
    Direction repeating_ = Direction::None;
    float heldFor_ = 0.0f;
    float nextRepeat_ = 0.0f;
};
