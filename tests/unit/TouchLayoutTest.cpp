// The player's touch layout: the screen shapes it is kept for, what the store may hold, the
// left-handed mirror, the no-overlap rule for the layouts the editor offers at every screen
// shape, and a layout kept across a restart of the game.
#include "game/hud/TouchLayout.h"
#include "CheckpointProcess.h"
#include "RuntimeFixture.h"
#include "game/hud/TouchLayoutPlacer.h"
#include "game/menu/TouchLayoutEditor.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::size_t kFire = TouchLayout::IndexOf("FIRE");
const std::size_t kNextEntry = TouchLayout::IndexOf("NextEntry");

TEST(TouchLayoutShape, ClassesScreensByTheirLongSideOverTheShortOne) {
    const struct {
        int width, height;
        ScreenShape shape;
    } cases[] = {
        {1998, 900, ScreenShape::Phone},   {2340, 1080, ScreenShape::Phone},
        {900, 1998, ScreenShape::Phone},   {1900, 1000, ScreenShape::Phone}, // 1.9 exactly
        {1920, 1080, ScreenShape::Wide},   {1280, 720, ScreenShape::Wide},
        {1280, 800, ScreenShape::Wide},    {1599, 1000, ScreenShape::Tablet},
        {1440, 1080, ScreenShape::Tablet}, {2048, 1536, ScreenShape::Tablet},
        {0, 0, ScreenShape::Tablet},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenShapeOf(c.width, c.height), c.shape) << c.width << "x" << c.height;
    }
}

class TouchLayoutStore : public RuntimeFixture {};

TEST_F(TouchLayoutStore, EachScreenShapeKeepsItsOwnLayout) {
    TouchLayout phone;
    phone.setPlace(kFire, {{-300.0f, 40.0f}, 1.25f});
    phone.setOpacity(0.5f);
    phone.Save(ScreenShape::Phone);

    EXPECT_EQ(PlayerPrefs::GetFloat("TouchLayout.phone.Fire.x"), -300.0f);
    EXPECT_EQ(TouchLayout::Load(ScreenShape::Phone), phone);
    EXPECT_EQ(TouchLayout::Load(ScreenShape::Tablet), TouchLayout{});
    EXPECT_EQ(TouchLayout::Load(ScreenShape::Wide), TouchLayout{});
}

TEST_F(TouchLayoutStore, WhatTheStoreHoldsIsKeptWithinBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PlayerPrefs::SetFloat("TouchLayout.tablet.Fire.x", nan);
    PlayerPrefs::SetFloat("TouchLayout.tablet.Fire.y", inf);
    PlayerPrefs::SetFloat("TouchLayout.tablet.Fire.size", 5.0f);
    PlayerPrefs::SetFloat("TouchLayout.tablet.Jump.size", nan);
    PlayerPrefs::SetFloat("TouchLayout.tablet.Run.size", 0.0f);
    PlayerPrefs::SetFloat("TouchLayout.tablet.opacity", 0.0f);

    const TouchLayout layout = TouchLayout::Load(ScreenShape::Tablet);
    EXPECT_EQ(layout.place(kFire).offset, glm::vec2(0.0f));
    EXPECT_EQ(layout.place(kFire).size, TouchLayout::kMaxSize);
    EXPECT_EQ(layout.place(TouchLayout::IndexOf("Jump")).size, 1.0f);
    EXPECT_EQ(layout.place(TouchLayout::IndexOf("Run")).size, TouchLayout::kMinSize);
    EXPECT_EQ(layout.opacity(), TouchLayout::kMinOpacity);
}

TEST(TouchLayoutMirror, TurnsTheThumbsControlsOverAndBack) {
    TouchLayout layout;
    layout.setPlace(kFire, {{45.0f, 10.0f}, 1.2f});
    layout.setPlace(kNextEntry, {{30.0f, -5.0f}, 1.0f});
    const TouchLayout before = layout;

    layout.Mirror();
    EXPECT_TRUE(layout.leftHanded());
    EXPECT_EQ(layout.place(kFire).offset, glm::vec2(-45.0f, 10.0f));
    EXPECT_EQ(layout.place(kFire).size, 1.2f);
    // Next entry is the keyboard's and the pad's too: it stays as the player put it.
    EXPECT_EQ(layout.place(kNextEntry).offset, glm::vec2(30.0f, -5.0f));

    layout.Mirror();
    EXPECT_EQ(layout, before);
}

