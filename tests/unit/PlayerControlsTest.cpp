// The guard's movement, look, jump and zoom on a small floor built in code, driven through the
// input map as keys, axes and the scroll wheel would drive them.
#include "RuntimeFixture.h"
#include "game/player/Crouch.h"
#include "game/player/FirstPersonLook.h"
#include "game/player/FirstPersonMovement.h"
#include "game/player/GroundCheck.h"
#include "game/player/Jump.h"
#include "game/player/JumpLift.h"
#include "game/player/MouseLookCapture.h"
#include "game/player/Zoom.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/TouchPad.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A floor with its top at y = 0 and the guard's rig standing on it: the capsule with the
// movement and the crouch, the jump body with its lift, the ground check, the camera with the
// look and the zoom.
class GuardRig : public RuntimeFixture {
protected:
    // Google Test makes a new fixture object for each test, so each one starts with its own empty
    // in-memory preferences, and a sensitivity or device index saved in one test can't reach the
    // next.
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        store = PreferenceStore::Open(":memory:");
        PlayerPrefs::Use(store.get());
    }
    // PlayerPrefs was handed a raw pointer to the store, so it is unhooked here, before the
    // fixture's members are destroyed and the store goes with them.
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    // Makes a new scene and points the fixture's raw pointers at its objects, so it comes before
    // anything that uses them, and a test may call it again for a second rig. The default start is
    // 0.02 above the floor, which is why many tests step ten frames before they measure.
    void Build(glm::vec3 feet = {0, 0.02f, 0}) {
        NewScene("Rig");
        // The floor reaches 10 units from the middle each way. The longest walk here, one second
        // of running at 9 units a second, ends a little past z = 9 and so stays on it.
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});

        GameObject* player = scene->CreateGameObject("Player");
        player->transform()->setPosition(feet);
        controller = player->AddComponent<CharacterController>();
        controller->setHeight(1.8f);
        controller->setRadius(0.35f);
        // Half of the 1.8 height puts the capsule's bottom at the player's own origin. Feet()
        // depends on this: it returns the transform's position as it is.
        controller->setCenter({0, 0.9f, 0});

        GameObject* head = scene->CreateGameObject("Camera");
        head->transform()->SetParent(player->transform(), false);
        head->transform()->setLocalPosition({0, 1.65f, 0});
        camera = head->AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
        look = head->AddComponent<FirstPersonLook>();
        // The look turns the whole player sideways through this transform, so walking follows the
        // view; the sensitivity test compares the player's yaw with the look's.
        look->character = player->transform();
        zoom = head->AddComponent<Zoom>();

        GameObject* feetObject = scene->CreateGameObject("GroundCheck");
        feetObject->transform()->SetParent(player->transform(), false);
        ground = feetObject->AddComponent<GroundCheck>();

        movement = player->AddComponent<FirstPersonMovement>();
        crouch = player->AddComponent<Crouch>();
        crouch->headToLower = head->transform();
        // With no gradual head movement the camera is at its crouched or standing height within
        // the two frames the crouch tests wait.
        crouch->headSpeed = 0.0f;

        GameObject* bodyObject = scene->CreateGameObject("JumpBody");
        bodyObject->transform()->SetParent(player->transform(), false);
        body = bodyObject->AddComponent<Rigidbody>();
        // The jump body hangs under the player, whose fall is worked out by the movement in
        // moveDirection, so this body gets no gravity of its own; frozen rotation keeps it from
        // tipping.
        body->setUseGravity(false);
        body->setFreezeRotation(true);
        jump = bodyObject->AddComponent<Jump>();
        jump->groundCheck = ground;
        lift = bodyObject->AddComponent<JumpLift>();
        lift->movement = movement;
        // Awake has run for everything above by now; the crouch takes the standing sizes there.
        crouch->Awake();
    }

    // Takes the centre and the full size, so the faces lie half a size away: the beam at height
    // 1.45 with size 0.2 fills 1.35 to 1.55.
    void Box(const std::string& name, glm::vec3 center, glm::vec3 size) {
        GameObject* object = scene->CreateGameObject(name);
        object->transform()->setPosition(center);
        object->AddComponent<BoxCollider>()->setSize(size);
    }

    // Puts one event in the input queue and steps nothing, so a test sees its effect after the
    // next StepFrames. Fields that a kind of event doesn't use keep their zero or empty defaults.
    void Send(InputEvent::Kind kind, KeyCode key = KeyCode::None, std::string name = {},
              float value = 0.0f) {
        InputEvent e{};
        e.kind = kind;
        e.key = key;
        e.name = std::move(name);
        e.value = value;
        runtime.Get<InputState>().QueueEvent(std::move(e));
    }
    void Key(KeyCode key, bool down) {
        Send(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key);
    }
    // An axis keeps its value until another event changes it: one call with 1 walks the guard for
    // as many frames as follow, and a call with 0 stops him.
    void Axis(const std::string& axis, float value) {
        Send(InputEvent::Kind::Axis, KeyCode::None, axis, value);
    }
    glm::vec3 Feet() const { return controller->transform()->position(); }

    // The fixture owns the store. The pointers after it are null until Build and then refer to
    // objects in the current scene, so a second Build replaces them all.
    std::unique_ptr<PreferenceStore> store;
    CharacterController* controller = nullptr;
    FirstPersonMovement* movement = nullptr;
    Crouch* crouch = nullptr;
    FirstPersonLook* look = nullptr;
    Zoom* zoom = nullptr;
    Camera* camera = nullptr;
    GroundCheck* ground = nullptr;
    Rigidbody* body = nullptr;
    Jump* jump = nullptr;
    JumpLift* lift = nullptr;
};

