/*
 * Sorts readings into zones by testing the severest threshold first, and gives each zone its
 * words. A combined reading takes the greater of its two zones, so the order of the enumerators
 * decides the verdict.
 */
#include "game/level/CheckpointRules.h"

#include <algorithm>

namespace CheckpointRules {

// A threshold belongs to the band above it: 44 is Safe, 45 and 69 are Quarantine, 70 is
// Elimination.
Zone ForInfection(int percent) {
    if (percent >= kEliminationInfection) {
        return Zone::Elimination;
    }
    return percent >= kQuarantineInfection ? Zone::Quarantine : Zone::Safe;
}

Zone ForTemperature(float fahrenheit) {
    if (fahrenheit >= kEliminationFever) {
        return Zone::Elimination;
    }
    return fahrenheit >= kQuarantineFever ? Zone::Quarantine : Zone::Safe;
}

Zone Worse(Zone a, Zone b) {
    return std::max(a, b);
}

Zone ForReading(int infectionPercent, float fahrenheit) {
    // An infection of 30 is Safe and a fever of 101 is Quarantine, so together they give
    // Quarantine.
    return Worse(ForInfection(infectionPercent), ForTemperature(fahrenheit));
}

std::string_view ZoneName(Zone zone) {
    switch (zone) {
    case Zone::Safe:
        return "Safe Zone";
    case Zone::Quarantine:
        return "Quarantine";
    case Zone::Elimination:
        return "Elimination";
    }
    return "";
}

std::string_view BandWord(Zone zone) {
    switch (zone) {
    case Zone::Safe:
        return "SAFE";
    case Zone::Quarantine:
        return "QUARANTINE";
    case Zone::Elimination:
        return "ELIMINATE";
    }
    return "";
}

std::string_view BandColourName(Zone zone) {
    switch (zone) {
    case Zone::Safe:
        return "green";
    case Zone::Quarantine:
        return "yellow";
    case Zone::Elimination:
        return "red";
    }
    return "";
}

} // namespace CheckpointRules
