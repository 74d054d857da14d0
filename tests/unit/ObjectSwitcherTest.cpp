// The tool switcher on a guard built in code: a switch that cannot be made changes nothing and
// says nothing, and every switch that is made says so once.
#include "game/level/ObjectSwitcher.h"
#include "RuntimeFixture.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

namespace {

const char* const kToGun = "🔫 Switched to Gun";
const char* const kToThermometer = "🌡️ Switched to Thermometer";

// Log lines that read exactly `text`.
std::size_t Lines(const std::string& text) {
    std::size_t count = 0;
    for (const LogEntry& entry : Debug::Captured()) {
        count += entry.text == text ? 1 : 0;
    }
    return count;
}

// The guard holding the gun: the weapon root (tagged "Weapon") with the gun in it, the hidden
// thermometer and its read-out, and the switcher over both groups.
class Switcher : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        NewScene("Level4");
        weaponRoot = scene->CreateGameObject("WeaponRoot");
        weaponRoot->setTag("Weapon");
        gunModel = scene->CreateGameObject("Gun", weaponRoot->transform());
        gunModel->transform()->setPosition({0.4f, -0.3f, 0.8f});
        thermometer = scene->CreateGameObject("Thermometer");
        thermometer->transform()->setPosition({-0.2f, -0.5f, 0.6f});
        thermometer->SetActive(false);
        readout = scene->CreateGameObject("ThermoHud");
        readout->SetActive(false);
        switcher = scene->CreateGameObject("Switcher")->AddComponent<ObjectSwitcher>();
        switcher->gunObjects = {gunModel};
        switcher->thermometerObjects = {thermometer, readout};
        switcher->gunModel = gunModel;
        switcher->thermometerModel = thermometer;
        StepFrames(1); // finds the weapon root by its tag
        Debug::ClearCapture();
    }

    // Everything a switch changes, as one text.
    std::string State() const {
        std::ostringstream out;
        for (const GameObject* object : {weaponRoot, gunModel, thermometer, readout}) {
            const glm::vec3 p = object->transform()->position();
            out << object->name() << (object->activeSelf() ? " on " : " off ") << p.x << "," << p.y
                << "," << p.z << "; ";
        }
        out << "gun " << switcher->gun;
        return out.str();
    }

    GameObject* weaponRoot = nullptr;
    GameObject* gunModel = nullptr;
    GameObject* thermometer = nullptr;
    GameObject* readout = nullptr;
    ObjectSwitcher* switcher = nullptr;
};

TEST_F(Switcher, AMissingModelMakesEitherSwitchDoNothingNotEvenTheLogLine) {
    struct Case {
        const char* missing;
        bool toGun;
    };
    const Case cases[] = {{"gunModel", true},
                          {"gunModel", false},
                          {"thermometerModel", true},
                          {"thermometerModel", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "without " << c.missing << ", switching to "
                                        << (c.toGun ? "the gun" : "the thermometer"));
        switcher->gunModel = gunModel;
        switcher->thermometerModel = thermometer;
        // From the other tool in hand, so that any part of a switch that went ahead would show.
        if (c.toGun) {
            switcher->SwitchToThermometer();
        } else {
            switcher->SwitchToGun();
        }
        (std::string(c.missing) == "gunModel" ? switcher->gunModel : switcher->thermometerModel) =
            nullptr;
        const std::string before = State();
        Debug::ClearCapture();
        if (c.toGun) {
            switcher->SwitchToGun();
        } else {
            switcher->SwitchToThermometer();
        }
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Debug::CapturedCount(), 0u) << Debug::Captured().front().text;
    }
}

TEST_F(Switcher, EachSwitchSaysSoOnceEvenToTheToolInHand) {
    switcher->SwitchToGun();
    switcher->SwitchToGun();
    EXPECT_EQ(Lines(kToGun), 2u);
    EXPECT_TRUE(gunModel->activeSelf());
    EXPECT_FALSE(thermometer->activeSelf());
    EXPECT_FALSE(readout->activeSelf());
    EXPECT_TRUE(weaponRoot->activeSelf());

    switcher->SwitchToThermometer();
    switcher->SwitchToThermometer();
    EXPECT_EQ(Lines(kToThermometer), 2u);
    EXPECT_EQ(Lines(kToGun), 2u);
    EXPECT_FALSE(gunModel->activeSelf());
    EXPECT_TRUE(thermometer->activeSelf());
    EXPECT_TRUE(readout->activeSelf());
    EXPECT_FALSE(weaponRoot->activeSelf());
}

} // namespace
