/*
 * Lets the player move and resize the touch controls on a copy of the HUD, with one stored layout
 * for each screen shape. Open loads the layout of the current shape, builds the copy once and
 * shows the layout on it. Each control on the copy gets a handle with its index and a pointer back
 * to this editor. Presses, drags and pinches change layout_ in memory; DropControl then either
 * saves the control or, if it covers another, puts it back to beforeDrag_. The size slider follows
 * the same rule in a single step.
 */
#include "game/menu/TouchLayoutEditor.h"

#include "game/menu/TouchLayoutHandle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/data/PrefabLook.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cctype>

REFLECT_BEGIN(TouchLayoutEditor, Behaviour) {
    t.Field("hud", &TouchLayoutEditor::hud);
    t.Field("panel", &TouchLayoutEditor::panel);
    t.Field("mock", &TouchLayoutEditor::mock);
    t.Field("title", &TouchLayoutEditor::title);
    t.Field("status", &TouchLayoutEditor::status);
    t.Field("sizeHandle", &TouchLayoutEditor::sizeHandle);
    t.Field("opacityHandle", &TouchLayoutEditor::opacityHandle);
    t.Field("sliderMinX", &TouchLayoutEditor::sliderMinX);
    t.Field("sliderMaxX", &TouchLayoutEditor::sliderMaxX);
    t.Field("selected", &TouchLayoutEditor::selected);
    t.Field("refusals", &TouchLayoutEditor::refusals);
    t.Method("Open", &TouchLayoutEditor::Open);
    t.Method("Close", &TouchLayoutEditor::Close);
    t.Method("Select", &TouchLayoutEditor::Select);
    t.Method("SetSize", &TouchLayoutEditor::SetSize);
    t.Method("SetOpacity", &TouchLayoutEditor::SetOpacity);
    t.Method("LeftHanded", &TouchLayoutEditor::LeftHanded);
    t.Method("ResetLayout", &TouchLayoutEditor::ResetLayout);
}

namespace {

// The track pad takes no room of its own in the level (it lies under everything), so the mock
// tints it to show where a drag looks around.
constexpr glm::vec4 kTrackPadTint{0.35f, 0.6f, 1.0f, 0.12f};

std::string Upper(std::string_view name) {
    std::string text(name);
    // The parameter is an unsigned char because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Shows `path` under `root` and every object on the way to it.
void ShowPath(Transform& root, std::string_view path) {
    Transform* found = root.Find(path);
    // The climb stops below root, whose own state is left alone. A path that isn't found shows
    // nothing.
    for (Transform* t = found; t != nullptr && t != &root; t = t->parent()) {
        t->gameObject()->SetActive(true);
    }
}

} // namespace

void TouchLayoutEditor::Open() {
    // The shape comes first: the load below and every later save go by shape_.
    shape_ = ScreenShapeOf(Screen::width(), Screen::height());
    layout_ = TouchLayout::Load(shape_);
    if (panel) {
        panel->SetActive(true);
    }
    if (!built_) {
        BuildMock();
    }
    if (title) {
        title->text = "TOUCH LAYOUT · " + Upper(ScreenShapeName(shape_));
    }
    if (status) {
        status->text = "Drag a control to move it";
    }
    ShowLayout();
}

void TouchLayoutEditor::Close() {
    dragging_ = false;
    if (panel) {
        panel->SetActive(false);
    }
}

void TouchLayoutEditor::Update() {
    // A phone turned or a window resized into another shape edits that shape's layout.
    if (built_ && panel && panel->activeInHierarchy() &&
        ScreenShapeOf(Screen::width(), Screen::height()) != shape_) {
        // Open also stores the new shape, so this runs once for each change and not every frame.
        // It loads the new shape's layout in place of the one being edited.
        Open();
    }
}

// Makes the HUD's copy and readies it for editing. An early return leaves built_ false, so the
// next Open tries again.
void TouchLayoutEditor::BuildMock() {
    if (!mock) {
        return;
    }
    Transform& root = *mock->transform();
    GameObject* look = InstantiateLook(hud, "Canvas", &root);
    if (look == nullptr) {
        return;
    }
    look->SetActive(true);
    const auto& slots = TouchLayout::Controls();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // The path is shown before the handle goes on, since parts of the HUD may be inactive in
        // its prefab.
        ShowPath(root, slots[i].hudPath);
        Transform* control = root.Find(slots[i].hudPath);
        if (control == nullptr) {
            continue;
        }
        auto* handle = control->gameObject()->AddComponent<TouchLayoutHandle>();
        handle->editor = this;
        // The index into Controls() is the number that PressControl, DragControl, PinchControl and
        // DropControl take.
        handle->control = static_cast<std::int32_t>(i);
        if (slots[i].facePath == nullptr) {
            if (auto* area = control->gameObject()->GetComponent<Image>()) {
                area->color = kTrackPadTint;
            }
        }
    }
    for (const TouchLayoutReadout& readout : kTouchLayoutReadouts) {
        ShowPath(root, readout.hudPath);
    }
    // Captured before any layout is applied: Open calls ShowLayout only after this, so the placer
    // sees the controls where the HUD itself has them.
    placer_.Capture(root);
    built_ = true;
}

