/*
 * Fills the frame's draw lists with UI geometry. Canvases are walked in draw order, and a visitor
 * appends the image and text of each element that is enabled and may show inside its clip; world
 * labels go to a separate list.
 */
#include "platform/UiRendering.h"

#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/WorldText.h"

#include <cmath>

namespace {

// Whether any of the element can show inside its clip (a long scrolled list draws only the
// rows in view).
bool MayShow(const UiElement& e) {
    // A negative clip width means the element is not clipped.
    if (e.clip.z < 0.0f) {
        return true;
    }
    // Takes the screen bounding box of all four corners, since toScreen may rotate the element.
    // With a clip of (0, 0, 100, 50), a row from y = 50 to 80 only touches the edge and is
    // skipped.
    glm::vec2 lo(INFINITY);
    glm::vec2 hi(-INFINITY);
    for (glm::vec2 corner : {e.rect.min, glm::vec2(e.rect.min.x, e.rect.max.y), e.rect.max,
                             glm::vec2(e.rect.max.x, e.rect.min.y)}) {
        const glm::vec2 p(e.toScreen * glm::vec4(corner, 0.0f, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi.x > e.clip.x && lo.x < e.clip.x + e.clip.z && hi.y > e.clip.y &&
           lo.y < e.clip.y + e.clip.w;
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
        // The image goes in first, so the element's text follows it in the list.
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
    // Labels are added to whatever the world list already holds; only the UI list is emptied here.
    for (WorldText* label : WorldText::Enabled()) {
        label->AppendMesh(lists.world);
    }
}
