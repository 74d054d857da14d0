/*
 * Places a UI rectangle inside its parent's frame and writes the result to the Transform. Most
 * setters lay out, store the new value and lay out again, while a new position is stored before a
 * single layout. ApplyLayout remembers the local position it wrote, so a later mismatch reveals a
 * move made elsewhere, which is then folded into the anchored position. Frames are computed by
 * climbing the parents to a root canvas or the screen.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"

#include <cstring>

REFLECT_BEGIN(RectTransform, Component) {
    t.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin);
    t.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax);
    t.Property("pivot", &RectTransform::pivot, &RectTransform::setPivot);
    t.Property("anchoredPosition", &RectTransform::anchoredPosition,
               &RectTransform::setAnchoredPosition);
    t.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}

void RectTransform::setAnchorMin(glm::vec2 value) {
    Relayout(); // a pending move of the Transform counts before the anchors change
    anchorMin_ = value;
    Relayout();
}
void RectTransform::setAnchorMax(glm::vec2 value) {
    Relayout();
    anchorMax_ = value;
    Relayout();
}
void RectTransform::setPivot(glm::vec2 value) {
    Relayout();
    pivot_ = value;
    Relayout();
}
void RectTransform::setSizeDelta(glm::vec2 value) {
    Relayout();
    sizeDelta_ = value;
    Relayout();
}
void RectTransform::setAnchoredPosition(glm::vec2 value) {
    anchoredPosition_ = value;
    synced_ = false; // this value wins over any move of the Transform since the last layout
    Relayout();
}

// A move not yet taken in by a layout is reported without changing any state: the current local
// position is measured from the anchor reference of the last layout.
glm::vec2 RectTransform::anchoredPosition() const {
    if (TransformMoved()) {
        return glm::vec2(transform()->localPosition()) - anchorReference_;
    }
    return anchoredPosition_;
}

bool RectTransform::TransformMoved() const {
    return synced_ && glm::vec2(transform()->localPosition()) != syncedLocal_;
}

glm::vec2 RectTransform::SizeIn(glm::vec2 parentSize) const {
    return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
}

// The result is an offset from the parent's pivot. With both x anchors at 1 in a parent 800 wide
// whose pivot is 0.5, it is (1 - 0.5) * 800 = 400, the right edge.
glm::vec2 RectTransform::AnchorReference(const UiFrame& parent) const {
    const glm::vec2 anchorPoint = glm::mix(anchorMin_, anchorMax_, pivot_);
    return (anchorPoint - parent.pivot) * parent.size;
}

UiRect RectTransform::ApplyLayout(const UiFrame& parent) {
    const glm::vec2 size = SizeIn(parent.size);
    // The pivot is the origin: a width of 200 with pivot 0.25 spans -50 to 150.
    const UiRect local{-size * pivot_, size * (glm::vec2(1.0f) - pivot_)};
    const glm::vec2 reference = AnchorReference(parent);
    const glm::vec3 current = transform()->localPosition();
    // This must come before the placement below, or the old anchored position would overwrite the
    // move.
    if (TransformMoved()) {
        anchoredPosition_ = glm::vec2(current) - reference;
    }
    const glm::vec2 placed = reference + anchoredPosition_;
    // Written only when it differs: every write counts as a move to whoever mirrors the world
    // (the physics re-syncs after one), and a still layout must leave it in sync.
    const glm::vec3 target(placed, current.z);
    if (std::memcmp(&target, &current, sizeof target) != 0) {
        transform()->setLocalPosition(target);
    }
    synced_ = true;
    syncedLocal_ = placed;
    anchorReference_ = reference;
    return local;
}

void RectTransform::Relayout() {
    if (gameObject() != nullptr && !DrivenByCanvas()) {
        ApplyLayout(FrameOf(gameObject()->parentObject()));
    }
}

bool RectTransform::DrivenByCanvas() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas != nullptr && canvas->isRootCanvas();
}

// Sizes come from the anchors all the way up, not from stored layouts, so the answer holds even if
// a parent has not been laid out yet. An object without a RectTransform passes its parent's frame
// on.
UiFrame RectTransform::FrameOf(const GameObject* object) {
    if (object == nullptr) {
        return {{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                glm::vec2(0.5f)};
    }
    // Tested before the RectTransform, because a root canvas takes its size from the canvas and
    // not from its anchors.
    if (const Canvas* canvas = object->GetComponent<Canvas>();
        canvas != nullptr && canvas->isRootCanvas()) {
        return {canvas->size(), glm::vec2(0.5f)};
    }
    const UiFrame parent = FrameOf(object->parentObject());
    if (const RectTransform* own = object->GetComponent<RectTransform>()) {
        return {own->SizeIn(parent.size), own->pivot_};
    }
    return parent;
}

UiRect RectTransform::rect() const {
    const UiFrame frame = FrameOf(gameObject());
    return {-frame.size * frame.pivot, frame.size * (glm::vec2(1.0f) - frame.pivot)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    const UiRect r = rect();
    // The size above is computed afresh, but the place comes from the Transforms, so the ancestors
    // must be laid out first.
    const glm::mat4 toWorld = transform()->localToWorldMatrix();
    const auto at = [&](float x, float y) { return glm::vec3(toWorld * glm::vec4(x, y, 0, 1)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}
