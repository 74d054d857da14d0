/*
 * Lays out UI trees and finds where their parts fall on the screen. A root canvas derives one
 * scale from the screen size, writes it to its own Transform, and hands a root element to a
 * recursive walk that passes rectangle, matrix and clip down from parent to child. A visitor, when
 * given, receives an element once its layout and clip are final. Enabled canvases register
 * themselves in the current UiState, and the draw order is sorted from that list on request.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/DeviceVisibility.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiState.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

REFLECT_BEGIN(Canvas, Behaviour) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("keepWidthOnScreen", &Canvas::keepWidthOnScreen);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

namespace {

// Equal bit for bit, so that a value that stays put (a NaN included) is not written again.
template <class T> bool SameBits(const T& a, const T& b) {
    // The comparison also tells 0.0 from -0.0, so a change of sign alone is still written.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

glm::vec2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// A negative width means "no clip", so the other rectangle wins unchanged. The result is clamped
// at 0 to keep it apart from that marker: (0, 0, 100, 50) and (150, 0, 100, 50) give x0 = 150 and
// x1 = 100, and an unclamped width of -50 would lift the clip instead of hiding everything.
glm::vec4 Intersect(glm::vec4 a, glm::vec4 b) {
    if (a.z < 0.0f) {
        return b;
    }
    if (b.z < 0.0f) {
        return a;
    }
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.z, b.x + b.z);
    const float y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Read from the right: a point is scaled, then rotated, then moved into the parent's frame.
glm::mat4 LocalMatrix(const Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.0f), t.localScale());
}

// The UI components of an object in one pass over its components (a cheap type-table check
// each, where GetComponent would cast every component for every kind).
void FindParts(UiElement& e) {
    for (const auto& owned : e.object->components()) {
        Component* c = owned.get();
        const TypeInfo& type = c->GetType();
        if (e.rectTransform == nullptr && type.IsA(RectTransform::StaticType())) {
            e.rectTransform = static_cast<RectTransform*>(c);
        } else if (e.image == nullptr && type.IsA(Image::StaticType())) {
            e.image = static_cast<Image*>(c);
        } else if (e.text == nullptr && type.IsA(Text::StaticType())) {
            e.text = static_cast<Text*>(c);
        } else if (e.scrollRect == nullptr && type.IsA(ScrollRect::StaticType())) {
            e.scrollRect = static_cast<ScrollRect*>(c);
        } else if (e.visibility == nullptr && type.IsA(DeviceVisibility::StaticType())) {
            e.visibility = static_cast<const DeviceVisibility*>(c);
        }
    }
}

// Walks a canvas's hierarchy, laying each rectangle out in its parent's frame. Scroll views
// clip their viewports' subtrees (one scroll view per object); `viewports` holds the viewports
// of the scroll views above the current object (kept across walks so that a steady frame does
// not allocate).
class LayoutWalk {
public:
    explicit LayoutWalk(UiElementVisitor* visitor) : visitor_(visitor) {}

    // Expects `element` with its rectangle, matrix and inherited clip filled in. The clip is
    // narrowed before the visit and before the children copy it, so a viewport cuts itself and its
    // whole subtree.
    void Walk(UiElement& element, const UiFrame& frame) {
        const ScrollRect* scroll = element.scrollRect;
        const bool live = scroll != nullptr && scroll->enabled();
        // A viewport is either an object that a scroll view further up has recorded, or the scroll
        // view's own object.
        if (IsPendingViewport(*element.object) ||
            (live && scroll->viewportObject() == element.object)) {
            element.clip = Intersect(element.clip, element.ScreenBounds());
        }
        if (visitor_ != nullptr) {
            visitor_->Visit(element);
        }
        // The list works as a stack: what this object adds holds for its subtree only, and cutting
        // back to the mark keeps it from the siblings that follow.
        const std::size_t mark = Viewports().size();
        if (live && scroll->viewportObject() != element.object) {
            Viewports().push_back(scroll->viewportObject());
        }
        for (Transform* child : element.object->transform()->children()) {
            GameObject& object = *child->gameObject();
            if (!object.activeSelf()) {
                continue;
            }
            UiFrame childFrame;
            UiElement childElement = ChildOf(element, frame, object, childFrame);
            // Tested after ChildOf, which finds the component. The hidden object's own rectangle
            // has been laid out by then, but nothing below it is.
            if (childElement.visibility != nullptr && !childElement.visibility->shown()) {
                continue;
            }
            Walk(childElement, childFrame);
        }
        Viewports().resize(mark);
    }

private:
    static std::vector<const GameObject*>& Viewports() {
        static std::vector<const GameObject*> viewports;
        return viewports;
    }

    static bool IsPendingViewport(const GameObject& object) {
        const auto& viewports = Viewports();
        return std::find(viewports.begin(), viewports.end(), &object) != viewports.end();
    }

    static UiElement ChildOf(const UiElement& parent, const UiFrame& parentFrame,
                             GameObject& object, UiFrame& childFrame) {
        UiElement child;
        child.object = &object;
        child.clip = parent.clip;
        FindParts(child);
        if (child.rectTransform != nullptr) {
            // The layout has to run before LocalMatrix reads the Transform below, or the matrix
            // would be that of the previous layout.
            child.rect = child.rectTransform->ApplyLayout(parentFrame);
            childFrame = {child.rect.size(), child.rectTransform->pivot()};
        } else {
            child.rect = parent.rect; // a plain object spans its parent's rectangle
            childFrame = parentFrame;
        }
        child.toScreen = parent.toScreen * LocalMatrix(*object.transform());
        // The second column is where one local unit upwards lands in pixels, so its length is the
        // vertical scale: a child scaled by 2 on a canvas scaled by 1.5 gets 3, however it is
        // rotated.
        child.pixelsPerUnit = glm::length(glm::vec3(child.toScreen[1]));
        return child;
    }

    UiElementVisitor* visitor_;
};

} // namespace

bool UiElement::ClipContains(glm::vec2 p) const {
    // Points on the border count as inside, on all four sides.
    return clip.z < 0.0f ||
           (p.x >= clip.x && p.x <= clip.x + clip.z && p.y >= clip.y && p.y <= clip.y + clip.w);
}

glm::vec2 UiElement::ToLocal(glm::vec2 screenPoint) const {
    return glm::vec2(glm::inverse(toScreen) * glm::vec4(screenPoint, 0.0f, 1.0f));
}

bool UiElement::Contains(glm::vec2 screenPoint) const {
    // The clip is compared in pixels and the rectangle in local units, so rotated and scaled
    // elements are hit by their real shape, not by their bounding box.
    return ClipContains(screenPoint) && rect.Contains(ToLocal(screenPoint));
}

// For a 1920x1080 reference at blend 0.5, a 1440x1080 screen has ratios 0.75 and 1; the mean of
// their logarithms gives about 0.866. With keepWidthOnScreen the result drops to 0.75, at which
// 1920 units just fill the 1440 pixels. A reference without a positive size yields 1, which avoids
// dividing by zero.
float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    const glm::vec2 screen = ScreenSize();
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    const float blend =
        std::exp2(glm::mix(logWidth, logHeight, std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
    return keepWidthOnScreen ? std::min(blend, screen.x / referenceResolution.x) : blend;
}

glm::vec2 Canvas::size() const {
    return ScreenSize() / scaleFactor();
}

// The search starts at the parent, so that the canvas does not find itself.
bool Canvas::isRootCanvas() const {
    const GameObject* parent = gameObject()->parentObject();
    return parent == nullptr || parent->GetComponentInParent<Canvas>() == nullptr;
}

glm::mat4 Canvas::CanvasToScreen() const {
    const float scale = scaleFactor();
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(ScreenSize() * 0.5f, 0.0f)),
                      glm::vec3(scale, scale, 1.0f));
}

// Writes the same mapping that CanvasToScreen returns as a matrix; the two must change together,
// or world positions and walked elements drift apart.
void Canvas::DriveTransform() {
    const float scale = scaleFactor();
    // Each value is written only when it differs, so that a still canvas counts as no move.
    Transform& t = *transform();
    const glm::vec3 position(ScreenSize() * 0.5f, 0.0f);
    // glm takes w first, so this is the identity: the canvas itself is never turned.
    const glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 scaleVector(scale, scale, 1.0f);
    if (!SameBits(t.localPosition(), position)) {
        t.setLocalPosition(position);
    }
    if (!SameBits(t.localRotation(), rotation)) {
        t.setLocalRotation(rotation);
    }
    if (!SameBits(t.localScale(), scaleVector)) {
        t.setLocalScale(scaleVector);
    }
}

void Canvas::Traverse(UiElementVisitor* visitor) {
    if (!isRootCanvas()) {
        return; // its parent canvas walks it
    }
    DriveTransform();
    UiElement root;
    root.object = gameObject();
    FindParts(root);
    const glm::vec2 canvasSize = size();
    // The origin is the centre of the canvas, matching the pivot of 0.5 passed to the walk:
    // 1920x1080 units run from -960 to 960 and from -540 to 540.
    root.rect = {-canvasSize * 0.5f, canvasSize * 0.5f};
    root.toScreen = CanvasToScreen();
    root.pixelsPerUnit = scaleFactor();
    LayoutWalk(visitor).Walk(root, {canvasSize, glm::vec2(0.5f)});
}

void Canvas::OnEnable() {
    UiState& ui = UiState::Current();
    // Enabling a canvas again gives it a higher number, which puts it in front of canvases it
    // otherwise ties with.
    enableOrder_ = ui.nextCanvasEnableOrder++;
    // The list holds plain pointers; OnDisable must take this one out again.
    ui.canvases.push_back(this);
    if (isRootCanvas()) {
        DriveTransform();
    }
}

void Canvas::OnDisable() {
    std::erase(UiState::Current().canvases, this);
}

// The result lives in a static buffer that the next call refills, so copy it to keep it.
const std::vector<Canvas*>& Canvas::InDrawOrder() {
    struct Entry {
        Canvas* canvas;
        std::size_t rootIndex;
    };
    static std::vector<Entry> entries;
    static std::vector<Canvas*> ordered;
    entries.clear();
    for (Canvas* canvas : UiState::Current().canvases) {
        if (!canvas->isRootCanvas()) {
            continue;
        }
        const Transform* root = canvas->transform()->root();
        const Scene* scene = canvas->gameObject()->scene();
        std::size_t index = 0;
        if (scene != nullptr) {
            const auto& roots = scene->roots();
            // A root not found in the scene's list gets the index one past the end and sorts
            // behind the listed ones in number, so it draws later.
            index = static_cast<std::size_t>(std::find(roots.begin(), roots.end(), root) -
                                             roots.begin());
        }
        entries.push_back({canvas, index});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) {
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        }
        if (a.rootIndex != b.rootIndex) {
            return a.rootIndex < b.rootIndex;
        }
        // Enable numbers settle the remaining ties, so the order does not hang on std::sort, which
        // is not stable.
        return a.canvas->enableOrder_ < b.canvas->enableOrder_;
    });
    ordered.clear();
    for (const Entry& entry : entries) {
        ordered.push_back(entry.canvas);
    }
    return ordered;
}

// All four corners are needed because the matrix may rotate: a 100x100 square turned by 45 degrees
// has bounds of about 141x141.
glm::vec4 UiElement::ScreenBounds() const {
    glm::vec2 lo(INFINITY);
    glm::vec2 hi(-INFINITY);
    for (glm::vec2 corner : {rect.min, glm::vec2(rect.min.x, rect.max.y), rect.max,
                             glm::vec2(rect.max.x, rect.min.y)}) {
        const glm::vec2 p(toScreen * glm::vec4(corner, 0.0f, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}
