// The outbreak alert on the level's HUD, a timed overlay: while shown it hides other objects,
// blinks one and runs a date-and-time line, and after a delay it hides itself, which brings the
// hidden objects back.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <ctime>
#include <string>
#include <vector>

class ObjectController : public Behaviour {
    REFLECT_COMPONENT(ObjectController)
public:
    std::vector<Ref<GameObject>> targetObjects; // hidden while the overlay shows
    float offDelay = 2.0f;
    Ref<GameObject> blinkingObject;
    float blinkInterval = 0.5f;
    Ref<Text> dateTimeText;
    Coroutine blinkRoutine;

    void OnEnable() override;
    void OnDisable() override;

    void UpdateDateTime();

    // The local time as "MM-dd-yyyy ddd HH:mm:ss", the weekday in the device's language.
    static std::string FormatDateTime(std::time_t when);

private:
    Routine OffAfterDelay();
    Routine BlinkRoutine();
};
