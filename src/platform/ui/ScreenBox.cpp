/*
 * Turns UI rectangles into axis-aligned pixel boxes and compares them. Boxes of a UiElement use
 * the layout it carries, while a RectTransform is first laid out again along its whole parent
 * chain. Either way the transformed corners are gathered into one enclosing box.
 */
#include "platform/ui/ScreenBox.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

bool ScreenBox::Overlaps(const ScreenBox& other) const {
    // Both axes must overlap by more than the slack: boxes sharing 0.5 pixels in x do not collide,
    // however much they share in y.
    return std::min(max.x, other.max.x) - std::max(min.x, other.min.x) > kSlackPixels &&
           std::min(max.y, other.max.y) - std::max(min.y, other.min.y) > kSlackPixels;
}

bool ScreenBox::Inside(const ScreenBox& other, float slack) const {
    return min.x >= other.min.x - slack && min.y >= other.min.y - slack &&
           max.x <= other.max.x + slack && max.y <= other.max.y + slack;
}

ScreenBox ScreenBox::Around(const UiElement& element, glm::vec2 localMin, glm::vec2 localMax) {
    // Starts inside out, so the first corner sets both min and max.
    ScreenBox box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    // All four corners are needed, since under a rotation any of them can be the outermost.
    for (glm::vec2 corner : {localMin, localMax, glm::vec2(localMin.x, localMax.y),
                             glm::vec2(localMax.x, localMin.y)}) {
        const glm::vec2 p(element.toScreen * glm::vec4(corner, 0.0f, 1.0f));
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

ScreenBox ScreenBox::Of(const UiElement& element) {
    return Around(element, element.rect.min, element.rect.max);
}

ScreenBox ScreenBox::Of(RectTransform& rect) {
    // A part the canvas passes by (hidden for this device, inactive) keeps the layout of when
    // it was last shown: lay the chain out from the canvas down first.
    std::vector<RectTransform*> chain;
    for (GameObject* o = rect.gameObject(); o != nullptr; o = o->parentObject()) {
        if (auto* r = o->GetComponent<RectTransform>()) {
            chain.push_back(r);
        }
    }
    // The chain was gathered from child to root, so it is walked backwards to place parents before
    // their children.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Relayout();
    }
    ScreenBox box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const glm::vec3& corner : rect.GetWorldCorners()) {
        box.min = glm::min(box.min, glm::vec2(corner));
        box.max = glm::max(box.max, glm::vec2(corner));
    }
    return box;
}

ScreenBox ScreenBox::Screen() {
    return {{0.0f, 0.0f},
            {static_cast<float>(::Screen::width()), static_cast<float>(::Screen::height())}};
}

ScreenBox ScreenBox::ClippedTo(const UiElement& element, ScreenBox box) {
    // A negative clip width means that there is no clip.
    if (element.clip.z < 0.0f) {
        return box;
    }
    // A box wholly outside the clip comes out inverted, which Empty() reports as empty: x 0..10
    // cut to 20..30 gives min 20, max 10.
    box.min = glm::max(box.min, glm::vec2(element.clip.x, element.clip.y));
    box.max = glm::min(box.max,
                       glm::vec2(element.clip.x + element.clip.z, element.clip.y + element.clip.w));
    return box;
}
