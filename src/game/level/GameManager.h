// The level controller: intro hand-over, heads-up balance, zombie kill count and level end,
// pause, resume, restart, home and next level; it also holds the HUD elements others write.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

#include <cstdint>
#include <string>
#include <vector>

// How the shift stands. A wrong verdict fails it for good; the level-complete card ends it,
// cleared (the queue or the kills) or overrun (the zombies brought the guard down).
enum class ShiftState : std::int32_t { UnderWay = 0, Failed = 1, Cleared = 2, Overrun = 3 };
template <> struct EnumNames<ShiftState> { static std::vector<std::pair<std::string, int>> Get(); };

class GameManager : public Behaviour {
    REFLECT_COMPONENT(GameManager)
public:
    Ref<GameObject> PauseMenu;
    Ref<GameObject> LevelComplete;
    Ref<GameObject> LevelFail;
    Ref<GameObject> virusAlertPanel;
    Ref<GameObject> Infection;
    Ref<GameObject> Health;

    // The scene's level controller; empty once its scene is gone.
    static inline Ref<GameManager> Instance;

    Ref<Button> PauseButton;
    Ref<Button> HomeButton;
    Ref<Button> ResumeButton;
    Ref<Button> RestartButton;
    Ref<Button> LevelEnd_Home;
    Ref<Button> LevelEnd_Restart;
    Ref<Button> NextLevelButton;
    Ref<Text> BalanceText;
    Ref<Text> CurrentLevelBalanceText;
    Ref<Text> BalanceTextEnd;
    Ref<GameObject> cameraCutScene;
    Ref<GameObject> Player;
    Ref<GameObject> Canvas;
    Ref<Image> playerHealth;
    Ref<Image> fadeImage;
    std::int32_t CurrentLevelScore = 0;
    Ref<Image> healthImage;
    Ref<Image> InfectionImage;
    Ref<Text> HealthbarText;
    Ref<Text> InfectionText;
    bool showCrosshair = true;
    std::vector<Ref<GameObject>> levelZombies;

private:
    std::int32_t totalZombies = 0;
    std::int32_t deadZombies = 0;
    ShiftState shiftState = ShiftState::UnderWay;

public:
    std::string LevelName;
    Ref<GameObject> Scanner;
    Ref<WorldText> PlayerTemp;

    void Awake() override;
    void Start() override;
    // Escape or a pad's Start pauses whenever the on-screen pause button could be pressed (Escape
    // only when no panel's back button takes it); in the pause menu, Start, Escape or B resumes.
    void Update() override;
    void OnDestroy() override;

    std::int32_t zombiesKilled() const { return deadZombies; }
    std::int32_t zombiesInLevel() const { return totalZombies; }
    // Whether putting every zombie down ends this level; in the mixed levels only the queue does.
    bool killsEndLevel() const;
    ShiftState shift() const { return shiftState; }

    // A wrong verdict: from now on nothing completes the shift or saves progress.
    void FailShift();
    // Ends the shift on the level-complete card: saves the next level, shows the card and writes
    // its level and saved total balances. A failed shift is refused (false). A shift already
    // ended keeps the outcome it ended with; only its balances are written again.
    bool CompleteShift(ShiftState outcome);

    void OnZombieKilled();
    void OnAllZombiesCleared();
    Routine ShowLevelCompleteWithDelay();
    void preEnable();

    void onClickPause();
    void onClickResume();
    void onClickHome();
    void Restart();
    void NextLevel();

private:
    void WireButtons();
    void ShowBalance();
    // A phone that takes the game away (a call, the home button) finds it paused on return.
    void OnFocusChanged(bool hasFocus);

    int focusListener_ = 0;
};
