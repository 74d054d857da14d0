// A volume slider's handle: drags move it between the audio controller's bounds.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/ui/RectTransform.h"

class DragHandle : public Behaviour, public IDragHandler, public IEndDragHandler {
    REFLECT_COMPONENT(DragHandle)
public:
    enum class HandleType { Music = 0, Sound = 1 };

    HandleType handleType = HandleType::Music;

    void Start() override;
    void OnDrag(const PointerEventData& data) override;
    // Moves `handle` along its local x by the pointer's x movement (screen pixels), kept within
    // minX..maxX, so that the handle stays under the pointer whatever the canvas's scale. The
    // menu's sliders all move this way.
    static void FollowPointerX(Transform& handle, glm::vec2 pointerMovement, float minX,
                               float maxX);
    // The audio controller turns the handle's place into the volume every frame; the end of a
    // drag saves it.
    void OnEndDrag(const PointerEventData& data) override;

private:
    Ref<RectTransform> rect;
};

template <> struct EnumNames<DragHandle::HandleType> {
    static std::vector<std::pair<std::string, int>> Get() { return {{"Music", 0}, {"Sound", 1}}; }
};
