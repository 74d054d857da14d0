/*
 * Computes each control's placement from the baseline that Capture recorded, not from where the
 * control stands now, so Apply can be repeated without moves, mirroring or fades adding up. Apply
 * writes anchors, scale and alpha; Settle then tests the resulting screen boxes through Collision
 * and applies the layout again after each place it resets. One index links a control's baseline,
 * its place in the layout and its slot in TouchLayout::Controls().
 */
#include "game/hud/TouchLayoutPlacer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void TouchLayoutPlacer::Capture(Transform& hudRoot) {
    const auto& slots = TouchLayout::Controls();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // A control that is not found leaves its baseline as it was. On a first Capture that is an
        // empty one, which Apply skips and FaceBox answers with nullopt.
        if (Transform* control = hudRoot.Find(slots[i].hudPath)) {
            controls_[i] = CaptureControl(*control, slots[i]);
        }
    }
    // Readouts are appended, unlike the controls, which are overwritten by index, so a second
    // Capture must clear them or list them twice.
    readouts_.clear();
    for (const TouchLayoutReadout& readout : kTouchLayoutReadouts) {
        if (Transform* found = hudRoot.Find(readout.hudPath)) {
            readouts_.emplace_back(readout.label,
                                   found->gameObject()->GetComponent<RectTransform>());
        }
    }
    captured_ = true;
}

TouchLayoutPlacer::Baseline TouchLayoutPlacer::CaptureControl(Transform& control,
                                                              const TouchControlSlot& slot) {
    Baseline base;
    GameObject& object = *control.gameObject();
    base.rect = object.GetComponent<RectTransform>();
    if (!base.rect) {
        return base;
    }
    base.anchoring = Anchoring::Of(*base.rect);
    if (slot.facePath != nullptr) {
        // An empty face path makes the control its own face. A null path leaves it without one,
        // which keeps it out of the overlap tests.
        Transform* face = *slot.facePath == '\0' ? &control : control.Find(slot.facePath);
        base.face = face != nullptr ? face->gameObject()->GetComponent<RectTransform>() : nullptr;
    }
    if (base.face) {
        base.faceAnchoring = Anchoring::Of(*base.face);
    }
    // Only touch-only controls record their graphics. For the others both lists stay empty, so
    // Fade leaves their alpha alone.
    if (slot.touchOnly) {
        for (Image* image : object.GetComponentsInChildren<Image>(true)) {
            base.images.emplace_back(image, image->color.a);
        }
        for (Text* text : object.GetComponentsInChildren<Text>(true)) {
            base.texts.emplace_back(text, text->color.a);
        }
    }
    return base;
}

void TouchLayoutPlacer::Apply(const TouchLayout& layout) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].rect) {
            const TouchControlSlot& slot = TouchLayout::Controls()[i];
            Place(controls_[i], layout.place(i), layout.leftHanded() && slot.touchOnly,
                  slot.mirrorNudge);
            Fade(controls_[i], layout.opacity());
        }
    }
}

TouchLayoutPlacer::Anchoring TouchLayoutPlacer::Anchoring::Of(const RectTransform& rect) {
    return {rect.anchorMin(), rect.anchorMax(), rect.pivot(), rect.anchoredPosition()};
}

// Min and max trade places so that min stays the smaller: anchors 0.7 to 0.9 become 0.1 to 0.3, a
// pivot of 1 becomes 0 and a position of -40 becomes 40. Vertical values stay as they are.
TouchLayoutPlacer::Anchoring TouchLayoutPlacer::Anchoring::Mirrored() const {
    Anchoring mirrored = *this;
    mirrored.anchorMin.x = 1.0f - anchorMax.x;
    mirrored.anchorMax.x = 1.0f - anchorMin.x;
    mirrored.pivot.x = 1.0f - pivot.x;
    mirrored.position.x = -position.x;
    return mirrored;
}

void TouchLayoutPlacer::Anchoring::ApplyTo(RectTransform& rect, glm::vec2 offset) const {
    rect.setAnchorMin(anchorMin);
    rect.setAnchorMax(anchorMax);
    rect.setPivot(pivot);
    rect.setAnchoredPosition(position + offset);
}

void TouchLayoutPlacer::Place(const Baseline& base, const TouchControlPlace& place, bool mirrored,
                              glm::vec2 mirrorNudge) {
    RectTransform& rect = *base.rect;
    if (mirrored) {
        // The player's offset is added after the mirroring and is not flipped itself: a built x of
        // -40, no nudge and an offset of 10 give 50.
        base.anchoring.Mirrored().ApplyTo(rect, mirrorNudge + place.offset);
    } else {
        base.anchoring.ApplyTo(rect, place.offset);
    }
    // A part seen inside the control (the stick's ring in its touch zone) turns over with it.
    if (RectTransform* face = base.face.get(); face != nullptr && face != &rect) {
        (mirrored ? base.faceAnchoring.Mirrored() : base.faceAnchoring).ApplyTo(*face, {});
    }
    rect.transform()->setLocalScale(glm::vec3(place.size, place.size, 1.0f));
    rect.Relayout();
}

void TouchLayoutPlacer::Fade(const Baseline& base, float opacity) {
    for (const auto& [image, alpha] : base.images) {
        if (image) {
            // Scaling starts from the recorded alpha: 0.8 at an opacity of 0.5 gives 0.4, and a
            // second Apply gives 0.4 again.
            image->color.a = alpha * opacity;
        }
    }
    for (const auto& [text, alpha] : base.texts) {
        if (text) {
            text->color.a = alpha * opacity;
        }
    }
}

std::optional<ScreenBox> TouchLayoutPlacer::FaceBox(std::size_t control) const {
    RectTransform* face = controls_[control].face.get();
    if (face == nullptr) {
        return std::nullopt;
    }
    return ScreenBox::Of(*face);
}

std::string TouchLayoutPlacer::Collision(std::size_t control) const {
    const std::optional<ScreenBox> box = FaceBox(control);
    if (!box) {
        return {};
    }
    if (!box->Inside(ScreenBox::Screen())) {
        return "the edge of the screen";
    }
    for (std::size_t other = 0; other < controls_.size(); ++other) {
        // The control's own box is left out, since it would overlap itself.
        const std::optional<ScreenBox> otherBox = other == control ? std::nullopt : FaceBox(other);
        if (otherBox && box->Overlaps(*otherBox)) {
            return TouchLayout::Controls()[other].label;
        }
    }
    for (const auto& [label, readout] : readouts_) {
        if (readout && box->Overlaps(ScreenBox::Of(*readout))) {
            return label;
        }
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> TouchLayoutPlacer::Settle(TouchLayout& layout) {
    std::vector<std::pair<std::string, std::string>> settled;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        // A control in its default place is not a candidate, so it stays put even when another
        // control covers it.
        if (layout.place(i) == TouchControlPlace{}) {
            continue;
        }
        if (std::string covered = Collision(i); !covered.empty()) {
            settled.emplace_back(TouchLayout::Controls()[i].label, std::move(covered));
            // The reset is applied at once, so later controls are tested against the restored
            // position. If two moved controls overlap each other, the one with the lower index
            // goes back first, and the other may then keep its place.
            layout.setPlace(i, {});
            Apply(layout);
        }
    }
    return settled;
}
