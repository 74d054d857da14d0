// The short description of each figure the build makes on the one humanoid: the people at the
// checkpoint (assets/characters/characters.json) and the outbreak's (zombies.json), checked whole.
#pragma once

#include "BodyProportions.h"
#include "GarmentMesh.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

// What a figure is besides its body and clothes.
enum class CharacterRole {
    Inspected, // in the checkpoint's queue: infection marks, scanner values, verdict and line
    Bystander, // a person nobody scans (Patient Zero before he turns): no marks, no colliders
    Zombie,    // mark-free too, with a zombie's eyes, health, behaviour and voice
};

struct CharacterDescription {
    std::string name;
    CharacterRole role = CharacterRole::Inspected;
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
    // The inspected person's alone; empty or zero for the others.
    std::vector<std::string> marks;
    int infectionUp = 0;
    int healthDown = 0;
    float temp = 0.0f;
    std::string verdict; // Safezone, Quarantine or Elimination
    std::string line;

    // Only the scanned wear clothes with colliders (the scanner's beam and rays hit them).
    bool Scanned() const { return role == CharacterRole::Inspected; }
};

struct CharacterCast {
    // "characters" or "zombies": the folder of its meshes and prefabs.
    std::string folder;
    std::vector<CharacterDescription> characters;
    std::string eyeMaterial;
    std::string zombieEyeMaterial; // the outbreak's
    std::string markMaterial;      // the checkpoint's

    // Either file, whole or nothing: false with a message naming the figure and the field. The
    // checkpoint's people have one capitalised word as a name ("Anna"), the outbreak's
    // capitalised words run together ("ZombieA", "PatientZero").
    // The file is read with the game's own limits on JSON (size, nesting, numbers), and every
    // field's type and range is checked before it is used.
    static bool Read(const std::string& path, CharacterCast& out, std::string& error);
    // The same from the text of a file; `source` starts each message.
    static bool Parse(std::string_view text, const std::string& source, CharacterCast& out,
                      std::string& error);
    static bool FromJson(const nlohmann::json& data, const std::string& source, CharacterCast& out,
                         std::string& error);
};
