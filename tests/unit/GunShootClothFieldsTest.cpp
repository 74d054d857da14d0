// The scanner beam's reflected table: every field scene data, scripts and the dump can name, in
// declared order, with the defaults a new beam starts from.
#include "game/checkpoint/GunShootCloth.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GunShootClothFields, TheTableNamesEveryFieldInOrderWithItsDefault) {
    const std::vector<std::string> expected = {
        "firePoint",      "range",         "holeRadiusWorld",  "holeSoftness",
        "lastRenderer",   "mpb",           "detectionMask",    "alertActive",
        "hitViruses",     "beamParticles", "smoothedHitPoint", "hasLastHit",
        "smoothSpeed",    "isScanning",    "currentScanValue", "scanIncreaseRate",
        "scanMeterImage", "alertQueue"};
    std::vector<std::string> names;
    for (const FieldInfo& field : GunShootCloth::StaticType().fields) {
        names.push_back(field.name);
    }
    EXPECT_EQ(names, expected);

    GunShootCloth fresh;
    EXPECT_EQ(fresh.range, 100.0f);
    EXPECT_EQ(fresh.holeRadiusWorld, 0.08f);
    EXPECT_EQ(fresh.holeSoftness, 0.02f);
    EXPECT_EQ(fresh.detectionMask, 0);
    EXPECT_FALSE(fresh.alertActive);
    EXPECT_TRUE(fresh.hitViruses.empty());
    EXPECT_EQ(fresh.smoothedHitPoint, glm::vec3(0.0f));
    EXPECT_FALSE(fresh.hasLastHit);
    EXPECT_EQ(fresh.smoothSpeed, 20.0f);
    EXPECT_FALSE(fresh.isScanning);
    EXPECT_EQ(fresh.currentScanValue, 0.0f);
    EXPECT_EQ(fresh.scanIncreaseRate, 0.06f);

    // The two that hold no plain value reach the dump as what they hold.
    const auto describe = [&fresh](const char* name) {
        const FieldInfo* field = GunShootCloth::StaticType().FindField(name);
        if (field == nullptr || field->type->describe == nullptr) {
            return std::string("no description");
        }
        return field->type->describe(field->address(&fresh));
    };
    fresh.mpb.SetFloat(GunShootCloth::ID_Radius, 0.08f);
    EXPECT_EQ(describe("mpb"), "values: 1");
    EXPECT_EQ(describe("alertQueue"), "pending: 0");
}

} // namespace
