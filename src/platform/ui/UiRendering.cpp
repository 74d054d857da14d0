/*
 * Gathers the frame's UI geometry by walking the canvases with one visitor that appends to
 * lists.ui as it goes, so the order of the walk is the order of drawing. An element needs an
 * active image or text and bounds that overlap its clip before it adds a mesh. The focus frame
 * goes in after the last canvas, so it lies over them, while the labels go to their own list.
 */
#include "platform/ui/UiRendering.h"

#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigator.h"
#include "platform/ui/WorldText.h"

#include <cmath>

namespace {

// Whether any of the element can show inside its clip (a long scrolled list draws only the
// rows in view).
bool MayShow(const UiElement& e) {
    // A negative clip width means the element is not clipped.
    if (e.clip.z < 0.0f) {
        return true;
    }
    const glm::vec4 b = e.ScreenBounds();
    // Bounds that only touch the clip's edge do not count: with a clip from y 100 to 300, a row
    // starting at y 300 is skipped.
    return b.x + b.z > e.clip.x && b.x < e.clip.x + e.clip.z && b.y + b.w > e.clip.y &&
           b.y < e.clip.y + e.clip.w;
}

class DrawVisitor : public UiElementVisitor {
public:
    explicit DrawVisitor(DrawList& list) : list_(list) {}
    void Visit(const UiElement& element) override {
        const bool image = element.image != nullptr && element.image->isActiveAndEnabled();
        const bool text = element.text != nullptr && element.text->isActiveAndEnabled();
        if ((!image && !text) || !MayShow(element)) {
            return;
        }
        if (image) {
            element.image->AppendMesh(list_, element);
        }
        if (text) {
            element.text->AppendMesh(list_, element);
        }
    }

private:
    DrawList& list_;
};

} // namespace

void BuildUiDrawLists(FrameDrawLists& lists) {
    lists.ui.Clear();
    DrawVisitor visitor(lists.ui);
    for (Canvas* canvas : Canvas::InDrawOrder()) {
        canvas->Traverse(&visitor);
    }
    if (const UiNavigator* navigator = UiNavigator::Current()) {
        navigator->AppendFocusFrame(lists.ui);
    }
    for (WorldText* label : WorldText::Enabled()) {
        label->AppendMesh(lists.world);
    }
}
