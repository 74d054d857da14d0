// A handle of the touch layout editor's size or opacity slider: drags move it along its track
// and hand the editor the new value.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"

class TouchLayoutEditor;

class TouchLayoutSlider : public Behaviour, public IDragHandler {
    REFLECT_COMPONENT(TouchLayoutSlider)
public:
    enum class Setting { Size = 0, Opacity = 1 };

    Ref<TouchLayoutEditor> editor;
    Setting setting = Setting::Size;

    void OnDrag(const PointerEventData& data) override;
};

template <> struct EnumNames<TouchLayoutSlider::Setting> {
    static std::vector<std::pair<std::string, int>> Get() { return {{"Size", 0}, {"Opacity", 1}}; }
};
