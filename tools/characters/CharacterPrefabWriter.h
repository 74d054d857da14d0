// The scene data of one figure on the humanoid: the skeleton as child transforms, the skin,
// eyes, hair and every garment on the layer "cloth", and what its role adds.
//   Inspected: root tagged "walkthrough" with its capsule, CharacterAI and Animator; each
//     garment with its collider, and the infection marks on the layer "virus" under their bones.
//   Bystander (Patient Zero before he turns): capsule and the people's animator, nothing that
//     would put him in the queue; nobody scans him, so the clothes carry no colliders.
//   Zombie: root on the layer "Zombie" with its capsule (what the gun's ray hits), an upright
//     rigid body, its health, the Zombie animator, its behaviour and its voice (groans, the
//     attack's snarl, the death rattle, the hit and the roof jump).
#pragma once

#include "BodySurface.h"
#include "CharacterDescription.h"
#include "SkinnedMesh.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CharacterPrefabWriter {
public:
    // "characters/Anna_Body", "zombies/ZombieA_Eyes": what the prefab names a piece's mesh;
    // the file is the same with ".mesh" in the cast's mesh folder.
    static std::string MeshName(const CharacterCast& cast, const CharacterDescription& character,
                                const std::string& piece);
    // What the generator writes for the figure, in order: "Body", "Eyes", "Hair", then each
    // garment ("Coat") followed, on the scanned, by its collider ("CoatCollider").
    static std::vector<std::string> MeshPieces(const CharacterDescription& character);
    static std::string ColliderPiece(const std::string& garment) { return garment + "Collider"; }
    static std::string VoiceClip(const CharacterDescription& character);

    // `garmentColliders` in the order of the outfit, empty unless the figure is scanned (their
    // shapes only place the marks). False with a message when a mark is not under any garment
    // (a mark in plain sight would give the game away).
    static bool Build(const CharacterCast& cast, const CharacterDescription& character,
                      const BodySurface& surface, const std::vector<SkinnedMesh>& garmentColliders,
                      nlohmann::json& out, std::string& error);
};
