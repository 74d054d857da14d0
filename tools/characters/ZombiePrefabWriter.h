// The scene data of one figure of the outbreak. A zombie: root on the layer "Zombie" with its
// capsule (what the gun's ray hits), an upright rigid body, its health, the Zombie animator, its
// behaviour and its voice (groans, the attack's snarl, the death rattle, the hit and the roof
// jump). A person (Patient Zero before he turns): capsule and the people's animator, nothing
// that would put him in the queue. Both have the skeleton, skin, eyes, hair and clothes on the
// layer "cloth"; nobody scans them, so the clothes carry no colliders.
#pragma once

#include "BodySurface.h"
#include "ZombieDescription.h"

#include <nlohmann/json.hpp>

#include <string>

class ZombiePrefabWriter {
public:
    // "zombies/ZombieA_Body" and so on: what the prefab names and the mesh files are called.
    static std::string MeshName(const ZombieFigure& figure, const std::string& piece);

    static nlohmann::json Build(const ZombieCast& cast, const ZombieFigure& figure,
                                const BodySurface& surface);
};
