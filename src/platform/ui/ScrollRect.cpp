/*
 * Scrolls content vertically by changing its anchored position. Drags, the wheel and position
 * changes from code all go through MoveContent, which works in the viewport's local units. Measure
 * then supplies the extents from which the content is pulled back inside and the normalized
 * position is worked out. Listeners are told only when that position differs from the last one
 * reported, and LateUpdate repeats the correction and the check to catch content that changed
 * size.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>

REFLECT_BEGIN(ScrollRect, Behaviour) {
    t.Field("content", &ScrollRect::content);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    t.Field("onValueChanged", &ScrollRect::onValueChanged);
    t.Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
               &ScrollRect::setVerticalNormalizedPosition);
}

namespace {
constexpr float kShortContent = 1e-3f; // canvas units of scroll range that count as none
constexpr float kReportEpsilon = 1e-5f;
} // namespace

RectTransform* ScrollRect::viewportRect() const {
    return viewport ? viewport.get() : GetComponent<RectTransform>();
}

const GameObject* ScrollRect::viewportObject() const {
    return viewport ? viewport->gameObject() : gameObject();
}

bool ScrollRect::Measure(Extents& out) const {
    const RectTransform* view = viewportRect();
    if (!content || view == nullptr) {
        return false;
    }
    const UiRect viewRect = view->rect();
    // Going through world space brings the content into the viewport's frame, so any scale or
    // rotation between the two is counted in the extents.
    const glm::mat4 contentToView = glm::inverse(view->transform()->localToWorldMatrix()) *
                                    content->transform()->localToWorldMatrix();
    const UiRect c = content->rect();
    out.viewMin = viewRect.min.y;
    out.viewMax = viewRect.max.y;
    out.contentMin = INFINITY;
    out.contentMax = -INFINITY;
    for (glm::vec2 corner :
         {c.min, c.max, glm::vec2(c.min.x, c.max.y), glm::vec2(c.max.x, c.min.y)}) {
        const float y = (contentToView * glm::vec4(corner, 0.0f, 1.0f)).y;
        out.contentMin = std::min(out.contentMin, y);
        out.contentMax = std::max(out.contentMax, y);
    }
    return true;
}

float ScrollRect::verticalNormalizedPosition() const {
    Extents e;
    if (!Measure(e) || e.range() <= kShortContent) {
        return 1.0f;
    }
    // With a view of 0..100 and content of -150..100 the range is 150, and (0 + 150) / 150 = 1,
    // the top. Content moved up to 0..250 gives 0, the bottom.
    return std::clamp((e.viewMin - e.contentMin) / e.range(), 0.0f, 1.0f);
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
    if (!started_) {
        pendingPosition_ = value; // the layout is not settled before the view starts
        return;
    }
    Extents e;
    if (Measure(e) && e.range() > kShortContent) {
        // The inverse of the getter: for 0.5 with a view starting at 0 and a range of 150, the
        // content's lower edge must lie at -75.
        const float wanted = e.viewMin - std::clamp(value, 0.0f, 1.0f) * e.range();
        MoveContent(wanted - e.contentMin);
    }
    ReportIfMoved();
}

void ScrollRect::MoveContent(float dy) {
    const Transform* parent = content->transform()->parent();
    const RectTransform* view = viewportRect();
    if (parent == nullptr || view == nullptr) {
        return;
    }
    // The zero w makes this a direction, so the matrices' translations do not add to the distance.
    const glm::vec4 world =
        view->transform()->localToWorldMatrix() * glm::vec4(0.0f, dy, 0.0f, 0.0f);
    const glm::vec2 local(parent->worldToLocalMatrix() * world);
    // The content's position is in its parent's units, which may differ from the viewport's.
    // Setting it lays the content out at once, so a Measure right after this sees the move.
    content->setAnchoredPosition(content->anchoredPosition() + local);
}

void ScrollRect::KeepContentInside() {
    Extents e;
    if (!Measure(e)) {
        return;
    }
    const float range = e.range();
    // Short content has its top aligned with the view's top. Longer content may have its lower
    // edge anywhere from viewMin - range (top showing) to viewMin (bottom showing): with viewMin 0
    // and the edge at 20, dy is -20.
    const float dy = range <= kShortContent
                         ? e.viewMax - e.contentMax
                         : std::clamp(e.contentMin, e.viewMin - range, e.viewMin) - e.contentMin;
    if (std::abs(dy) > 1e-4f) {
        MoveContent(dy);
    }
}

void ScrollRect::ReportIfMoved() {
    const float now = verticalNormalizedPosition();
    if (std::abs(now - reported_) > kReportEpsilon) {
        // Stored before the call, so a listener that sets the same position again does not cause a
        // second report.
        reported_ = now;
        onValueChanged.Invoke({0.0f, now});
    }
}

ScrollRect* ScrollRect::UnderWheel() {
    if (Input::mouseHeld()) {
        return nullptr;
    }
    GameObject* hit = UiEventSystem::Raycast(UiEventSystem::pointerPosition());
    return hit != nullptr ? hit->GetComponentInParent<ScrollRect>() : nullptr;
}

void ScrollRect::Start() {
    // Must be set before the pending position is applied, or the setter would only store the value
    // again and the reset below would lose it.
    started_ = true;
    KeepContentInside();
    // Taken as the baseline without telling listeners; the pending position is reported only if it
    // differs from this.
    reported_ = verticalNormalizedPosition();
    if (pendingPosition_) {
        setVerticalNormalizedPosition(*pendingPosition_);
        pendingPosition_.reset();
    }
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    const RectTransform* view = viewportRect();
    if (!content || view == nullptr) {
        return;
    }
    const glm::vec4 local =
        view->transform()->worldToLocalMatrix() * glm::vec4(0.0f, data.delta.y, 0.0f, 0.0f);
    MoveContent(local.y);
    KeepContentInside();
    ReportIfMoved();
}

void ScrollRect::OnEndDrag(const PointerEventData& /*data*/) {
    // The content stops where the finger left it; it never went outside, so nothing springs back.
}

void ScrollRect::Update() {
    const float wheel = Input::mouseScrollDelta().y;
    // Every scroll view sees the same wheel turn, so each checks that it is the one under the
    // pointer. A still wheel is ruled out first, which spares the raycast.
    if (wheel == 0.0f || !content || UnderWheel() != this) {
        return;
    }
    // A positive turn moves the content down, towards its top: one notch at a sensitivity of 60
    // gives dy = -60.
    MoveContent(-wheel * scrollSensitivity);
    KeepContentInside();
    ReportIfMoved();
}

void ScrollRect::LateUpdate() {
    // The content may have grown or shrunk (items added) since the last frame.
    KeepContentInside();
    ReportIfMoved();
}
