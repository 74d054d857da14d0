/*
 * Runs the menu's settings and starts a game. Start reads the stored sensitivity and quality and
 * puts them on screen; after that, if there is a slider handle, Update takes the sensitivity from
 * the handle's place each frame, while the step buttons change the number directly and save it.
 * PlayGame runs a timed bar as a coroutine, and the level is opened when that ends. Values pass
 * between runs through PlayerPrefs, under keys that the scene data can set for quality and
 * sensitivity.
 */
#include "game/menu/MainMenuManager.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

REFLECT_BEGIN(MainMenuManager, Behaviour) {
    t.Field("loadingPanel", &MainMenuManager::loadingPanel);
    t.Field("loadingSlider", &MainMenuManager::loadingSlider);
    t.Field("steps", &MainMenuManager::steps);
    t.Field("minSensitivity", &MainMenuManager::minSensitivity);
    t.Field("maxSensitivity", &MainMenuManager::maxSensitivity);
    t.Field("currentSensitivity", &MainMenuManager::currentSensitivity);
    t.Field("sensitivityHandle", &MainMenuManager::sensitivityHandle);
    t.Field("minX", &MainMenuManager::minX);
    t.Field("maxX", &MainMenuManager::maxX);
    t.Field("highButton", &MainMenuManager::highButton);
    t.Field("mediumButton", &MainMenuManager::mediumButton);
    t.Field("lowButton", &MainMenuManager::lowButton);
    t.Field("QualityKey", &MainMenuManager::QualityKey);
    t.Field("SensitivityKey", &MainMenuManager::SensitivityKey);
    t.Field("CurrencyText", &MainMenuManager::CurrencyText);
    t.Field("RateusUrl", &MainMenuManager::RateusUrl);
    t.Field("MoreGamesUrl", &MainMenuManager::MoreGamesUrl);
    t.Field("loadingPercentageText", &MainMenuManager::loadingPercentageText);
    t.Field("PrivacyPolicyUrl", &MainMenuManager::PrivacyPolicyUrl);
    t.Method("IncreaseSensitivity", &MainMenuManager::IncreaseSensitivity);
    t.Method("DecreaseSensitivity", &MainMenuManager::DecreaseSensitivity);
    t.Method("SetQuality", &MainMenuManager::SetQuality);
    t.Method("PlayGame", &MainMenuManager::PlayGame);
    t.Method("QuitGame", &MainMenuManager::QuitGame);
    t.Method("PrivacyPolicy", &MainMenuManager::PrivacyPolicy);
    t.Method("Rateus", &MainMenuManager::Rateus);
    t.Method("MoreGames", &MainMenuManager::MoreGames);
    t.Method("SaveSensitivity", &MainMenuManager::SaveSensitivity);
    t.Method("UpdateStepsUI", &MainMenuManager::UpdateStepsUI);
    t.Method("LoadQualitySettings", &MainMenuManager::LoadQualitySettings);
    t.Method("ApplyQualityUI", &MainMenuManager::ApplyQualityUI);
}

namespace {
// The bar's length in time. It follows this timer alone, as the scene is loaded only after it.
constexpr float kLoadingSeconds = 5.0f;

// Switches the mark that a quality button carries as its first child. An unset button, or one
// without children, is passed over.
void SetFirstChildActive(const Ref<Button>& button, bool active) {
    if (button && button->gameObject()->childCount() > 0) {
        button->gameObject()->child(0)->SetActive(active);
    }
}
} // namespace

float MainMenuManager::RoundHalfEven(float value) {
    // The default rounding mode rounds to nearest with ties to even; make sure of it here.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float rounded = std::nearbyint(value);
    std::fesetround(saved);
    return rounded;
}

float MainMenuManager::GetSensitivity() {
    // Being static, this can't read an instance's SensitivityKey. The literal has to stay equal to
    // that field for callers to get what the menu saved.
    return PlayerPrefs::GetFloat("CameraSensitivity", 0.3f);
}

// The caller must have checked that sensitivityHandle is set. With minX -100 and maxX 100, a
// handle at 50 gives 150 / 200 = 0.75, and one outside the bounds is clamped to 0 or 1.
float MainMenuManager::HandleFraction() const {
    // A track of no length would divide by zero.
    if (maxX == minX) {
        return 0.0f;
    }
    return std::clamp((sensitivityHandle->localPosition().x - minX) / (maxX - minX), 0.0f, 1.0f);
}

void MainMenuManager::Start() {
    currentSensitivity =
        PlayerPrefs::HasKey(SensitivityKey) ? PlayerPrefs::GetFloat(SensitivityKey, 0.0f) : 0.3f;
    UpdateStepsUI();
    if (sensitivityHandle) {
        // The inverse of what Update does, so that its first run reads the stored value back from
        // the handle. With the default range 0.1 to 0.5, a stored 0.3 gives t = 0.5, which is x =
        // 0 between -100 and 100.
        const float range = maxSensitivity - minSensitivity;
        const float t = range == 0.0f
                            ? 0.0f
                            : std::clamp((currentSensitivity - minSensitivity) / range, 0.0f, 1.0f);
        glm::vec3 p = sensitivityHandle->localPosition();
        p.x = minX + t * (maxX - minX);
        sensitivityHandle->setLocalPosition(p);
    }
    LoadQualitySettings();
    // PauseGame sets the time scale to 0; the menu starts at normal speed whatever was left
    // behind.
    Time::setTimeScale(1.0f);
    if (CurrencyText) {
        CurrencyText->text = std::to_string(PlayerPrefs::GetInt("Balance", 0));
    }
}

