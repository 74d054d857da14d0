// The inspection panel's temperature row: once the thermometer's beam has rested on the person at
// the stop point, it shows their temperature and the zone that fever alone calls for.
#pragma once

#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/GunShootCloth.h"
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <string_view>

class TemperatureReadout : public Behaviour {
    REFLECT_COMPONENT(TemperatureReadout)
public:
    Ref<GunShootCloth> thermometer; // the guard's thermometer; unset where the level has none
    Ref<Text> value;                // "101.2 °F", or a dash before the reading
    Ref<Text> word;                 // "NORMAL", "QUARANTINE" or "ELIMINATE"

    // The zone fever alone calls for, in the row's word.
    static std::string_view WordFor(float fahrenheit);

    // Whether this level's guard reads temperatures, so the stop point shows the row.
    bool InUse() const { return static_cast<bool>(thermometer); }
    // Back to "no reading yet" (a new person at the stop point, or none).
    void Clear();
    // The person now at the stop point, whose temperature the row shows once read; none ends
    // the inspection and clears the row.
    void Inspect(CharacterAI* person);

    void Awake() override;
    // Late, so that it sees where the thermometer's beam rested this frame.
    void LateUpdate() override;

private:
    Ref<CharacterAI> inspected_;
};
