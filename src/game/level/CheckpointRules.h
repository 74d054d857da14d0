// The checkpoint's rules as the guard is taught them, written once: the zone an infection reading
// calls for, the zone a temperature calls for, and that the worse of the two wins.
#pragma once

#include <string_view>

namespace CheckpointRules {

// Ordered from the mildest to the worst, so that the worse of two is the greater.
enum class Zone { Safe, Quarantine, Elimination };

// The infection meter's bands in percent: green below 45, yellow from 45, red from 70.
inline constexpr int kQuarantineInfection = 45;
inline constexpr int kEliminationInfection = 70;
// The fever bands in degrees Fahrenheit.
inline constexpr float kQuarantineFever = 100.4f;
inline constexpr float kEliminationFever = 103.0f;

Zone ForInfection(int percent);
Zone ForTemperature(float fahrenheit);
Zone Worse(Zone a, Zone b);
// Marks and fever together: the worse verdict wins.
Zone ForReading(int infectionPercent, float fahrenheit);

// "Safe Zone", "Quarantine" or "Elimination": the verdict as the zone buttons give it.
std::string_view ZoneName(Zone zone);
// "SAFE", "QUARANTINE" or "ELIMINATE": the meter's band in a word.
std::string_view BandWord(Zone zone);
// "green", "yellow" or "red": the meter's colour for the band.
std::string_view BandColourName(Zone zone);

} // namespace CheckpointRules
