/*
 * Runs a timed display while its object is enabled: the target objects are hidden, one object
 * blinks and a text shows the local date and time. OnEnable starts the coroutines and a repeating
 * call. After offDelay the object switches itself off, and OnDisable then shows the targets again
 * and stops the blinking and the clock.
 */
#include "game/zombies/ObjectController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {
constexpr float kClockInterval = 1.0f;

void SetActiveAll(const std::vector<Ref<GameObject>>& objects, bool state) {
    for (const Ref<GameObject>& object : objects) {
        if (object) {
            object->SetActive(state);
        }
    }
}

// The device's language for names of days; the classic one when the environment names a
// locale this machine does not have.
const std::locale& DeviceLocale() {
    // Built once, on the first call, so a later change of the environment is not picked up.
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}
} // namespace

REFLECT_BEGIN(ObjectController, Behaviour) {
    t.Field("targetObjects", &ObjectController::targetObjects);
    t.Field("offDelay", &ObjectController::offDelay);
    t.Field("blinkingObject", &ObjectController::blinkingObject);
    t.Field("blinkInterval", &ObjectController::blinkInterval);
    t.Field("dateTimeText", &ObjectController::dateTimeText);
    t.Field("blinkRoutine", &ObjectController::blinkRoutine);
    t.Method("UpdateDateTime", &ObjectController::UpdateDateTime);
}

void ObjectController::OnEnable() {
    SetActiveAll(targetObjects, false);
    StartCoroutine(OffAfterDelay());
    if (blinkingObject) {
        blinkRoutine = StartCoroutine(BlinkRoutine());
    }
    // Called directly because the first repeated call comes only after a full interval.
    UpdateDateTime();
    // The string is the name registered with t.Method above, so the two have to change together,
    // along with the one in CancelInvoke.
    InvokeRepeating("UpdateDateTime", kClockInterval, kClockInterval);
}

void ObjectController::OnDisable() {
    // Switches on each target that is set, whatever its state was before OnEnable hid it.
    SetActiveAll(targetObjects, true);
    if (blinkRoutine) {
        StopCoroutine(blinkRoutine);
    }
    CancelInvoke("UpdateDateTime");
}

Routine ObjectController::OffAfterDelay() {
    co_await WaitForSeconds{offDelay};
    gameObject()->SetActive(false);
}

Routine ObjectController::BlinkRoutine() {
    while (true) {
        if (blinkingObject) {
            // The first toggle comes before the first wait, and a full on and off cycle lasts two
            // intervals.
            blinkingObject->SetActive(!blinkingObject->activeSelf());
        }
        co_await WaitForSeconds{blinkInterval};
    }
}

void ObjectController::UpdateDateTime() {
    if (dateTimeText) {
        dateTimeText->text = FormatDateTime(std::time(nullptr));
    }
}

std::string ObjectController::FormatDateTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream out;
    out.imbue(DeviceLocale());
    // Only the short day name follows the locale's language; the order of the parts is fixed.
    out << std::put_time(&local, "%m-%d-%Y %a %H:%M:%S");
    return out.str();
}
