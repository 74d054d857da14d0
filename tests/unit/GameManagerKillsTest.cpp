// The level controller's kill count on a scene built in code: completing a level by kills moves
// the saved level on, except from the last scene and in the levels where kills never complete.
#include "FlushCountingStore.h"
#include "RuntimeFixture.h"
#include "game/level/GameManager.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LevelKills : public RuntimeFixture {
protected:
    // The fixture owns the store and lends it to PlayerPrefs until TearDown.
    void SetUp() override { PlayerPrefs::Use(&store); }
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    // A level of one zombie, `buildIndex` in a build of four scenes.
    void Build(int buildIndex, const std::string& levelName) {
        Debug::ClearCapture();
        store.saves = 0;
        Time::setTimeScale(1.0f);
        runtime.SetBuildList({"MainMenu", "Level1", "Level2", "Level3"});
        NewScene(levelName, buildIndex);
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = levelName;
        level->levelZombies = {scene->CreateGameObject("Zombie")};
        level->LevelComplete = scene->CreateGameObject("LevelComplete");
        level->LevelComplete->SetActive(false);
        StepFrames(1);
    }

    FlushCountingStore store;
    GameManager* level = nullptr;
};

TEST_F(LevelKills, CompletingByKillsSavesTheNextLevelWhenThePanelShows) {
    Build(2, "Level5");
    level->OnZombieKilled();
    StepSeconds(1.9);
    EXPECT_FALSE(PlayerPrefs::HasKey("ProgressSaved"));
    StepSeconds(0.2);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), 3);
    EXPECT_EQ(store.saves, 1) << "flushed, so Continue finds it after a crash";
    EXPECT_TRUE(Debug::CaptureContains("✅ Next scene saved: 3"));
}

TEST_F(LevelKills, TheLastSceneSavesNothingAndTheMixedLevelsNeverComplete) {
    Build(3, "Level8");
    level->OnZombieKilled();
    StepSeconds(2.1);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey("ProgressSaved"));
    EXPECT_EQ(store.saves, 0);
    EXPECT_TRUE(Debug::CaptureContains("⚠️ No next scene found. End of build list!"));

    Build(2, "Level4");
    level->OnZombieKilled();
    StepSeconds(2.1);
    EXPECT_FALSE(level->LevelComplete->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey("ProgressSaved"));
}

// Completing the last level must not lose the level a player continues from: it stays what
// the levels before it saved.
TEST_F(LevelKills, TheLastSceneKeepsTheLevelSavedBefore) {
    PlayerPrefs::SetInt("ProgressSaved", 2);
    Build(3, "Level8");
    level->OnZombieKilled();
    StepSeconds(2.1);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), 2);
    EXPECT_EQ(store.saves, 0);
}

TEST_F(LevelKills, AFailedShiftIsNeitherCompletedByKillsNorByAnythingElse) {
    Build(2, "Level5");
    level->FailShift();
    level->OnZombieKilled();
    StepSeconds(2.1);
    EXPECT_FALSE(level->LevelComplete->activeSelf()) << "the kill total is reached, but too late";
    EXPECT_FALSE(PlayerPrefs::HasKey("ProgressSaved"));
    EXPECT_FALSE(level->CompleteShift(ShiftState::Overrun)) << "nor does the guard's death";
    EXPECT_FALSE(level->LevelComplete->activeSelf());
    EXPECT_EQ(level->shift(), ShiftState::Failed);
    EXPECT_EQ(store.saves, 0);
}

TEST_F(LevelKills, AShiftKeepsTheOutcomeItEndedWith) {
    Build(2, "Level5");
    EXPECT_TRUE(level->CompleteShift(ShiftState::Overrun));
    EXPECT_TRUE(level->CompleteShift(ShiftState::Cleared));
    EXPECT_EQ(level->shift(), ShiftState::Overrun);
    level->FailShift();
    EXPECT_EQ(level->shift(), ShiftState::Overrun) << "an ended shift can no longer fail";
}

} // namespace
