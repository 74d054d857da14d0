// The main menu: balance, camera sensitivity, graphics quality, web pages, quitting, and the
// timed loading bar that opens the first or the saved level.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

class MainMenuManager : public Behaviour {
    REFLECT_COMPONENT(MainMenuManager)
public:
    Ref<GameObject> loadingPanel;
    Ref<Image> loadingSlider;
    std::vector<Ref<GameObject>> steps;
    float minSensitivity = 0.1f;
    float maxSensitivity = 0.5f;
    float currentSensitivity = 0.0f;
    Ref<Transform> sensitivityHandle;
    float minX = -100.0f;
    float maxX = 100.0f;
    Ref<Button> highButton;
    Ref<Button> mediumButton;
    Ref<Button> lowButton;

private:
    std::string QualityKey = "QualityLevel";
    std::string SensitivityKey = "CameraSensitivity";

public:
    Ref<Text> CurrencyText;
    std::string RateusUrl;
    std::string MoreGamesUrl;
    Ref<Text> loadingPercentageText;
    std::string PrivacyPolicyUrl;

    void Start() override;
    void Update() override;

    void IncreaseSensitivity();
    void DecreaseSensitivity();
    void SetQuality(std::string quality);
    void PlayGame();
    void QuitGame();
    void PrivacyPolicy();
    void Rateus();
    void MoreGames();

    // The saved sensitivity, 0.3 before the menu has saved one.
    static float GetSensitivity();
    void SaveSensitivity();
    void UpdateStepsUI();
    void LoadQualitySettings();
    void ApplyQualityUI(int level);
    Routine LoadGameScene();

    // Rounds to the nearest integer, halves to the even one (2.5 gives 2, 3.5 gives 4).
    static float RoundHalfEven(float value);

private:
    // Where the handle's local x stands between minX and maxX, as 0..1.
    float HandleFraction() const;
    static void OpenLevel();
};