std::string Describe(const std::optional<ScreenBox>& box) {
    if (!box) {
        return "(no face)";
    }
    return "[" + std::to_string(box->min.x) + "," + std::to_string(box->min.y) + " .. " +
           std::to_string(box->max.x) + "," + std::to_string(box->max.y) + "]";
}

// The screen shapes the level HUD's own layout test checks.
constexpr struct {
    int width, height;
} kShapes[] = {{1920, 1080}, {1998, 900}, {915, 412}, {1440, 1080}, {1280, 720}};

// The layouts the editor hands out without a drag, right- and left-handed, on a level's HUD at
// every screen shape: no control covers another, a readout or the edge of the screen.
class TouchLayoutOnTheHud : public RuntimeFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { Debug::SetEchoToConsole(false); }
    void TearDown() override { Screen::SetSize(1280, 720); }
};

TEST_P(TouchLayoutOnTheHud, NoControlCoversAnotherOrAReadout) {
    OpenScene("Level5");
    StepSeconds(6.5); // the intro flown, the HUD up
    GameObject* hud = scene->FindByPath("LevelHud");
    ASSERT_NE(hud, nullptr);
    Canvas* canvas = scene->FindByPath("LevelHud/Canvas")->GetComponent<Canvas>();
    ASSERT_TRUE(canvas->gameObject()->activeInHierarchy());

    TouchLayoutPlacer placer;
    placer.Capture(*hud->transform());
    TouchLayout layout;
    if (GetParam()) {
        layout.Mirror();
    }
    placer.Apply(layout);
    for (const auto& shape : kShapes) {
        Screen::SetSize(shape.width, shape.height);
        canvas->Traverse(nullptr);
        for (std::size_t i = 0; i < TouchLayout::kControlCount; ++i) {
            EXPECT_EQ(placer.Collision(i), "")
                << TouchLayout::Controls()[i].label << " at " << shape.width << "x" << shape.height
                << " " << Describe(placer.FaceBox(i));
        }
    }
}

// A control moved onto another is what the rule catches.
TEST_P(TouchLayoutOnTheHud, AControlOnAnotherIsCaught) {
    OpenScene("Level5");
    StepSeconds(6.5);
    GameObject* hud = scene->FindByPath("LevelHud");
    ASSERT_NE(hud, nullptr);
    TouchLayoutPlacer placer;
    placer.Capture(*hud->transform());
    TouchLayout layout;
    if (GetParam()) {
        layout.Mirror();
    }
    // JUMP's middle is 210 units left of FIRE's and 70 below, whichever hand.
    layout.setPlace(kFire, {{GetParam() ? 210.0f : -210.0f, -70.0f}, 1.0f});
    placer.Apply(layout);
    scene->FindByPath("LevelHud/Canvas")->GetComponent<Canvas>()->Traverse(nullptr);
    EXPECT_EQ(placer.Collision(kFire), "JUMP");
}

INSTANTIATE_TEST_SUITE_P(BothHands, TouchLayoutOnTheHud, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "LeftHanded" : "RightHanded";
                         });

