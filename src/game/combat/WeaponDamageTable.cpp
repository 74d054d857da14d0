/*
 * Holds the damage numbers as a map of maps, weapon first and then material, and describes them to
 * the reflection layer as text. Start fills the map and GetDamage searches it in the same order. A
 * miss comes back as 0, which ShotDamage turns into kFallbackDamage, so shots fired before Start
 * has filled the map deal the fallback too.
 */
#include "game/combat/WeaponDamageTable.h"

#include "platform/core/Reflection.h"

std::vector<std::pair<std::string, int>> EnumNames<WeaponType>::Get() {
    // The numbers must match the enum's values, because nameOf finds a name by comparing them with
    // the cast enum.
    return {{"Semi", 0}, {"Auto", 1}, {"Laser", 2}};
}

const FieldType& FieldTraits<DamageRows>::Type() {
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Opaque;
        t.typeName = "damage table";
        t.describe = [](const void* field) -> std::string {
            const auto& rows = *static_cast<const DamageRows*>(field);
            std::string text;
            const auto weapons = EnumNames<WeaponType>::Get();
            const auto materials = EnumNames<MaterialType>::Get();
            // A value without a name is written as its number, so a new enum entry still shows up
            // in the text.
            auto nameOf = [](const auto& names, int value) {
                for (const auto& [name, number] : names) {
                    if (number == value) {
                        return name;
                    }
                }
                return std::to_string(value);
            };
            // The map's order puts rows in enum order, as "Semi: ...; Auto: ...; Laser: ...". The
            // separator is added only once there is text, so none leads the line.
            for (const auto& [weapon, row] : rows) {
                text += text.empty() ? "" : "; ";
                text += nameOf(weapons, static_cast<int>(weapon)) + ":";
                for (const auto& [material, damage] : row) {
                    text += " " + nameOf(materials, static_cast<int>(material)) + " " +
                            std::to_string(damage);
                }
            }
            return text.empty() ? std::string("empty") : text;
        };
        return t;
    }();
    return type;
}

REFLECT_BEGIN(WeaponDamageTable, Behaviour) {
    t.Field("damageTable", &WeaponDamageTable::damageTable);
}

void WeaponDamageTable::Start() {
    // Walls and zombies have no entry on purpose: every weapon deals them the fallback.
    damageTable = {
        {WeaponType::Semi,
         {{MaterialType::Wood, 5},
          {MaterialType::Metal, 5},
          {MaterialType::Barrel, 8},
          {MaterialType::Skin, 10},
          {MaterialType::Stone, 10}}},
        {WeaponType::Auto,
         {{MaterialType::Wood, 3},
          {MaterialType::Metal, 3},
          {MaterialType::Barrel, 4},
          {MaterialType::Skin, 6},
          {MaterialType::Stone, 4}}},
        {WeaponType::Laser,
         {{MaterialType::Wood, 99},
          {MaterialType::Metal, 99},
          {MaterialType::Barrel, 33},
          {MaterialType::Skin, 99},
          {MaterialType::Stone, 33}}},
    };
}

std::int32_t WeaponDamageTable::GetDamage(WeaponType weaponType, MaterialType materialType) const {
    // Uses find because operator[] would insert an empty row for an unknown weapon and cannot be
    // called from a const method.
    const auto row = damageTable.find(weaponType);
    if (row == damageTable.end()) {
        return 0;
    }
    const auto entry = row->second.find(materialType);
    return entry == row->second.end() ? 0 : entry->second;
}
