// A real level driven from code where no scenario script reaches: the window losing focus (a
// call, the home button), and fingers landing on screen positions rather than on objects.
#include "game/level/GameManager.h"
#include "RuntimeFixture.h"
#include "platform/core/Application.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Level1 opened, its first frame run.
class OpenLevel1 : public RuntimeFixture {
protected:
    // The level's controller, or nullptr.
    GameManager* OpenLevel() {
        OpenScene("Level1");
        StepFrames(1);
        return GameManager::Instance.get();
    }
};

glm::vec2 ScreenCentre(const Button& button) {
    const auto corners = button.GetComponent<RectTransform>()->GetWorldCorners();
    return glm::vec2(corners[0] + corners[2]) * 0.5f;
}

using GameManagerFocus = OpenLevel1;

TEST_F(GameManagerFocus, LosingFocusPausesTheLevelUntilThePlayerResumes) {
    GameManager* level = OpenLevel();
    ASSERT_NE(level, nullptr);

    // Taken away during the intro: the intro freezes behind the pause menu.
    Application::NotifyFocusChanged(false);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(level->PauseMenu->activeSelf());
    Application::NotifyFocusChanged(true);
    StepSeconds(7.0);
    StepFrames(1);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "coming back must not unpause by itself";
    EXPECT_TRUE(level->PauseMenu->activeSelf());
    EXPECT_FALSE(level->Player->activeSelf()) << "the intro ran on while paused";

    level->ResumeButton->onClick.Invoke();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    StepSeconds(6.1);
    StepFrames(1);
    EXPECT_TRUE(level->Player->activeSelf());
    EXPECT_FALSE(level->PauseMenu->activeSelf());
}

// A level opened while the game stands frozen (a pause, the death sequence's slow motion left
// behind by a scene change the level did not make) starts at normal speed: every play scene's
// controller sets the time scale to 1 before its first frame.
using GameManagerStart = OpenLevel1;

TEST_F(GameManagerStart, EveryPlaySceneStartsAtNormalSpeed) {
    std::string error;
    ASSERT_TRUE(runtime.LoadBuildList(error)) << error;
    const std::vector<std::string> scenes = runtime.buildList();
    ASSERT_GT(scenes.size(), 1u);
    for (const std::string& name : scenes) {
        if (name == "MainMenu") {
            continue;
        }
        SCOPED_TRACE(name);
        Time::setTimeScale(0.0f);
        OpenScene(name);
        StepFrames(1);
        ASSERT_NE(GameManager::Instance.get(), nullptr) << "a play scene has a level controller";
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

using GameManagerHud = OpenLevel1;

// Nothing on the HUD (the fade, a panel's backdrop, a label) may swallow a tap meant for one of
// the controller's buttons while that button is on screen.
TEST_F(GameManagerHud, EveryButtonOnScreenTakesATapAtItsPlace) {
    GameManager* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    StepSeconds(6.1);
    StepFrames(1);
    const auto tapLands = [](const Ref<Button>& button) {
        return UiEventSystem::Raycast(ScreenCentre(*button)) == button->gameObject();
    };
    EXPECT_TRUE(tapLands(level->PauseButton));

    level->onClickPause();
    StepFrames(1);
    for (const Ref<Button>& button :
         {level->ResumeButton, level->RestartButton, level->HomeButton}) {
        EXPECT_TRUE(tapLands(button)) << button->gameObject()->path();
    }
    EXPECT_FALSE(tapLands(level->PauseButton)) << "the pause menu's backdrop covers the HUD";

    level->onClickResume();
    level->LevelComplete->SetActive(true);
    StepFrames(1);
    for (const Ref<Button>& button :
         {level->LevelEnd_Home, level->LevelEnd_Restart, level->NextLevelButton}) {
        EXPECT_TRUE(tapLands(button)) << button->gameObject()->path();
    }
}

} // namespace
