// The human-to-zombie transformation: the swap at the human's pose, the growth's pace and its
// limit, restarts by key or call, the pause, and objects the scene left unset.
#include "RuntimeFixture.h"
#include "game/zombies/HumanToZombieTransition.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace {

// The tests look these texts up in the captured log, so they must match what the component writes,
// emoji and punctuation included.
const char* const kStarting = "⚠ Starting transformation...";
const char* const kComplete = "🧟 Zombie transformation complete!";

// Counts log entries that contain the fragment, since the last ClearCapture(). An entry counts
// once even if the fragment occurs in it twice.
std::size_t LinesContaining(const std::string& fragment) {
    std::size_t count = 0;
    for (const LogEntry& entry : Debug::Captured()) {
        count += entry.text.find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A human standing at (3, 0, 5) turned 90° and a zombie of full size elsewhere, both active
// when the scene starts.
class Transformation : public RuntimeFixture {
protected:
    void SetUp() override { Build(true, true); }

    // Both objects are created either way; the flags only decide whether the component is given
    // them. That lets a test read the pose of an object the component does not know. It can be
    // called again inside a test for a fresh scene.
    void Build(bool withHuman, bool withZombie) {
        // Without this, log counts would carry over from the scene built before, and the checks
        // for exactly one line would fail on a second Build().
        Debug::ClearCapture();
        Time::setTimeScale(1.0f);
        NewScene("Level5");
        human = scene->CreateGameObject("Human");
        human->transform()->setPosition({3, 0, 5});
        human->transform()->setEulerAngles({0, 90, 0});
        zombie = scene->CreateGameObject("Zombie");
        zombie->transform()->setPosition({-7, 0, 0});
        // The references must be set before the first Frame() below: by the end of that frame the
        // zombie is expected to be hidden.
        change = scene->CreateGameObject("Change")->AddComponent<HumanToZombieSmooth>();
        change->humanObject = withHuman ? human : nullptr;
        change->zombieObject = withZombie ? zombie : nullptr;
        Frame();
    }

    void Frame(double seconds = 1.0 / 60.0) { runtime.Step(seconds); }
    // Returns with one frame already played, so a growth started by the key has taken its first
    // step. The release is only queued and takes effect in the next frame, which lets a later
    // PressZ() count as a new press.
    void PressZ() {
        InputEvent down{};
        down.kind = InputEvent::Kind::KeyDown;
        down.key = KeyCode::Z;
        runtime.Get<InputState>().QueueEvent(down);
        Frame();
        InputEvent up = down;
        up.kind = InputEvent::Kind::KeyUp;
        runtime.Get<InputState>().QueueEvent(up);
    }
    // Frames of `frame` seconds until the growth ends; the seconds it took.
    double GrowthSeconds(double frame) {
        double elapsed = 0.0;
        // The 10 second limit turns a growth that never ends into a failed time check instead of
        // an endless loop.
        while (change->isTransforming && elapsed < 10.0) {
            Frame(frame);
            elapsed += frame;
        }
        return elapsed;
    }
    glm::vec3 Scale() const { return zombie->transform()->localScale(); }

    GameObject* human = nullptr;
    GameObject* zombie = nullptr;
    HumanToZombieSmooth* change = nullptr;
};

TEST_F(Transformation, TheHumanShowsUntilTheZombieTakesItsPlaceFromNothing) {
    EXPECT_TRUE(human->activeSelf());
    EXPECT_FALSE(zombie->activeSelf());
    EXPECT_EQ(change->zombieTargetScale, glm::vec3(0.0f));

    // No frame runs between this call and the checks, so the whole swap has to happen inside the
    // call.
    change->StartTransformation();
    EXPECT_EQ(LinesContaining(kStarting), 1u);
    EXPECT_FALSE(human->activeSelf());
    EXPECT_TRUE(zombie->activeSelf());
    EXPECT_EQ(zombie->transform()->position(), glm::vec3(3, 0, 5));
    EXPECT_NEAR(zombie->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(Scale(), glm::vec3(0.0f));
    EXPECT_EQ(change->zombieTargetScale, glm::vec3(1.0f));
    EXPECT_TRUE(change->isTransforming);
}

TEST_F(Transformation, GrowthTakesAboutTwoAndAHalfSecondsAndStopsJustShort) {
    for (const double frame : {1.0 / 60.0, 1.0 / 30.0}) {
        // A new scene for each frame length starts the log at zero, so each round can expect
        // exactly one completion line.
        Build(true, true);
        change->StartTransformation();
        const double took = GrowthSeconds(frame);
        EXPECT_NEAR(took, 2.5, 0.1) << frame;
        EXPECT_EQ(LinesContaining(kComplete), 1u) << frame;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(Scale()[axis], 0.99f) << frame;
            // The growth ends inside the last hundredth and does not snap to the target, so full
            // size is never reached at this pace.
            EXPECT_LT(Scale()[axis], 1.0f) << frame;
        }
        const glm::vec3 settled = Scale();
        Frame(frame);
        EXPECT_EQ(Scale(), settled) << "nothing grows once it is done";
    }
}

TEST_F(Transformation, PressingZDuringTheGrowthStartsItAgainFromNothing) {
    PressZ();
    EXPECT_EQ(LinesContaining(kStarting), 1u);
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
    // With PressZ()'s own frame, 61 frames have run, about 1.02 s of 2.5 s. Even growth would be
    // near 0.41 here, so passing 0.5 shows that the zombie grows faster at first. The restart
    // below means nothing unless the size is already large, hence ASSERT.
    ASSERT_GT(Scale().x, 0.5f);
    ASSERT_TRUE(change->isTransforming);
    PressZ();
    EXPECT_EQ(LinesContaining(kStarting), 2u);
    EXPECT_LT(Scale().x, 0.05f) << "back to size 0, then one frame of growth";
    // The key press already used one frame, so this measures about 0.017 s less than the full
    // growth, well within the tolerance.
    EXPECT_NEAR(GrowthSeconds(1.0 / 60.0), 2.5, 0.1);
    // Two starts but one completion: the growth that was cut off logs no end.
    EXPECT_EQ(LinesContaining(kComplete), 1u);
}

TEST_F(Transformation, ARestartAfterTheZombieWalkedOffPutsItBackAtTheHumansLastPose) {
    change->StartTransformation();
    GrowthSeconds(1.0 / 60.0);
    zombie->transform()->setPosition({20, 0, 20});
    // The human has been inactive since the first start, but its transform still holds (3, 0, 5),
    // and the restart reads the pose from there.
    change->StartTransformation();
    EXPECT_EQ(zombie->transform()->position(), glm::vec3(3, 0, 5));
    EXPECT_EQ(Scale(), glm::vec3(0.0f));
    EXPECT_TRUE(change->isTransforming);
}

TEST_F(Transformation, AFrameLongerThanTheGrowthTimeFinishesAtOnce) {
    // Unlimited, k would be about 1.67 and the scale would overshoot; at 1 it lands exactly on the
    // target, so the check can compare for equality.
    change->appearSpeed = 100.0f; // k = 1/60 x 100, limited to 1
    change->StartTransformation();
    Frame();
    EXPECT_EQ(Scale(), glm::vec3(1.0f));
    EXPECT_FALSE(change->isTransforming);
    EXPECT_EQ(LinesContaining(kComplete), 1u);
}

TEST_F(Transformation, ThePauseHoldsTheZombieAtItsSize) {
    change->StartTransformation();
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    const glm::vec3 held = Scale();
    // Frames still run at scale 0 but no game time passes. The 120 frames would be 2 s of growth
    // if the component used unscaled time.
    Time::setTimeScale(0.0f);
    for (int i = 0; i < 120; ++i) {
        Frame();
    }
    EXPECT_EQ(Scale(), held);
    EXPECT_TRUE(change->isTransforming);
    Time::setTimeScale(1.0f);
    Frame();
    EXPECT_GT(Scale().x, held.x);
}

TEST_F(Transformation, AnUnsetObjectIsSkipped) {
    // Replaces the scene SetUp() built; the human exists but the component has no reference to it.
    Build(false, true);
    change->StartTransformation();
    EXPECT_TRUE(zombie->activeSelf());
    EXPECT_EQ(zombie->transform()->position(), glm::vec3(-7, 0, 0)) << "no human pose to take";
    EXPECT_NEAR(GrowthSeconds(1.0 / 60.0), 2.5, 0.1);

    Build(true, false);
    change->StartTransformation();
    // The human is hidden even though no zombie takes its place.
    EXPECT_FALSE(human->activeSelf());
    Frame();
    EXPECT_FALSE(change->isTransforming) << "nothing to grow";
    EXPECT_EQ(LinesContaining(kComplete), 0u);

    // With neither object set, both the start by key and the frame after it must get by without a
    // pose or a scale to work on.
    Build(false, false);
    PressZ();
    Frame();
    EXPECT_EQ(LinesContaining(kStarting), 1u);
}

} // namespace
