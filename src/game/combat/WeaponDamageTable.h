// The scene's table of damage by weapon and by the material that a shot meets.
#pragma once

#include "game/combat/ObjectHealth.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectionFwd.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A weapon's row of the table; set per weapon in scene data, so the numbers never change.
enum class WeaponType : std::int32_t {
    Semi = 0,
    Auto = 1,
    Laser = 2,
};
template <> struct EnumNames<WeaponType> { static std::vector<std::pair<std::string, int>> Get(); };

using DamageRows = std::map<WeaponType, std::map<MaterialType, std::int32_t>>;
// The table is built in code; scene data and scripts can only look at it.
template <> struct FieldTraits<DamageRows> { static const FieldType& Type(); };

class WeaponDamageTable : public Behaviour {
    REFLECT_COMPONENT(WeaponDamageTable)
public:
    // Damage a shot deals when the table has nothing for its weapon and material.
    static constexpr std::int32_t kFallbackDamage = 10;

    // Empty until the first frame, then filled with the game's numbers.
    DamageRows damageTable;

    void Start() override;

    // The entry, or 0 when the table has none.
    std::int32_t GetDamage(WeaponType weaponType, MaterialType materialType) const;
};
