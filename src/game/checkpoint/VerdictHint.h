// The line under the verdict panel's heading: the bands of the readings this level shows, written
// from the checkpoint's rules so that the panel never teaches a rule the scoring does not use.
#pragma once

#include "game/checkpoint/ShiftReport.h"
#include "platform/core/Component.h"

#include <string>

class VerdictHint : public Behaviour {
    REFLECT_COMPONENT(VerdictHint)
public:
    // The meter's bands where the guard has a scanner, the fever's where he has only a
    // thermometer, and with both that a fever calling for a worse zone than the meter wins.
    static std::string For(ShiftReport::Shown shown);

    // Written each time the panel opens: the devices are the level's by then, whatever order
    // the scene's components started in.
    void OnEnable() override;
};
