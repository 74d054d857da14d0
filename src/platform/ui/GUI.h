// Immediate-mode labels over everything, drawn from components' OnGUI.
#pragma once

#include "platform/ui/Font.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

struct GUIStyle {
    std::int32_t fontSize = 16; // pixels per em
    TextAnchor alignment = TextAnchor::UpperLeft;
    glm::vec4 color{1.0f};
    bool bold = false;
    bool wordWrap = false;
    bool richText = true;
};

// Each call appends to FrameDrawLists::Current().overlay. The runtime empties that list as each
// frame's overlay pass (OnGUI) begins, and the renderer draws it over the UI, so a label shows
// for the frame whose OnGUI drew it.
class GUI {
public:
    // `rect` is (x, y, width, height) in screen pixels with y from the TOP of the screen, as
    // overlay code is usually written; the text is laid out in it by the style.
    static void Label(glm::vec4 rect, const std::string& text, const GUIStyle& style = {});
};
