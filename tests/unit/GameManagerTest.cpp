// A real level driven from code where no scenario script reaches: the window losing focus (a
// call, the home button), and fingers landing on screen positions rather than on objects.
#include "game/level/GameManager.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Application.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;

void StepSeconds(Runtime& runtime, double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) {
        runtime.Step(kFrame);
    }
}

// Opens Level1 and runs its first frame; the level's controller, or nullptr.
GameManager* OpenLevel(Runtime& runtime) {
    std::string error;
    EXPECT_TRUE(runtime.LoadBuildList(error)) << error;
    EXPECT_TRUE(runtime.OpenScene(SceneRequest::ByName("Level1"), error)) << error;
    runtime.Step(kFrame);
    return GameManager::Instance.get();
}

glm::vec2 ScreenCentre(const Button& button) {
    const auto corners = button.GetComponent<RectTransform>()->GetWorldCorners();
    return glm::vec2(corners[0] + corners[2]) * 0.5f;
}

TEST(GameManagerFocus, LosingFocusPausesTheLevelUntilThePlayerResumes) {
    PlatformRuntime runtime;
    GameManager* level = OpenLevel(runtime);
    ASSERT_NE(level, nullptr);

    // Taken away during the intro: the intro freezes behind the pause menu.
    Application::NotifyFocusChanged(false);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(level->PauseMenu->activeSelf());
    Application::NotifyFocusChanged(true);
    StepSeconds(runtime, 7.0);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "coming back must not unpause by itself";
    EXPECT_TRUE(level->PauseMenu->activeSelf());
    EXPECT_FALSE(level->Player->activeSelf()) << "the intro ran on while paused";

    level->ResumeButton->onClick.Invoke();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    StepSeconds(runtime, 6.1);
    EXPECT_TRUE(level->Player->activeSelf());
    EXPECT_FALSE(level->PauseMenu->activeSelf());
}

// Nothing on the HUD (the fade, a panel's backdrop, a label) may swallow a tap meant for one of
// the controller's buttons while that button is on screen.
TEST(GameManagerHud, EveryButtonOnScreenTakesATapAtItsPlace) {
    PlatformRuntime runtime;
    GameManager* level = OpenLevel(runtime);
    ASSERT_NE(level, nullptr);
    StepSeconds(runtime, 6.1);
    const auto tapLands = [](const Ref<Button>& button) {
        return UiEventSystem::Raycast(ScreenCentre(*button)) == button->gameObject();
    };
    EXPECT_TRUE(tapLands(level->PauseButton));

    level->onClickPause();
    runtime.Step(kFrame);
    for (const Ref<Button>& button :
         {level->ResumeButton, level->RestartButton, level->HomeButton}) {
        EXPECT_TRUE(tapLands(button)) << button->gameObject()->path();
    }
    EXPECT_FALSE(tapLands(level->PauseButton)) << "the pause menu's backdrop covers the HUD";

    level->onClickResume();
    level->LevelComplete->SetActive(true);
    runtime.Step(kFrame);
    for (const Ref<Button>& button :
         {level->LevelEnd_Home, level->LevelEnd_Restart, level->NextLevelButton}) {
        EXPECT_TRUE(tapLands(button)) << button->gameObject()->path();
    }
}

} // namespace
