/*
 * Runs a level from its intro to its end. Start wires the buttons, resets the counters and
 * schedules preEnable, which hands over from the cutscene camera to the player; Update turns key
 * and pad presses into pause or resume. OnZombieKilled pays into the saved balance and, where
 * kills end the level, starts a delayed completion. CompleteShift checks shiftState before it
 * saves progress, so a FailShift that came first blocks it. Pausing sets the time scale to zero,
 * and resuming or loading another scene from here sets it back to one.
 */
#include "game/level/GameManager.h"

#include "game/audio/AudioManager.h"
#include "game/level/LevelProgress.h"
#include "game/level/ObjectSwitcher.h"
#include "game/level/OptionalRefs.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/ButtonShortcut.h"

namespace {
constexpr const char* kBalanceKey = "Balance";
constexpr std::int32_t kKillReward = 50;
constexpr float kIntroSeconds = 6.0f;
constexpr double kLevelCompleteDelay = 2.0;
const std::string kPauseButton = "Pause";
const std::string kCancelButton = "Cancel";

// The mixed levels, where the kill count never ends the level: there the checkpoint does.
bool KillsNeverCompleteLevel(const std::string& levelName) {
    return levelName == "Level4" || levelName == "Level7";
}
} // namespace

std::vector<std::pair<std::string, int>> EnumNames<ShiftState>::Get() {
    // These numbers must stay in step with the values of the ShiftState enumerators.
    return {{"UnderWay", 0}, {"Failed", 1}, {"Cleared", 2}, {"Overrun", 3}};
}

REFLECT_BEGIN(GameManager, Behaviour) {
    t.Field("PauseMenu", &GameManager::PauseMenu);
    t.Field("LevelComplete", &GameManager::LevelComplete);
    t.Field("LevelFail", &GameManager::LevelFail);
    t.Field("virusAlertPanel", &GameManager::virusAlertPanel);
    t.Field("Infection", &GameManager::Infection);
    t.Field("Health", &GameManager::Health);
    t.Field("PauseButton", &GameManager::PauseButton);
    t.Field("HomeButton", &GameManager::HomeButton);
    t.Field("ResumeButton", &GameManager::ResumeButton);
    t.Field("RestartButton", &GameManager::RestartButton);
    t.Field("LevelEnd_Home", &GameManager::LevelEnd_Home);
    t.Field("LevelEnd_Restart", &GameManager::LevelEnd_Restart);
    t.Field("NextLevelButton", &GameManager::NextLevelButton);
    t.Field("BalanceText", &GameManager::BalanceText);
    t.Field("CurrentLevelBalanceText", &GameManager::CurrentLevelBalanceText);
    t.Field("BalanceTextEnd", &GameManager::BalanceTextEnd);
    t.Field("cameraCutScene", &GameManager::cameraCutScene);
    t.Field("Player", &GameManager::Player);
    t.Field("Canvas", &GameManager::Canvas);
    t.Field("playerHealth", &GameManager::playerHealth);
    t.Field("fadeImage", &GameManager::fadeImage);
    t.Field("CurrentLevelScore", &GameManager::CurrentLevelScore);
    t.Field("healthImage", &GameManager::healthImage);
    t.Field("InfectionImage", &GameManager::InfectionImage);
    t.Field("HealthbarText", &GameManager::HealthbarText);
    t.Field("InfectionText", &GameManager::InfectionText);
    t.Field("showCrosshair", &GameManager::showCrosshair);
    t.Field("levelZombies", &GameManager::levelZombies);
    t.Field("totalZombies", &GameManager::totalZombies);
    t.Field("deadZombies", &GameManager::deadZombies);
    t.Field("shiftState", &GameManager::shiftState);
    t.Field("LevelName", &GameManager::LevelName);
    t.Field("Scanner", &GameManager::Scanner);
    t.Field("PlayerTemp", &GameManager::PlayerTemp);
    t.Method("OnZombieKilled", &GameManager::OnZombieKilled);
    t.Method("OnAllZombiesCleared", &GameManager::OnAllZombiesCleared);
    t.Method("preEnable", &GameManager::preEnable);
    t.Method("onClickPause", &GameManager::onClickPause);
    t.Method("onClickResume", &GameManager::onClickResume);
    t.Method("onClickHome", &GameManager::onClickHome);
    t.Method("Restart", &GameManager::Restart);
    t.Method("NextLevel", &GameManager::NextLevel);
}