void TouchLayoutEditor::ShowLayout() {
    placer_.Apply(layout_);
    ShowSettings();
}

void TouchLayoutEditor::ShowSettings() {
    // Puts a slider's handle at a fraction of its track and keeps its height. On a track from -80
    // to 80, 0.25 gives -80 + 0.25 * 160 = -40.
    const auto atFraction = [this](RectTransform* handle, float fraction) {
        if (handle != nullptr) {
            const glm::vec2 p = handle->anchoredPosition();
            handle->setAnchoredPosition({sliderMinX + fraction * (sliderMaxX - sliderMinX), p.y});
        }
    };
    // With no control selected the slider stands at size 1.
    const float size =
        selected_ < TouchLayout::kControlCount ? layout_.place(selected_).size : 1.0f;
    // The inverse of the sum in SetSize, as the next call is of the one in SetOpacity. A change to
    // one side needs the same change in the other.
    atFraction(sizeHandle.get(),
               (size - TouchLayout::kMinSize) / (TouchLayout::kMaxSize - TouchLayout::kMinSize));
    atFraction(opacityHandle.get(),
               (layout_.opacity() - TouchLayout::kMinOpacity) / (1.0f - TouchLayout::kMinOpacity));
}

void TouchLayoutEditor::Select(const std::string& control) {
    const std::size_t index = TouchLayout::IndexOf(control);
    if (index < TouchLayout::kControlCount) {
        PressControl(index);
    }
}

void TouchLayoutEditor::PressControl(std::size_t control) {
    // A press during a drag is ignored. It would otherwise overwrite beforeDrag_ with a place from
    // the middle of the drag, and a refused drop would go back there.
    if (control >= TouchLayout::kControlCount || dragging_) {
        return;
    }
    selected_ = control;
    selected = TouchLayout::Controls()[control].label;
    beforeDrag_ = layout_.place(control);
    if (status) {
        status->text = selected + ": drag to move, slide SIZE to resize";
    }
    ShowSettings();
}

// Follows the finger without testing for overlap or saving, so a control may cross others on its
// way. DropControl judges the place where it ends.
void TouchLayoutEditor::DragControl(std::size_t control, glm::vec2 pixels) {
    if (control >= TouchLayout::kControlCount) {
        return;
    }
    dragging_ = true;
    TouchControlPlace place = layout_.place(control);
    // The movement comes in screen pixels and offsets are in canvas units: at a scale of 1.5, 30
    // pixels make 20 units.
    place.offset += pixels / CanvasScale();
    layout_.setPlace(control, place);
    placer_.Apply(layout_);
}

void TouchLayoutEditor::PinchControl(std::size_t control, float ratio) {
    // Turns away zero, negative and NaN ratios, which would spoil the size.
    if (control >= TouchLayout::kControlCount || !(ratio > 0.0f)) {
        return;
    }
    dragging_ = true;
    TouchControlPlace place = layout_.place(control);
    // The ratio applies to the size so far, not to the size at the press, so successive ratios
    // multiply.
    place.size *= ratio;
    layout_.setPlace(control, place);
    placer_.Apply(layout_);
    ShowSettings();
}

