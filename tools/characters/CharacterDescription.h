// The short description of each person at the checkpoint (assets/characters/characters.json):
// build, skin, hair, outfit, infection marks, inspection values, line and voice, checked whole.
#pragma once

#include "BodyProportions.h"
#include "GarmentMesh.h"

#include <nlohmann/json_fwd.hpp>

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
    bool messyHair = false;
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

    // The look alone, from a description's "build", "skin", "hair" and "outfit" (colours and
    // tones named in `palette`'s "cloth", "skin" and "hair"): false with a message naming the
    // field. A garment marked "torn" frays and has holes.
    static bool ReadLook(const nlohmann::json& c, const nlohmann::json& palette,
                         CharacterDescription& out, std::string& error);
};

struct CharacterCast {
    std::vector<CharacterDescription> characters;
    std::string eyeMaterial;
    std::string markMaterial;

    // The whole file or nothing: false with a message naming the character and the field.
    static bool Read(const std::string& path, CharacterCast& out, std::string& error);
};