void GameManager::Awake() {
    // The controller that wakes last becomes the shared Instance.
    Instance = this;
    // The listener holds a weak handle: it can never reach a controller that is gone.
    focusListener_ = Application::AddFocusListener([self = Ref<GameManager>(this)](bool focused) {
        if (self) {
            self->OnFocusChanged(focused);
        }
    });
}

void GameManager::Start() {
    showCrosshair = true;
    WireButtons();
    ShowBalance();
    CurrentLevelScore = 0;
    // The method is given as a string, so renaming preEnable means changing this text and its
    // reflected name too.
    Invoke("preEnable", kIntroSeconds);
    SetActiveIfSet(Infection, false);
    SetActiveIfSet(Health, false);
    // The total is counted once, here. Zombies added to levelZombies later do not raise the number
    // of kills needed.
    totalZombies = static_cast<std::int32_t>(levelZombies.size());
    deadZombies = 0;
    Time::setTimeScale(1.0f);
}

void GameManager::Update() {
    const bool pressedPause = Input::GetButtonDown(kPauseButton);
    // While the pause menu is up, nothing below runs. The return also keeps the press that closes
    // the menu from opening it again in the same frame.
    if (PauseMenu && PauseMenu->activeInHierarchy()) {
        if (pressedPause || Input::TakeButtonDown(kCancelButton)) {
            onClickResume();
        }
        return;
    }
    const bool pauseOffered =
        PauseButton && PauseButton->isActiveAndEnabled() && PauseButton->interactable;
    if (!pauseOffered) {
        return;
    }
    // Escape closes a panel that has a back button rather than pausing over it; a pad's B,
    // which crouches, never pauses.
    const bool escapePauses = Input::GetKeyDown(KeyCode::Escape) &&
                              !ButtonShortcut::BackShortcutShown(SceneManager::GetActiveScene()) &&
                              Input::TakeButtonDown(kCancelButton);
    // The Cancel press is taken last in the test above, so it is left alone when Escape is not
    // down or when a panel's back button is there to use it.
    if (pressedPause || escapePauses) {
        onClickPause();
    }
}

void GameManager::OnDestroy() {
    // Zero stands for no listener. Setting it after the removal keeps a second call from removing
    // the same id twice.
    if (focusListener_ != 0) {
        Application::RemoveFocusListener(focusListener_);
        focusListener_ = 0;
    }
}

void GameManager::WireButtons() {
    const auto wire = [this](const Ref<Button>& button, void (GameManager::*handler)()) {
        // A button the scene leaves unset is skipped, so a level need not have all of them.
        if (button) {
            button->onClick.AddListener(this, handler);
        }
    };
    wire(PauseButton, &GameManager::onClickPause);
    wire(ResumeButton, &GameManager::onClickResume);
    wire(HomeButton, &GameManager::onClickHome);
    wire(RestartButton, &GameManager::Restart);
    wire(LevelEnd_Home, &GameManager::onClickHome);
    wire(LevelEnd_Restart, &GameManager::Restart);
    wire(NextLevelButton, &GameManager::NextLevel);
}

void GameManager::ShowBalance() {
    SetTextIfSet(BalanceText, "Balance: " + std::to_string(PlayerPrefs::GetInt(kBalanceKey, 0)));
}

void GameManager::preEnable() {
    SetActiveIfSet(cameraCutScene, false);
    SetActiveIfSet(Player, true);
    SetActiveIfSet(Canvas, true);
    SetActiveIfSet(Scanner, true);
}

