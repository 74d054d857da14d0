// The short description of each person at the checkpoint (assets/characters/characters.json):
// build, skin, hair, outfit, infection marks, inspection values, line and voice, checked whole.
#pragma once

#include "BodyProportions.h"
#include "GarmentMesh.h"

#include <map>
#include <string>
#include <vector>

struct CharacterDescription {
    std::string name;
    BodyProportions body;
    std::string skinMaterial;
    std::string hairStyle;
    std::string hairMaterial;
    bool beard = false;
    struct Garment {
        GarmentCut cut;
        std::string material;
        std::string objectName; // "Coat", also the end of its mesh's name
    };
    std::vector<Garment> outfit;
    std::vector<std::string> marks;
    int infectionUp = 0;
    int healthDown = 0;
    float temp = 0.0f;
    std::string verdict; // Safezone, Quarantine or Elimination
    std::string line;
};

struct CharacterCast {
    std::vector<CharacterDescription> characters;
    std::string eyeMaterial;
    std::string markMaterial;

    // The whole file or nothing: false with a message naming the character and the field.
    static bool Read(const std::string& path, CharacterCast& out, std::string& error);
};
