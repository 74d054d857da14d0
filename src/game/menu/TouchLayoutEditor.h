// The settings' touch layout editor: a mock of the level HUD on which the player drags each
// on-screen control to a new place, sizes it, sets the controls' opacity, mirrors the layout
// for the left hand or resets it. Every change that stands is saved at once for the screen's
// shape; a drop that would cover another control or a readout is refused and undone.
#pragma once

#include "game/hud/TouchLayoutPlacer.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/data/Prefab.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

class TouchLayoutEditor : public Behaviour {
    REFLECT_COMPONENT(TouchLayoutEditor)
public:
    AssetRef<Prefab> hud;    // the level HUD whose controls are laid out
    Ref<GameObject> panel;   // shown while editing
    Ref<RectTransform> mock; // a screen-sized area the HUD's look is built in
    Ref<Text> title;         // "TOUCH LAYOUT · WIDE"
    Ref<Text> status;        // what is selected, or why a drop was refused
    Ref<RectTransform> sizeHandle;
    Ref<RectTransform> opacityHandle;
    float sliderMinX = -200.0f; // the handles' travel on their tracks, local x
    float sliderMaxX = 200.0f;

    // The control a press last landed on, by its label ("FIRE"); empty before one.
    std::string selected;
    // How many drops and resizes were refused so far (scripts and the tests read it).
    std::int32_t refusals = 0;

    void Open();
    void Close();
    // Selects a control by its label or key word ("FIRE", "Fire").
    void Select(const std::string& control);
    // The selected control's size, 0..1 along the slider (kMinSize..kMaxSize).
    void SetSize(float fraction);
    // The controls' opacity, 0..1 along the slider (kMinOpacity..1).
    void SetOpacity(float fraction);
    void LeftHanded();
    void ResetLayout();

    // A finger on a control of the mock: selected, then moved by `pixels`, then dropped (the
    // place and the size it has then are checked, and kept or undone together).
    void PressControl(std::size_t control);
    void DragControl(std::size_t control, glm::vec2 pixels);
    // Two fingers on a control: its size times `ratio`, kept within the sizes there are.
    void PinchControl(std::size_t control, float ratio);
    void DropControl(std::size_t control);

    void Update() override;

private:
    void BuildMock();
    void ShowLayout();
    void ShowSettings();
    // What the control would cover where it stands now; empty when the place is free.
    std::string Covered(std::size_t control);
    void Refuse(std::size_t control, const std::string& covered);
    float CanvasScale() const;

    TouchLayoutPlacer placer_;
    TouchLayout layout_;
    ScreenShape shape_ = ScreenShape::Wide;
    std::size_t selected_ = TouchLayout::kControlCount;
    TouchControlPlace beforeDrag_;
    bool built_ = false;
    bool dragging_ = false;
};