// Each call counts one kill and pays 50, with no check for repeats, so it must come once per
// zombie. With 2 of 3 down and a level score of 100, the next call gives 3 of 3 and 150.
void GameManager::OnZombieKilled() {
    ++deadZombies;
    PlayerPrefs::SetInt(kBalanceKey, PlayerPrefs::GetInt(kBalanceKey, 0) + kKillReward);
    // Read back from the store: the label shows what was saved, whatever the text said before.
    ShowBalance();
    // Start sets this score back to 0, while the balance in PlayerPrefs carries over between
    // levels.
    CurrentLevelScore += kKillReward;
    Debug::Log("💀 Zombie killed! (" + std::to_string(deadZombies) + "/" +
               std::to_string(totalZombies) + ")");
    // Where kills do not end the level, even the last one goes to the second branch and asks for
    // the thermometer, because the checkpoint goes on.
    if (deadZombies >= totalZombies && killsEndLevel()) {
        OnAllZombiesCleared();
    } else if (ObjectSwitcher::instance) {
        ObjectSwitcher::instance->SwitchToThermometer();
    }
}

void GameManager::OnAllZombiesCleared() {
    Debug::Log("🎉 All zombies destroyed — Level Complete!");
    StartCoroutine(ShowLevelCompleteWithDelay());
}

Routine GameManager::ShowLevelCompleteWithDelay() {
    // The state is judged after the wait, so a FailShift during these two seconds still stops the
    // completion.
    co_await WaitForSeconds{kLevelCompleteDelay};
    // Completing by kills moves the saved level on like every other level end, so Continue does
    // not send the player back here.
    if (CompleteShift(ShiftState::Cleared)) {
        showCrosshair = false;
    }
}

bool GameManager::killsEndLevel() const {
    return !KillsNeverCompleteLevel(LevelName);
}

void GameManager::FailShift() {
    // Only a shift under way can fail. Once it is Cleared or Overrun, a late wrong verdict changes
    // nothing.
    if (shiftState == ShiftState::UnderWay) {
        shiftState = ShiftState::Failed;
    }
}

bool GameManager::CompleteShift(ShiftState outcome) {
    if (shiftState == ShiftState::Failed) {
        Debug::Log("The shift has failed: it is not completed and no progress is saved.");
        return false;
    }
    // The first outcome stands: if the shift ends Overrun while the delay after the last kill is
    // running, the later Cleared call leaves it Overrun and only repeats the steps below.
    if (shiftState == ShiftState::UnderWay) {
        shiftState = outcome;
    }
    // An Overrun shift gets here as well, so it saves progress just as a cleared one does.
    SaveNextLevelProgress();
    SetActiveIfSet(LevelComplete, true);
    SetTextIfSet(CurrentLevelBalanceText, "LEVEL BALANCE: " + std::to_string(CurrentLevelScore));
    SetTextIfSet(BalanceTextEnd,
                 "TOTAL BALANCE: " + std::to_string(PlayerPrefs::GetInt(kBalanceKey, 0)));
    return true;
}

void GameManager::onClickPause() {
    Time::setTimeScale(0.0f);
    SetActiveIfSet(PauseMenu, true);
    if (AudioManager::Instance) {
        AudioManager::Instance->PauseAllAudio();
    }
}

void GameManager::onClickResume() {
    SetActiveIfSet(PauseMenu, false);
    if (AudioManager::Instance) {
        AudioManager::Instance->ResumeAllAudio();
    }
    Time::setTimeScale(1.0f);
}

void GameManager::onClickHome() {
    // Home can be pressed from the pause menu, where the time scale is zero, so time is set
    // running before the scene changes.
    Time::setTimeScale(1.0f);
    SceneManager::LoadScene("MainMenu");
}

void GameManager::Restart() {
    Time::setTimeScale(1.0f);
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex());
}

void GameManager::NextLevel() {
    const int current = SceneManager::GetActiveScene().buildIndex();
    Time::setTimeScale(1.0f);
    // Build indexes start at 0: with 5 scenes the last is 4, and 4 + 1 < 5 fails, so the player
    // stays on the current scene.
    if (current + 1 < SceneManager::sceneCountInBuildSettings()) {
        SceneManager::LoadScene(current + 1);
    } else {
        Debug::Log("No more scenes in Build Settings!");
    }
}

void GameManager::OnFocusChanged(bool hasFocus) {
    // Only losing focus acts. When focus returns, the menu stays up until the player resumes.
    if (!hasFocus) {
        onClickPause();
    }
}