// Speed and running are expected separately because they can disagree: with both keys down the
// guard counts as running and still moves at the crouch's 2.5.
struct SpeedCase {
    const char* name;
    bool canRun;
    bool runKey;
    bool crouched;
    float speed;  // units over one second
    bool running; // IsRunning while walking
};

class GuardSpeed : public GuardRig, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(GuardSpeed, WalksAtTheSpeedTheKeysAndTheOverrideGive) {
    const SpeedCase& c = GetParam();
    Build();
    movement->canRun = c.canRun;
    StepFrames(10); // settle on the floor
    if (c.crouched) {
        Key(KeyCode::C, true);
    }
    if (c.runKey) {
        Key(KeyCode::LeftShift, true);
    }
    Axis("Vertical", 1.0f);
    // The queued keys and the axis take effect in this frame, before the start is read, so the 60
    // frames measured are all at the final speed.
    StepFrames(1);
    const float start = Feet().z;
    StepFrames(60); // one second
    const float speed = Feet().z - start;
    EXPECT_NEAR(speed, c.speed, 0.1f) << c.name;
    EXPECT_EQ(movement->IsRunning(), c.running) << c.name;
    EXPECT_EQ(crouch->IsCrouched(), c.crouched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardSpeed,
    ::testing::Values(SpeedCase{"walk", true, false, false, 5.0f, false},
                      SpeedCase{"run", true, true, false, 9.0f, true},
                      SpeedCase{"run key while running is off", false, true, false, 5.0f, false},
                      SpeedCase{"crouched", true, false, true, 2.5f, false},
                      SpeedCase{"crouched with the run key", true, true, true, 2.5f, true}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) {
        // Test names may hold only letters, digits and underscores, so "run key while running is
        // off" becomes "run_key_while_running_is_off". Two cases whose names differ only in
        // punctuation would clash.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters where char is signed: std::isalnum is undefined for negative values
            // other than EOF.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(GuardRig, CrouchShrinksTheCapsuleLowersTheCameraAndStandsOnlyWithRoom) {
    Build();
    StepFrames(10);
    const float feet = Feet().y;
    Key(KeyCode::LeftControl, true);
    StepFrames(2);
    EXPECT_TRUE(crouch->IsCrouched());
    EXPECT_FLOAT_EQ(controller->height(), crouch->crouchHeight);
    EXPECT_NEAR(crouch->headToLower->localPosition().y, crouch->crouchYLocalPosition, 1e-4f);
    EXPECT_NEAR(Feet().y, feet, 0.02f) << "crouching keeps the feet on the floor";

    // Under a low beam the guard stays down after letting go, and rises once clear of it.
    Box("Beam", {0, 1.45f, 0}, {2, 0.2f, 2});
    // The beam's underside is at 1.35, below the top of a standing 1.8 capsule. It was added with
    // the guard already down, so letting go of the key now asks him to rise into it.
    Key(KeyCode::LeftControl, false);
    StepFrames(5);
    EXPECT_TRUE(crouch->IsCrouched()) << "no room above: still crouched";
    EXPECT_EQ(movement->speedOverrides.size(), 1u);
    // The beam ends at z = 1 and the capsule's radius is 0.35, so he is clear of it from z = 1.35.
    // The crouched walk takes him to about 1.67.
    Axis("Vertical", 1.0f);
    StepFrames(40); // 2.5 units/s for 2/3 s takes him out from under the beam
    Axis("Vertical", 0.0f);
    StepFrames(2);
    // Standing up has to undo everything the crouch changed, so the state, the speed override, the
    // capsule and the camera are each checked.
    EXPECT_FALSE(crouch->IsCrouched());
    EXPECT_TRUE(movement->speedOverrides.empty());
    EXPECT_FLOAT_EQ(controller->height(), 1.8f);
    EXPECT_NEAR(crouch->headToLower->localPosition().y, 1.65f, 1e-4f);
}

// Speed overrides from two owners: the crouch's and another (a carried load, say) added first.
// The one added last sets the walk, and each owner takes away only its own.
TEST_F(GuardRig, TheLastSpeedOverrideSetsTheWalkAndEachOwnerRemovesOnlyItsOwn) {
    Build();
    StepFrames(10);
    Axis("Vertical", 1.0f);
    // Twelve frames are a fifth of a second, hence the factor of 5: 0.5 units covered reads as 2.5
    // a second. The frame before the start lets a key queued just earlier take effect, or the old
    // speed would leak into the measurement.
    const auto walked = [this] { // units a second over the next 12 frames
        StepFrames(1);
        const float start = Feet().z;
        StepFrames(12);
        return (Feet().z - start) * 5.0f;
    };
    // The address of this variable is the owner's key for Add and Remove; its value is not used.
    const int load = 0;
    movement->speedOverrides.Add(&load, [] { return 1.0f; });
    EXPECT_NEAR(walked(), 1.0f, 0.05f) << "the load alone";
    Key(KeyCode::C, true);
    EXPECT_NEAR(walked(), 2.5f, 0.05f) << "the crouch came last";
    // The crouch's override was on top, so removing it must uncover the load's 1.0 and not the
    // plain walking speed of 5.
    Key(KeyCode::C, false);
    EXPECT_NEAR(walked(), 1.0f, 0.05f) << "standing up leaves the load's override";
    EXPECT_EQ(movement->speedOverrides.size(), 1u);
    movement->speedOverrides.Remove(&load);
    EXPECT_NEAR(walked(), 5.0f, 0.05f);
}

// The crouch switched off mid-crouch gives the walk back; switched on again with the key still
// held it is crouched, so it must slow the walk again; let go, it stands with nothing left over.
TEST_F(GuardRig, ACrouchSwitchedOffAndOnAgainKeepsItsOverrideInStepWithTheCrouch) {
    Build();
    StepFrames(10);
    Key(KeyCode::C, true);
    StepFrames(2);
    ASSERT_TRUE(crouch->IsCrouched());
    ASSERT_EQ(movement->speedOverrides.size(), 1u);

    // No frame is stepped before the next check, so switching the component off must itself take
    // the override away and not leave that to a later update.
    crouch->setEnabled(false);
    EXPECT_TRUE(movement->speedOverrides.empty()) << "a switched-off crouch slows no one";
    StepFrames(2);
    // C has been down since before the switch-off and no new press is sent, so the crouch has to
    // come back from the key being held, not from the moment it went down.
    crouch->setEnabled(true);
    StepFrames(2);
    EXPECT_TRUE(crouch->IsCrouched());
    ASSERT_EQ(movement->speedOverrides.size(), 1u) << "crouched again, so slow again";
    EXPECT_FLOAT_EQ(movement->speedOverrides.Last(), crouch->movementSpeed);

    // Twice over: the override is not added a second time.
    crouch->setEnabled(false);
    // Again no frame runs before the count, so enabling must put the override back at once, and
    // exactly one of it.
    crouch->setEnabled(true);
    EXPECT_EQ(movement->speedOverrides.size(), 1u);

    Key(KeyCode::C, false);
    StepFrames(2);
    EXPECT_FALSE(crouch->IsCrouched());
    EXPECT_TRUE(movement->speedOverrides.empty());
    EXPECT_FLOAT_EQ(controller->height(), 1.8f);
}

TEST_F(GuardRig, WalkingOffALedgeFallsFromMinusOneAddingGravityEachFrame) {
    // The ledge runs from z = 8.4 to 9.6 with its top at y = 2, so he starts 0.3 from the far
    // edge. The main floor lies 2 units below, far enough for five frames of free fall.
    Build({0, 2.02f, 9.3f});
    Box("Ledge", {0, 1, 9}, {2, 2, 1.2f});
    StepFrames(10);
    ASSERT_TRUE(controller->isGrounded());
    // On the ground the downward speed stays at -1 and does not add up; otherwise stepping off a
    // ledge would begin with all the speed gathered while standing.
    EXPECT_FLOAT_EQ(movement->moveDirection.y, -1.0f);
    Axis("Vertical", 1.0f);
    int frame = 0;
    // The limit of 120 frames makes a guard who never leaves the ledge fail the next assertion,
    // where the loop would otherwise run for ever.
    while (controller->isGrounded() && frame < 120) {
        StepFrames(1);
        ++frame;
    }
    ASSERT_FALSE(controller->isGrounded()) << "never walked off";
    EXPECT_FLOAT_EQ(movement->moveDirection.y, -1.0f) << "the fall starts from the ground's -1";
    const float g = Physics::gravity().y;
    for (int i = 1; i <= 5; ++i) {
        StepFrames(1);
        // Each airborne frame adds one frame's gravity. Were gravity -9.81, the third frame would
        // read -1 - 3 * 9.81 / 60, about -1.49.
        EXPECT_NEAR(movement->moveDirection.y, -1.0f + g * static_cast<float>(kFrameSeconds) * i,
                    1e-4f)
            << "airborne frame " << i;
    }
}

TEST_F(GuardRig, JumpLiftsTheGuardAndLandsHim) {
    Build();
    StepFrames(10);
    const float floor = Feet().y;
    int jumps = 0;
    // The listener holds a reference to the local counter, so it is removed at the end of the
    // test, before the counter goes out of scope. The fixture's address is the key for that.
    jump->Jumped.AddListener(this, [&jumps] { ++jumps; });
    Send(InputEvent::Kind::ButtonDown, KeyCode::None, "Jump");
    StepFrames(1);
    Send(InputEvent::Kind::ButtonUp, KeyCode::None, "Jump");
    EXPECT_EQ(jumps, 1);
    float peak = floor;
    bool leftGround = false;
    // A second and a half covers both the rise and the landing. Height and ground contact are
    // noted in each frame because at the end he is standing again and neither would show the jump.
    for (int i = 0; i < 90; ++i) {
        StepFrames(1);
        peak = std::max(peak, Feet().y);
        leftGround = leftGround || !ground->isGrounded;
    }
    EXPECT_TRUE(leftGround);
    EXPECT_GT(peak - floor, 0.3f) << "a visible jump";
    EXPECT_LT(peak - floor, 1.0f);
    EXPECT_NEAR(Feet().y, floor, 0.02f) << "back on the floor";
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_FALSE(lift->rising());

    // In the air a second press does nothing: the ground check says no.
    Send(InputEvent::Kind::ButtonDown, KeyCode::None, "Jump");
    StepFrames(1);
    Send(InputEvent::Kind::ButtonUp, KeyCode::None, "Jump");
    // The button has been released, so what follows is a fresh press, and about a tenth of a
    // second after take-off he is still in the air.
    StepFrames(6);
    Send(InputEvent::Kind::ButtonDown, KeyCode::None, "Jump");
    StepFrames(1);
    // Two counts the first jump and the second one from the floor; a third would mean the airborne
    // press got through.
    EXPECT_EQ(jumps, 2) << "the press in the air was refused";
    jump->Jumped.RemoveListeners(this);
}

TEST_F(GuardRig, JumpUnderALowCeilingEndsAtTheCeiling) {
    Build();
    // The ceiling's underside is at 2.0, which leaves 0.2 above a standing guard. The jump test
    // shows an open jump rising more than 0.3, so this one has to meet the ceiling.
    Box("Ceiling", {0, 2.1f, 0}, {4, 0.2f, 4});
    StepFrames(10);
    Send(InputEvent::Kind::ButtonDown, KeyCode::None, "Jump");
    StepFrames(1);
    float peak = 0.0f;
    for (int i = 0; i < 90; ++i) {
        StepFrames(1);
        // Feet plus the standing height gives the top of the capsule, to be compared with the
        // underside at 2.0.
        peak = std::max(peak, Feet().y + 1.8f);
    }
    EXPECT_LE(peak, 2.0f + 0.01f) << "the head never enters the ceiling";
    EXPECT_TRUE(controller->isGrounded());
}

TEST_F(GuardRig, ZoomStaysWithinItsLimits) {
    Build();
    StepFrames(1);
    const auto scroll = [this](float dy) {
        Send(InputEvent::Kind::Scroll, KeyCode::None, {}, dy);
        StepFrames(1);
    };
    // One unit of scroll is worth 0.05 of zoom, and the view narrows evenly from 60 degrees at 0
    // to 15 at 1: half zoom gives 60 - 0.5 * 45 = 37.5.
    scroll(20.0f);
    EXPECT_FLOAT_EQ(zoom->currentZoom, 1.0f) << "20 at sensitivity 1 is full zoom";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 15.0f);
    scroll(5.0f);
    EXPECT_FLOAT_EQ(zoom->currentZoom, 1.0f);
    // Coming back to exactly 0.5 shows that the scroll beyond the limit was dropped. Had the extra
    // 0.25 been kept, this would give 0.75.
    scroll(-10.0f);
    EXPECT_FLOAT_EQ(zoom->currentZoom, 0.5f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 37.5f);
    scroll(-40.0f);
    EXPECT_FLOAT_EQ(zoom->currentZoom, 0.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(GuardRig, AHeldZoomNarrowsTheViewOnlyWhileHeldAndKeepsTheWheels) {
    Build();
    StepFrames(1);
    Send(InputEvent::Kind::Scroll, KeyCode::None, {}, 10.0f); // the wheel: half zoom, kept
    StepFrames(1);
    struct Case {
        float held; // the "Zoom" axis (a pad's left trigger)
        float fieldOfView;
    };
    const std::vector<Case> cases = {
        {1.0f, 15.0f},  // fully zoomed while held
        {0.8f, 24.0f},  // as far as held
        {0.25f, 37.5f}, // less than the wheel's: the wheel's shows
        {0.0f, 37.5f},  // let go: back to the wheel's
    };
    // The view follows the larger of the held value and the wheel's 0.5: 0.8 gives 60 - 0.8 * 45 =
    // 24, while 0.25 loses to the wheel and leaves 37.5.
    for (const Case& c : cases) {
        Axis("Zoom", c.held);
        StepFrames(1);
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.fieldOfView) << c.held;
        EXPECT_FLOAT_EQ(zoom->currentZoom, 0.5f) << "holding never moves the wheel's zoom";
    }
}

TEST_F(GuardRig, LookTakesTheSavedSensitivityAndSmoothsTowardsIt) {
    PlayerPrefs::SetFloat("CameraSensitivity", 0.5f);
    Build();
    Axis("Mouse X", 1.0f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(look->sensitivity, 0.5f);
    // Smoothing lets the first frame turn by 0.5 / 1.5, about 0.333, and not by the whole 0.5.
    EXPECT_NEAR(look->accumulatedLook().x, 0.5f / 1.5f, 1e-5f);
    float previous = look->accumulatedLook().x;
    float change = 0.0f;
    for (int i = 0; i < 30; ++i) {
        StepFrames(1);
        change = look->accumulatedLook().x - previous;
        previous = look->accumulatedLook().x;
    }
    EXPECT_NEAR(change, 0.5f, 1e-4f) << "the per-frame turn approaches the sensitivity";
    // Both angles are brought into one range first, so that -10 and 350 would count as the same
    // heading.
    EXPECT_NEAR(Rotation::Normalize360(controller->transform()->localEulerAngles().y),
                Rotation::Normalize360(previous), 1e-2f);
}

TEST_F(GuardRig, LookWithoutASavedSensitivityUsesPointTwo) {
    // The unsaved case has to come first: both rounds share one store, and the zero saved in the
    // second would still be there.
    for (const bool storedZero : {false, true}) {
        if (storedZero) {
            PlayerPrefs::SetFloat("CameraSensitivity", 0.0f);
        }
        Build();
        StepFrames(1);
        EXPECT_FLOAT_EQ(look->sensitivity, 0.2f) << (storedZero ? "stored 0" : "none stored");
    }
}

// The mouse as the window passes it on while it holds the mouse: `pixels` across, 10 a frame,
// then let go until the smoothed look has come to rest.
struct HalfTurnCase {
    const char* what;
    float saved; // "CameraSensitivity"; 0 for none saved
    float pixels;
};

TEST_F(GuardRig, AHalfTurnTakesRoughlyAThousandPixelsOfMouseAtTheDefaults) {
    // Pixels times sensitivity is 240 in both cases (1200 * 0.2 and 800 * 0.3), so both should
    // turn about equally far: 180 degrees, give or take 27.
    const HalfTurnCase cases[] = {
        {"before the menu saved a sensitivity (0.2)", 0.0f, 1200.0f},
        {"the menu's own default (0.3)", 0.3f, 800.0f},
    };
    for (const HalfTurnCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.saved != 0.0f) {
            PlayerPrefs::SetFloat("CameraSensitivity", c.saved);
        }
        Build();
        StepFrames(1);
        const float start = look->accumulatedLook().x;
        for (float sent = 0.0f; sent < c.pixels; sent += 10.0f) {
            InputEvent move{};
            move.kind = InputEvent::Kind::MouseMove;
            move.vector = {10.0f, 0.0f};
            move.captured = true;
            runtime.Get<InputState>().QueueEvent(move);
            StepFrames(1);
        }
        StepFrames(60);
        EXPECT_NEAR(look->accumulatedLook().x - start, 180.0f, 180.0f * 0.15f);
    }
}

TEST_F(GuardRig, AKeyTapIsAStepAndAHeldKeyReachesFullSpeed) {
    Build();
    StepFrames(10); // settle on the floor
    const float rest = Feet().z;
    Key(KeyCode::W, true);
    // At full speed a tenth of a second would cover 0.5 units. The limit of 0.4 below therefore
    // holds only if the key's value ramps up.
    StepSeconds(0.1);
    Key(KeyCode::W, false);
    StepSeconds(0.5);
    const float step = Feet().z - rest;
    EXPECT_GT(step, 0.05f) << "a tap moves the guard";
    EXPECT_LT(step, 0.4f) << "but only a step";

    const float before = Feet().z;
    Key(KeyCode::W, true);
    StepFrames(1);
    const float firstFrame = Feet().z - before;
    // Half of one full-speed frame is 0.5 * 5 / 60, about 0.042 units; a key that jumped straight
    // to full value would cover twice that.
    EXPECT_LT(firstFrame, 0.5f * 5.0f * static_cast<float>(kFrameSeconds)) << "eases in";
    StepSeconds(0.2);
    const float from = Feet().z;
    StepSeconds(1.0);
    EXPECT_NEAR(Feet().z - from, 5.0f, 0.05f) << "full walking speed once the ramp is done";
    Key(KeyCode::W, false);
    const float released = Feet().z;
    // Without a ramp down he would stop dead; at full speed all this time he would cover 1.0 unit.
    // The coast has to lie between the two.
    StepSeconds(0.2);
    const float coast = Feet().z - released;
    EXPECT_GT(coast, 0.0f);
    EXPECT_LT(coast, 5.0f * 0.2f) << "stops within the ramp";
    const float stopped = Feet().z;
    StepFrames(10);
    EXPECT_NEAR(Feet().z, stopped, 1e-4f);
}

TEST_F(GuardRig, TheWheelOverAScrollViewScrollsItInsteadOfZooming) {
    Build();
    GameObject* canvas = scene->CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    // A 400 x 300 log of 1000 units in the middle of the screen.
    GameObject* view = scene->CreateGameObject("Log", canvas->transform());
    auto* viewRect = view->AddComponent<RectTransform>();
    // Both anchors sit at the middle of the parent, so sizeDelta is the view's actual size. The
    // content below is anchored along the top edge instead: a width of 0 there means as wide as
    // the view, and it hangs down 1000 units.
    viewRect->setAnchorMin({0.5f, 0.5f});
    viewRect->setAnchorMax({0.5f, 0.5f});
    viewRect->setSizeDelta({400.0f, 300.0f});
    view->AddComponent<Image>();
    auto* log = view->AddComponent<ScrollRect>();
    GameObject* content = scene->CreateGameObject("Content", view->transform());
    auto* contentRect = content->AddComponent<RectTransform>();
    contentRect->setAnchorMin({0.0f, 1.0f});
    contentRect->setAnchorMax({1.0f, 1.0f});
    contentRect->setPivot({0.5f, 1.0f});
    contentRect->setSizeDelta({0.0f, 1000.0f});
    log->content = contentRect;
    StepFrames(1);
    // Starting halfway leaves room to scroll up, and it comes after a frame so that the layout has
    // been worked out.
    log->setVerticalNormalizedPosition(0.5f);

    struct Case {
        const char* what;
        glm::vec2 pointer;
        bool mouseHeld;
        bool scrolls;
    };
    const Case cases[] = {
        {"over the log", {640.0f, 360.0f}, false, true},
        {"beside the log", {20.0f, 20.0f}, false, false},
        {"the mouse held for looking, the hidden pointer last over the log",
         {640.0f, 360.0f},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiEventSystem::PointerMove(-1, c.pointer); // the mouse, no button down
        runtime.Get<InputState>().RequestMouseCapture(c.mouseHeld);
        const float position = log->verticalNormalizedPosition();
        const float zoomed = zoom->currentZoom;
        // Two units add 0.1 of zoom, so the two cases that zoom stay far below the limit of 1 and
        // the rise can be seen each time.
        Send(InputEvent::Kind::Scroll, KeyCode::None, "", 2.0f);
        StepFrames(1);
        EXPECT_EQ(log->verticalNormalizedPosition() > position, c.scrolls);
        EXPECT_EQ(zoom->currentZoom > zoomed, !c.scrolls);
    }
}

TEST_F(GuardRig, PitchStopsAtStraightUpAndDown) {
    Build();
    // An input this large would carry the pitch far past 90 degrees within a few frames, so exact
    // values of 90 and -90 show the clamp at work.
    Axis("Mouse Y", 1000.0f);
    StepFrames(5);
    EXPECT_FLOAT_EQ(look->accumulatedLook().y, 90.0f);
    Axis("Mouse Y", -1000.0f);
    StepFrames(10);
    EXPECT_FLOAT_EQ(look->accumulatedLook().y, -90.0f);
    const glm::vec3 forward = look->transform()->forward();
    EXPECT_NEAR(forward.y, -1.0f, 1e-4f) << "the mouse pulled down looks straight down";
}

TEST_F(GuardRig, DisabledMovementNeitherWalksNorFalls) {
    // He hangs a full unit above the floor, so gravity would show as well as walking.
    Build({0, 1.0f, 0});
    movement->setEnabled(false);
    Axis("Vertical", 1.0f);
    StepFrames(30);
    EXPECT_FLOAT_EQ(Feet().y, 1.0f);
    EXPECT_FLOAT_EQ(Feet().z, 0.0f);
}

TEST_F(GuardRig, TheScannerOfferOpensAtItsTriggerAndTakingItTwiceLeavesDeviceOne) {
    Build();
    std::vector<GameObject*> devices;
    for (const char* name : {"Scanner", "ScannerPro", "Thermometer"}) {
        devices.push_back(scene->CreateGameObject(name));
        // The order of adding sets the indices: 0 is the scanner, 1 the one the purchase gives, 2
        // the thermometer.
        movement->PlayerDevices.emplace_back(devices.back());
    }
    devices[2]->SetActive(false);
    GameObject* panel = scene->CreateGameObject("Panel");
    panel->SetActive(false);
    GameObject* marker = scene->CreateGameObject("Marker");
    movement->ScannerPurchasePanel = panel;
    movement->IAP_Particle = marker;
    GameObject* stick = scene->CreateGameObject("Stick");
    movement->touchJoystick = stick->AddComponent<VirtualJoystick>();
    movement->touchTrackPad = stick->AddComponent<TouchPad>();
    StepFrames(1);
    EXPECT_TRUE(devices[0]->activeSelf()) << "outside the first and the thermometer level";

    GameObject* offer = scene->CreateGameObject("Offer");
    offer->setTag("IAPTriggger");
    offer->transform()->setPosition({0, 1, 3});
    auto* zone = offer->AddComponent<BoxCollider>();
    zone->setSize({2, 2, 1});
    zone->setIsTrigger(true);
    // Forty frames at 5 units a second carry him about 3.33 forward, into the zone that spans z =
    // 2.5 to 3.5, and the next forty bring him back out. The second round thus enters the trigger
    // anew, with device 1 already in use.
    for (int round = 0; round < 2; ++round) {
        Axis("Vertical", 1.0f);
        StepFrames(40);
        Axis("Vertical", -1.0f);
        StepFrames(40);
        Axis("Vertical", 0.0f);
        // He has left the zone by now, so the panel has to stay open until BuyScanner closes it
        // and gives the touch controls back.
        EXPECT_TRUE(panel->activeSelf()) << "round " << round;
        EXPECT_FALSE(movement->touchJoystick->enabled());
        EXPECT_FALSE(movement->touchTrackPad->enabled());
        movement->BuyScanner();
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(marker->activeSelf());
        EXPECT_TRUE(movement->touchJoystick->enabled());
        EXPECT_TRUE(movement->touchTrackPad->enabled());
        EXPECT_FALSE(devices[0]->activeSelf());
        EXPECT_TRUE(devices[1]->activeSelf());
        EXPECT_FALSE(devices[2]->activeSelf());
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentActiveDevice", 0), 1);
    }
}

TEST_F(GuardRig, TheMouseIsHeldOnlyWhileTheLookIsLive) {
    Build();
    auto* capture = look->gameObject()->AddComponent<MouseLookCapture>();
    GameObject* canvas = scene->CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    // A track pad over the whole screen, the middle included: fingers' UI, not a panel.
    GameObject* padObject = scene->CreateGameObject("Pad", canvas->transform());
    padObject->AddComponent<RectTransform>();
    padObject->AddComponent<Image>();
    movement->touchTrackPad = padObject->AddComponent<TouchPad>();
    const auto centred = [&](const char* name, bool raycastTarget) {
        GameObject* object = scene->CreateGameObject(name, canvas->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->setAnchorMin({0.5f, 0.5f});
        rect->setAnchorMax({0.5f, 0.5f});
        rect->setSizeDelta({400.0f, 300.0f});
        object->AddComponent<Image>()->raycastTarget = raycastTarget;
        // Both start hidden, so the first check finds nothing over the middle but the track pad.
        object->SetActive(false);
        return object;
    };
    GameObject* panel = centred("Panel", true);
    GameObject* hint = centred("Hint", false); // a picture that lets the pointer through

    struct Case {
        const char* what;
        // Each case must undo with false whatever it did with true, because all of them run on the
        // same rig. A time scale left at 0, for one, would carry over into the next case.
        std::function<void(bool)> apply; // true: the situation begins; false: it ends
        bool letsGo;
    };
    const std::vector<Case> cases = {
        {"the look is disabled", [&](bool on) { look->setEnabled(!on); }, true},
        {"the movement is disabled", [&](bool on) { movement->setEnabled(!on); }, true},
        {"the scanner offer turns the track pad off",
         [&](bool on) { movement->touchTrackPad->setEnabled(!on); }, true},
        {"the game is paused", [&](bool on) { Time::setTimeScale(on ? 0.0f : 1.0f); }, true},
        {"a panel covers the middle", [&](bool on) { panel->SetActive(on); }, true},
        {"the capture itself is switched off", [&](bool on) { capture->setEnabled(!on); }, true},
        {"a picture that is no raycast target", [&](bool on) { hint->SetActive(on); }, false},
    };
    // A frame has to pass before the request is read, since the capture decides during its update.
    const auto held = [&] {
        StepFrames(1);
        return runtime.Get<InputState>().mouseCaptureRequested();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checking that the mouse is held before and after each situation pins a release on that
        // situation alone and shows that it is taken back once the cause is gone.
        EXPECT_TRUE(held());
        c.apply(true);
        EXPECT_EQ(held(), !c.letsGo);
        c.apply(false);
        EXPECT_TRUE(held());
    }
}

} // namespace
