/*
 * Draws a label by laying its text out in a screen rectangle and appending the glyphs to the
 * current overlay list.
 */
#include "platform/ui/GUI.h"

#include "platform/core/Screen.h"
#include "platform/render/DrawList.h"

#include <vector>

void GUI::Label(glm::vec4 rect, const std::string& text, const GUIStyle& style) {
    // Kept between calls: overlay labels are redrawn every frame and should not allocate.
    static std::vector<TextRun> runs;
    static std::vector<PlacedGlyph> glyphs;
    if (style.richText) {
        ParseRichTextInto(text, style.color, style.bold, false, runs);
    } else {
        runs.clear();
        runs.push_back({text, style.color, style.bold, false});
    }
    // Layout has y up: on a screen 1080 high, y 10 and height 30 span 1040 to 1070.
    const float top = static_cast<float>(Screen::height()) - rect.y;
    TextBlock block;
    block.box = {{rect.x, top - rect.w}, {rect.x + rect.z, top}};
    block.fontSize = static_cast<float>(style.fontSize);
    block.alignment = style.alignment;
    block.wrap = style.wordWrap;
    Font& font = Font::Shared();
    font.Layout(runs, block, glyphs);
    // Layout units are already pixels, hence the identity.
    font.Append(FrameDrawLists::Current().overlay, glyphs, glm::mat4(1.0f), {0, 0, -1, -1}, true);
}