void MainMenuManager::Update() {
    // With a handle in the menu its place is the value, every frame.
    if (!sensitivityHandle) {
        return;
    }
    // At three quarters of the track the defaults give 0.1 + 0.75 * 0.4 = 0.4. The value is only
    // held in memory here; saving is left to SaveSensitivity or the handle's end of drag.
    currentSensitivity = minSensitivity + HandleFraction() * (maxSensitivity - minSensitivity);
    UpdateStepsUI();
}

void MainMenuManager::UpdateStepsUI() {
    // One step stands for a tenth: 0.3 gives 3, which lights steps 0, 1 and 2. Unset entries keep
    // their place in the count.
    const float lit = RoundHalfEven(currentSensitivity * 10.0f);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i]) {
            steps[i]->SetActive(static_cast<float>(i) < lit);
        }
    }
}

void MainMenuManager::SaveSensitivity() {
    PlayerPrefs::SetFloat(SensitivityKey, currentSensitivity);
    PlayerPrefs::Save();
}

void MainMenuManager::IncreaseSensitivity() {
    // Written as a negation so that a NaN is turned away along with a value at or above the
    // maximum.
    if (!(currentSensitivity < maxSensitivity)) {
        return;
    }
    currentSensitivity = std::min(currentSensitivity + 0.1f, maxSensitivity);
    // Brings a value left between tenths by the slider back onto them: 0.37 becomes 0.47, then 4.7
    // rounds to 5 and gives 0.5. It also stops float error from building up over many presses.
    currentSensitivity = RoundHalfEven(currentSensitivity * 10.0f) / 10.0f;
    SaveSensitivity();
    UpdateStepsUI();
}

void MainMenuManager::DecreaseSensitivity() {
    // At the minimum itself this still runs, and saves the minimum again.
    if (!(currentSensitivity >= minSensitivity)) {
        return;
    }
    currentSensitivity = std::max(currentSensitivity - 0.1f, minSensitivity);
    // The same snap to tenths on the way down: 0.37 becomes 0.27 and is stored as 0.3.
    currentSensitivity = RoundHalfEven(currentSensitivity * 10.0f) / 10.0f;
    SaveSensitivity();
    UpdateStepsUI();
}

void MainMenuManager::SetQuality(std::string quality) {
    // Stored as 0 for Low, 1 for Medium and 2 for High. The match is exact, so a name in other
    // letters, like "low", counts as Medium.
    const int level = quality == "Low" ? 0 : quality == "High" ? 2 : 1;
    PlayerPrefs::SetInt(QualityKey, level);
    PlayerPrefs::Save();
    ApplyQualityUI(level);
}

void MainMenuManager::LoadQualitySettings() {
    // Medium is marked until a level has been stored.
    ApplyQualityUI(PlayerPrefs::GetInt(QualityKey, 1));
}

void MainMenuManager::ApplyQualityUI(int level) {
    // All three marks go off first, so that at most one is left on whichever was lit before.
    SetFirstChildActive(highButton, false);
    SetFirstChildActive(mediumButton, false);
    SetFirstChildActive(lowButton, false);
    // Any stored level other than Low or Medium marks High.
    SetFirstChildActive(level == 1 ? mediumButton : level == 0 ? lowButton : highButton, true);
}

void MainMenuManager::PlayGame() {
    StopAllCoroutines(); // a second Play starts the bar again from 0
    if (loadingSlider) {
        loadingSlider->fillAmount = 0.0f;
    }
    if (loadingPanel) {
        loadingPanel->SetActive(true);
    }
    StartCoroutine(LoadGameScene());
}

Routine MainMenuManager::LoadGameScene() {
    float timer = 0.0f;
    for (;;) {
        timer += Time::deltaTime();
        const float progress = std::clamp(timer / kLoadingSeconds, 0.0f, 1.0f);
        if (loadingSlider) {
            loadingSlider->fillAmount = progress;
        }
        if (loadingPercentageText) {
            loadingPercentageText->text =
                std::to_string(static_cast<int>(RoundHalfEven(progress * 100.0f))) + "%";
        }
        // The time is tested after the wait, so the full bar and "100%" are set one frame before
        // the level opens.
        co_await NextFrame{};
        if (!(timer < kLoadingSeconds)) {
            break;
        }
    }
    OpenLevel();
}

void MainMenuManager::OpenLevel() {
    // Only the key's presence counts, not its value. The first game goes to Level1 even if
    // progress is stored; later ones take the stored progress as a scene number, not a name.
    if (!PlayerPrefs::HasKey("FirstTime")) {
        PlayerPrefs::SetInt("FirstTime", 1);
        SceneManager::LoadScene("Level1");
    } else if (PlayerPrefs::HasKey("ProgressSaved")) {
        SceneManager::LoadScene(PlayerPrefs::GetInt("ProgressSaved", 0));
    } else {
        SceneManager::LoadScene("Level1");
    }
}

void MainMenuManager::QuitGame() {
    Application::Quit();
    Debug::Log("Game Closed!");
}

void MainMenuManager::PrivacyPolicy() {
    Application::OpenURL(PrivacyPolicyUrl);
}
void MainMenuManager::Rateus() {
    Application::OpenURL(RateusUrl);
}
void MainMenuManager::MoreGames() {
    Application::OpenURL(MoreGamesUrl);
}
