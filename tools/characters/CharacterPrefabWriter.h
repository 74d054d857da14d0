// The scene data of one person: root with its capsule, CharacterAI and Animator, the skeleton
// as child transforms, the skin, eyes and hair, every garment with its collider on the layer
// "cloth", and the infection marks on the layer "virus" under their bones.
#pragma once

#include "BodySurface.h"
#include "CharacterDescription.h"
#include "SkinnedMesh.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CharacterPrefabWriter {
public:
    // "characters/Anna_Body" and so on: what the prefab names and the files are called.
    static std::string MeshName(const CharacterDescription& character, const std::string& piece);
    // "characters/Anna_ShirtCollider": the triangles the scanner's beam and rays hit on a garment.
    static std::string ColliderMeshName(const CharacterDescription& character,
                                        const std::string& garment);
    static std::string VoiceClip(const CharacterDescription& character);
    // A SkinnedMeshRenderer bound to every bone of the skeleton, rooted at the hips.
    static nlohmann::json SkinnedRenderer(const std::string& mesh, const std::string& material,
                                          bool receiveShadows);

    // `garmentColliders` in the order of the outfit (their shapes only place the marks; the
    // generator writes them as the ColliderMeshName files). False with a message when a mark is not
    // under any garment (a mark in plain sight would give the game away).
    static bool Build(const CharacterCast& cast, const CharacterDescription& character,
                      const BodySurface& surface, const std::vector<SkinnedMesh>& garmentColliders,
                      nlohmann::json& out, std::string& error);
};
