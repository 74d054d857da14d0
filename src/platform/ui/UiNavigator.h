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
// Only while no game view holds the mouse (a menu or a panel asks for the cursor) does the
// navigator act; until the player first navigates, nothing has focus and nothing shows.
// - "UiUp", "UiDown", "UiLeft", "UiRight" move the focus to the nearest control that way
//   (nearer along the way counts more than off to the side); held, they repeat.
// - "UiNext" (Tab) goes to the next control in reading order, with Shift to the previous one,
//   and wraps.
// - "Submit" presses and releases the focused control, as a pointer would.
// - Left and right on a drag handle (a slider's handle) drag it kHandleStep local units and end
//   the drag, so it keeps its value as after a pointer's drag.
// Going back ("Cancel": Escape, a pad's B) is the buttons' own: ButtonShortcut and the game.
class UiNavigator : public RuntimeService {
public:
    static constexpr float kRepeatDelay = 0.4f;     // seconds held before a direction repeats
    static constexpr float kRepeatInterval = 0.12f; // seconds between repeats
    static constexpr float kHandleStep = 20.0f;
    static constexpr float kFrameWidth = 4.0f; // pixels of the focus frame
    static constexpr glm::vec4 kFrameColor{1.0f, 0.82f, 0.2f, 1.0f};

    // The current run's navigator, or nullptr on a runtime without one.
    static UiNavigator* Current();

    // Step 4, before the pointer events of the frame reach their handlers.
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

    Direction HeldDirection() const;
    // Whether a held direction acts this frame: on its press, then after the delay at the
    // repeat interval.
    bool DirectionFires(Direction held);
    void Move(Direction direction);
    void Step(int by);
    void Submit();
    void DragFocused(float dx);
    const Control* FindControl(const GameObject* object) const;

    Ref<GameObject> focused_;
    glm::vec4 focusBounds_{0.0f};
    std::vector<Control> controls_; // reused, so a steady frame does not allocate
    Direction repeating_ = Direction::None;
    float heldFor_ = 0.0f;
    float nextRepeat_ = 0.0f;
};