void TouchLayoutEditor::DropControl(std::size_t control) {
    // Cleared before the index is tested, so that even a bad index ends the drag and presses are
    // taken again.
    dragging_ = false;
    if (control >= TouchLayout::kControlCount) {
        return;
    }
    // Tested before the save, so a refused place isn't written by this drop.
    const std::string covered = Covered(control);
    if (!covered.empty()) {
        Refuse(control, covered);
        return;
    }
    layout_.SaveControl(shape_, control);
    beforeDrag_ = layout_.place(control); // a second finger's drop starts from here
    if (status) {
        status->text = std::string(TouchLayout::Controls()[control].label) + " placed";
    }
}

void TouchLayoutEditor::SetSize(float fraction) {
    // There is nothing to resize yet. ShowSettings puts the slider's handle back where it belongs.
    if (selected_ >= TouchLayout::kControlCount) {
        if (status) {
            status->text = "Touch a control first, then slide SIZE";
        }
        ShowSettings();
        return;
    }
    // Taken before the new size is set, so a refusal undoes just this step of the slider and not
    // the ones accepted earlier.
    beforeDrag_ = layout_.place(selected_);
    TouchControlPlace place = beforeDrag_;
    // A fraction of 0.5 gives the size midway between kMinSize and kMaxSize; values outside 0 to 1
    // stop at the ends.
    place.size = TouchLayout::kMinSize +
                 std::clamp(fraction, 0.0f, 1.0f) * (TouchLayout::kMaxSize - TouchLayout::kMinSize);
    layout_.setPlace(selected_, place);
    placer_.Apply(layout_);
    const std::string covered = Covered(selected_);
    if (!covered.empty()) {
        Refuse(selected_, covered);
        return;
    }
    layout_.SaveControl(shape_, selected_);
}

// Applies to the whole layout, not to the selected control. Fraction 0 gives kMinOpacity and 1
// gives full opacity. No place changes, so no overlap test is needed.
void TouchLayoutEditor::SetOpacity(float fraction) {
    layout_.setOpacity(TouchLayout::kMinOpacity +
                       std::clamp(fraction, 0.0f, 1.0f) * (1.0f - TouchLayout::kMinOpacity));
    layout_.SaveLooks(shape_);
    ShowLayout();
}

void TouchLayoutEditor::LeftHanded() {
    // Every control can change place here, so the whole layout is saved and not a single control.
    // The message below reads the side after the flip.
    layout_.Mirror();
    layout_.Save(shape_);
    ShowLayout();
    if (status) {
        status->text = layout_.leftHanded() ? "Left-handed: the stick is on the right"
                                            : "Right-handed: the stick is on the left";
    }
}

void TouchLayoutEditor::ResetLayout() {
    // A default-built layout stands for the original places. Only the current shape's stored
    // layout is replaced.
    layout_ = TouchLayout{};
    layout_.Save(shape_);
    ShowLayout();
    if (status) {
        status->text = "Every control is back in its place";
    }
}

// Returns what the control covers, as words for the status line, or an empty string when its place
// is free. Callers apply the layout to the mock first, because the test looks at the mock's
// objects.
std::string TouchLayoutEditor::Covered(std::size_t control) {
    // The mock's canvas is laid out at the end of the frame; the rule needs it now.
    if (auto* canvas = gameObject()->GetComponent<Canvas>()) {
        canvas->Traverse(nullptr);
    }
    return placer_.Collision(control);
}

// Undoes a move or resize that isn't saved yet, so putting beforeDrag_ back in memory and
// redrawing is enough and nothing is written to storage.
void TouchLayoutEditor::Refuse(std::size_t control, const std::string& covered) {
    ++refusals;
    layout_.setPlace(control, beforeDrag_);
    ShowLayout();
    if (status) {
        status->text = std::string(TouchLayout::Controls()[control].label) +
                       " can't go there: it would cover " + covered;
    }
}

// The result is always above zero, as DragControl divides by it. A missing canvas or a scale that
// isn't positive counts as 1.
float TouchLayoutEditor::CanvasScale() const {
    const auto* canvas = gameObject()->GetComponent<Canvas>();
    const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}
