// Turns raw pointer input (mouse, fingers) into UI pointer events on the object under it.
#pragma once

#include <glm/glm.hpp>

class GameObject;

// Whether a pointer could press an element now, and if not, why. The pointer goes to the middle
// of the element's screen rectangle; `topmost` is the raycast target on top there (what covers
// the element when it is Covered; nullptr when nothing there takes a pointer).
struct PointerReach {
    enum class Verdict {
        Reached,
        NotActive,   // the object or a parent is inactive
        NotOnCanvas, // active, but on no canvas that is drawn (or not a UI object at all)
        OffScreen,   // its middle lies outside the screen
        OutOfView,   // its middle lies outside the viewport of the scroll view it is in
        Covered,     // something else is on top at its middle, or nothing there takes a pointer
    };
    Verdict verdict = Verdict::Reached;
    glm::vec2 point{0.0f};
    GameObject* topmost = nullptr;

    bool reached() const { return verdict == Verdict::Reached; }
};

// Each run has its own pointers (UiState); these calls reach the current run's.
// The window calls PointerDown / PointerMove / PointerUp from its mouse and touch events, with
// screen pixels from the bottom left; each pointer (the mouse, each finger) has its own id and
// its own press. The events go to PointerEventQueue and reach their handlers in the
// next frame's pointer step, exactly like the events a scenario script queues:
// - Down on the topmost raycast target under the pointer (a press also hides the focus the keys
//   or a pad moved, UiNavigator);
// - Drag, once the pointer has moved kDragThreshold pixels from where it went down, with the
//   movement since the previous Drag (the first one: since the press), to the pressed object;
// - on release Up to the pressed object, then Click when the pointer is still over the same
//   click handler and no drag happened, then EndDrag after a drag.
class UiEventSystem {
public:
    static constexpr float kDragThreshold = 10.0f; // pixels

    static void PointerDown(int pointerId, glm::vec2 screenPos);
    static void PointerMove(int pointerId, glm::vec2 screenPos);
    static void PointerUp(int pointerId, glm::vec2 screenPos);

    // The topmost active raycast target at a point: an enabled Image or Text with raycastTarget
    // on, inside its scroll view's viewport. Later siblings are above earlier ones, and canvases
    // are stacked as they draw (sortingOrder, then scene order). nullptr over no UI.
    static GameObject* Raycast(glm::vec2 screenPos);
    static bool IsOverUi(glm::vec2 screenPos) { return Raycast(screenPos) != nullptr; }

    // Whether a pointer at the middle of `target` would press it: it is active, its middle is
    // on screen, and the topmost raycast target there is `target`, one of its descendants (a
    // button's own label) or an object whose click goes to the same click handler. What a
    // player's tap could press; key shortcuts ask it too, so nothing behind a modal card acts.
    static PointerReach Reach(const GameObject& target);

    // Where the wheel scrolls: the last position any pointer reported, or the middle of the
    // screen until one does (headless runs).
    static glm::vec2 pointerPosition();
};
