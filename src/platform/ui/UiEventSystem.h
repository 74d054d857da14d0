// Turns raw pointer input (mouse, fingers) into UI pointer events on the object under it.
#pragma once

#include <glm/glm.hpp>

class GameObject;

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

    // Where the wheel scrolls: the last position any pointer reported, or the middle of the
    // screen until one does (headless runs).
    static glm::vec2 pointerPosition();
};
