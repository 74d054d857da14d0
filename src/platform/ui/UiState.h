// The UI's state of one run: its enabled canvases and world-space labels, and its pointers.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/RuntimeService.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <vector>

class Canvas;
class GameObject;
class WorldText;

// Installed on the runtime by the UI layer. Canvas, WorldText and UiEventSystem keep their
// lists here, so a run never draws, hits or presses the UI of another run.
class UiState : public RuntimeService {
public:
    // The current runtime's; a runtime without the UI layer stops the process here.
    static UiState& Current();

    // A pointer (the mouse, a finger) that is down, and what it pressed.
    struct Pointer {
        int id = 0;
        Ref<GameObject> pressed;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastDragPosition{0.0f};
        bool dragging = false;
    };

    // Enabled canvases, in the order they were enabled; each gets the next enable order.
    std::vector<Canvas*> canvases;
    std::uint64_t nextCanvasEnableOrder = 0;
    // Enabled world-space labels, in the order they were enabled.
    std::vector<WorldText*> worldLabels;

    std::vector<Pointer> pointersDown;
    // Where any pointer was last reported; none yet in a headless run.
    std::optional<glm::vec2> lastPointerPosition;
};