// The editor's own panel lies over its mock of the HUD: it must leave every control free to
// grab, right- or left-handed, at every screen shape.
TEST_P(TouchLayoutOnTheHud, TheEditorsPanelLeavesEveryControlInReach) {
    OpenScene("MainMenu");
    StepFrames(1);
    GameObject* editorObject = scene->FindByPath("TouchLayoutEditor");
    ASSERT_NE(editorObject, nullptr);
    editorObject->GetComponent<TouchLayoutEditor>()->Open();
    StepFrames(1);
    GameObject* mock = scene->FindByPath("TouchLayoutEditor/Panel/Mock");
    auto* toolbar =
        scene->FindByPath("TouchLayoutEditor/Panel/Toolbar")->GetComponent<RectTransform>();
    TouchLayoutPlacer placer;
    placer.Capture(*mock->transform());
    TouchLayout layout;
    if (GetParam()) {
        layout.Mirror();
    }
    placer.Apply(layout);
    for (const auto& shape : kShapes) {
        Screen::SetSize(shape.width, shape.height);
        editorObject->GetComponent<Canvas>()->Traverse(nullptr);
        const ScreenBox panel = ScreenBox::Of(*toolbar);
        EXPECT_TRUE(panel.Inside(ScreenBox::Screen())) << shape.width << "x" << shape.height;
        for (std::size_t i = 0; i < TouchLayout::kControlCount; ++i) {
            const std::optional<ScreenBox> face = placer.FaceBox(i);
            EXPECT_TRUE(!face || !face->Overlaps(panel))
                << TouchLayout::Controls()[i].label << " under the panel at " << shape.width << "x"
                << shape.height << " " << Describe(face);
        }
    }
}

// Two fingers on FIRE in the editor, one moving away from the other: FIRE grows by the
// spread's ratio and follows the point between them; saved when the fingers lift.
TEST_F(TouchLayoutStore, TwoFingersPinchAControlLarger) {
    OpenScene("MainMenu");
    StepFrames(1);
    scene->FindByPath("TouchLayoutEditor")->GetComponent<TouchLayoutEditor>()->Open();
    StepFrames(1);
    // FIRE's middle at 1280 x 720: (1730, 180) of the 1920 x 1080 canvas.
    const glm::vec2 fire(1730.0f * 2.0f / 3.0f, 180.0f * 2.0f / 3.0f);
    UiEventSystem::PointerDown(1, fire - glm::vec2(30.0f, 0.0f));
    UiEventSystem::PointerDown(2, fire + glm::vec2(30.0f, 0.0f));
    StepFrames(1);
    UiEventSystem::PointerMove(1, fire - glm::vec2(42.0f, 0.0f));
    StepFrames(1);
    UiEventSystem::PointerUp(1, fire - glm::vec2(42.0f, 0.0f));
    UiEventSystem::PointerUp(2, fire + glm::vec2(30.0f, 0.0f));
    StepFrames(1);

    EXPECT_EQ(scene->FindByPath("TouchLayoutEditor")->GetComponent<TouchLayoutEditor>()->refusals,
              0);
    const TouchLayout saved = TouchLayout::Load(ScreenShape::Wide);
    EXPECT_NEAR(saved.place(kFire).size, 72.0f / 60.0f, 1e-4f);
    // Half of the moving finger's 12 pixels, 1.5 canvas units a pixel.
    EXPECT_NEAR(saved.place(kFire).offset.x, -9.0f, 1e-3f);
    EXPECT_EQ(saved.place(kFire).offset.y, 0.0f);
}

// The editor's drops in one run of the game, the level in the next, on one preference file.
TEST(TouchLayoutRestart, ALayoutSavedInTheEditorIsTheLevelsAfterARestart) {
    const fs::path output = fs::path(CHECKPOINT_EXE).parent_path() / "scenario-output";
    fs::create_directories(output);
    fs::current_path(output);
    const fs::path prefs = fs::temp_directory_path() /
                           ("checkpoint-touch-layout-" + std::to_string(::getpid()) + ".sqlite");
    const fs::path editing =
        fs::path(CHECKPOINT_TEST_DATA) / ".." / "scenarios" / "touch_layout_editor_drops.scn";
    const fs::path playing = fs::path(CHECKPOINT_TEST_DATA) / "touch_layout_after_restart.scn";

    const CheckpointRun first = RunCheckpoint("--prefs " + prefs.string() +
                                              " --scene MainMenu --script " + editing.string());
    EXPECT_EQ(first.status, 0) << first.output;
    const CheckpointRun second =
        RunCheckpoint("--prefs " + prefs.string() + " --scene Level5 --script " + playing.string());
    EXPECT_EQ(second.status, 0) << second.output;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(prefs.string() + suffix);
    }
}

} // namespace
