// The figures of the outbreak (assets/characters/zombies.json): the zombies of the waves, and
// Patient Zero as a person and as the zombie he turns into, all on the people's humanoid.
#pragma once

#include "CharacterDescription.h"

#include <string>
#include <vector>

struct ZombieFigure {
    // Name, build, skin, hair and outfit; the inspection fields stay empty.
    CharacterDescription look;
    bool zombie = true;
};

struct ZombieCast {
    std::vector<ZombieFigure> figures;
    std::string eyeMaterial;       // a person's
    std::string zombieEyeMaterial; // a zombie's

    // The whole file or nothing: false with a message naming the figure and the field. Names
    // are capitalised words run together ("ZombieA", "PatientZero").
    static bool Read(const std::string& path, ZombieCast& out, std::string& error);
};
