// The interaction ray on a scene built in code: the button follows the nearest hit through the
// centre of the view, the layer choice, and the use button's two behaviours.
#include "game/checkpoint/CameraCenterRaycast.h"
#include "RuntimeFixture.h"
#include "game/level/GameManager.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

// Steps a small scene frame by frame and reads whether the interaction button's object is active
// afterwards. The camera stands at the origin and the boxes lie along its +z axis, so a box's z
// decides which is met first, while its tag and layer decide whether that hit counts. Tests change
// a box or a setting of the ray, step a frame and look again. A second fixture adds the guard's
// devices and an animator, and reaches the use action directly or through the key.
constexpr int kOwnLayer = 9;

// The guard's camera at the origin looking along +z, with the interaction button.
class InteractionRay : public RuntimeFixture {
protected:
    // No frame runs here, so a test can still add boxes or change the ray before Start.
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        Screen::SetSize(1280, 720);
        NewScene("Level3");
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = "Level3";
        GameObject* eye = scene->CreateGameObject("Eye");
        eye->setTag("MainCamera");
        eye->AddComponent<Camera>();
        button = scene->CreateGameObject("InteractButton");
        ray = scene->CreateGameObject("Ray")->AddComponent<CameraCenterRaycast>();
        ray->interactButton = button;
    }

    // The box is 0.2 deep, so its front face lies 0.1 nearer than z: a box at 3 is met at 2.9, one
    // at 5.5 at 5.4.
    GameObject* Box(const std::string& name, float z, const std::string& tag, int layer = 0) {
        GameObject* box = scene->CreateGameObject(name);
        box->setTag(tag);
        box->setLayer(layer);
        box->transform()->setPosition({0, 0, z});
        box->AddComponent<BoxCollider>()->setSize({1, 1, 0.2f});
        return box;
    }
    bool Shown() const { return button->activeSelf(); }

    GameManager* level = nullptr;
    GameObject* button = nullptr;
    CameraCenterRaycast* ray = nullptr;
};

TEST_F(InteractionRay, TheButtonFollowsTheNearestHitFrameByFrame) {
    GameObject* thermometer = Box("Thermometer", 3, "Interactable");
    StepFrames(1);
    EXPECT_TRUE(Shown());

    // Its face at 1.9 lies before the thermometer's at 2.9, so the ray must judge the nearest
    // collider and not search on for a matching tag.
    GameObject* wall = Box("Wall", 2, "Untagged");
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "an untagged collider in front hides it";

    wall->SetActive(false);
    StepFrames(1);
    EXPECT_TRUE(Shown());

    thermometer->transform()->setPosition({0, 0, 5.5f});
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "beyond the ray's 5 units";
    // The face at 5.4 is now within reach.
    ray->rayDistance = 6;
    StepFrames(1);
    EXPECT_TRUE(Shown());

    ray->targetTag = "Pickup";
    StepFrames(1);
    EXPECT_FALSE(Shown());
}

TEST_F(InteractionRay, StartHidesTheButtonBeforeAnyRay) {
    // The button is still active as created, which gives the check after the first frame its
    // meaning.
    EXPECT_TRUE(Shown());
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "nothing in front";
}

TEST_F(InteractionRay, AnEmptyLayerChoiceTestsTheDefaultLayersAndAChoiceExactlyItsOwn) {
    Box("Thermometer", 3, "Interactable");
    // Nearer than the thermometer and untagged, so it would hide the button if the ray tested its
    // layer.
    GameObject* glass = Box("Glass", 2, "Untagged", Layers::kIgnoreRaycast);
    StepFrames(1);
    EXPECT_TRUE(Shown()) << "the default layers pass through Ignore Raycast";

    GameObject* screen = Box("Screen", 1.5f, "Untagged", kOwnLayer);
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "every other layer is a default one";

    // rayLayer is a bit mask, not a layer number: 1 << 9 is 512.
    ray->rayLayer = 1 << kOwnLayer;
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "the chosen layer's untagged screen";
    screen->SetActive(false);
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "the thermometer is not on the chosen layer";

    // The thermometer on layer 0 is outside this mask, so only the retagged glass can bring the
    // button up.
    ray->rayLayer = 1 << Layers::kIgnoreRaycast;
    glass->setTag("Interactable");
    StepFrames(1);
    EXPECT_TRUE(Shown()) << "a chosen Ignore Raycast layer is tested";
}

// The guard with its three devices and the thermometer on the desk.
class UseButton : public InteractionRay {
protected:
    void SetUp() override {
        InteractionRay::SetUp();
        GameObject* guard = scene->CreateGameObject("Player");
        movement = guard->AddComponent<FirstPersonMovement>();
        // The order matters, since the tests address the devices by index: 0 is StartDevice, 1
        // Scanner, 2 HandThermometer.
        for (const char* name : {"StartDevice", "Scanner", "HandThermometer"}) {
            GameObject* device = scene->CreateGameObject(name);
            device->SetActive(false);
            movement->PlayerDevices.push_back(device);
        }
        thermometer = Box("Thermometer", 3, "Interactable");
        std::string error;
        // No transition joins the two states, so the animator gets to New Animation only by being
        // told to play it.
        controller = AnimatorController::FromJson(nlohmann::json::parse(R"({"parameters": [],
                "states": [{"name": "Idle"}, {"name": "New Animation"}]})"),
                                                  error);
        ASSERT_NE(controller, nullptr) << error;
        animator = thermometer->AddComponent<Animator>();
        animator->setController(controller);
    }

    FirstPersonMovement* movement = nullptr;
    GameObject* thermometer = nullptr;
    std::shared_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
};

TEST_F(UseButton, TakesUpTheThermometerIntoTheGuardsHand) {
    StepFrames(1);
    // Read after the first frame and compared later, so the test holds whichever state the first
    // frame leaves this device in.
    const bool startDevice = movement->PlayerDevices[0]->activeSelf();
    ray->onClickUseButton(thermometer);
    EXPECT_FALSE(thermometer->activeSelf());
    EXPECT_TRUE(movement->PlayerDevices[2]->activeSelf());
    EXPECT_EQ(movement->PlayerDevices[0]->activeSelf(), startDevice)
        << "the others stay as they are";
    EXPECT_FALSE(movement->PlayerDevices[1]->activeSelf());
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "nothing left in front";
}

TEST_F(UseButton, InLevel8PlaysTheObjectsAnimationInstead) {
    level->LevelName = "Level8";
    StepFrames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    ray->onClickUseButton(thermometer);
    EXPECT_EQ(animator->currentStateName(), "New Animation");
    EXPECT_TRUE(thermometer->activeSelf());
    EXPECT_FALSE(movement->PlayerDevices[2]->activeSelf());
}

TEST_F(UseButton, TheInteractKeyPressesTheButtonOnlyWhileItIsUp) {
    auto* press = button->AddComponent<Button>();
    int presses = 0;
    press->onClick.AddListener(this, [&] { ++presses; });
    TapKey(KeyCode::E);
    EXPECT_EQ(presses, 1);

    press->interactable = false;
    TapKey(KeyCode::E);
    EXPECT_EQ(presses, 1) << "a button that cannot be pressed by hand is not pressed by key";

    press->interactable = true;
    // The box spans x from 2.5 to 3.5 there, so a ray along x 0 misses it.
    thermometer->transform()->setPosition({3, 0, 3}); // out of the centre of the view
    // TapKey steps frames itself, so the ray sees the moved box without a StepFrames here.
    TapKey(KeyCode::E);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(presses, 1);
}

} // namespace
