/*
 * Keeps the tutorial's objects and flags, and unlocks the log button once the player has scrolled
 * to the end. Start locks the button and listens to the scroll view; the listener calls
 * OnScrollValueChanged, which calls ShowLog the first time the bottom is reached. Shown, setText
 * and ButtonEnable each change one flag, text or object. Scene references may be empty, so the
 * code checks them before use.
 */
#include "game/level/Tutorial.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace {
// A scroll position at or below this counts as the bottom of the log.
constexpr float kLogEnd = 0.01f;
} // namespace

REFLECT_BEGIN(Tutorial, Behaviour) {
    t.Field("tutorialShown", &Tutorial::tutorialShown);
    t.Field("symptomButton", &Tutorial::symptomButton);
    t.Field("SelectZone", &Tutorial::SelectZone);
    t.Field("SkipTutorial", &Tutorial::SkipTutorial);
    t.Field("IntroPanel", &Tutorial::IntroPanel);
    t.Field("QourntineButton", &Tutorial::QourntineButton);
    t.Field("Elimination", &Tutorial::Elimination);
    t.Field("CrouchButton", &Tutorial::CrouchButton);
    t.Field("RedGreenYellowPnl", &Tutorial::RedGreenYellowPnl);
    t.Field("TutorialText", &Tutorial::TutorialText);
    t.Field("VirusDetect", &Tutorial::VirusDetect);
    t.Field("scrollRect", &Tutorial::scrollRect);
    t.Field("logPanel", &Tutorial::logPanel);
    t.Field("Arrow", &Tutorial::Arrow);
    t.Field("isShown", &Tutorial::isShown);
    t.Field("ShowRays", &Tutorial::ShowRays);
    t.Method("Shown", &Tutorial::Shown);
    t.Method("setText", &Tutorial::setText);
    t.Method("ButtonEnable", &Tutorial::ButtonEnable);
    t.Method("SkipTut", &Tutorial::SkipTut);
}

void Tutorial::Awake() {
    Instance = this;
}

void Tutorial::Start() {
    // These two start afresh whatever the scene data holds; tutorialShown and isShown are left as
    // they are.
    ShowRays = false;
    VirusDetect = 0;
    if (logPanel) {
        logPanel->interactable = false;
    }
    if (scrollRect) {
        scrollRect->onValueChanged.AddListener(
            this, [this](glm::vec2 position) { OnScrollValueChanged(position); });
    }
    if (SkipTutorial) {
        if (Button* skip = SkipTutorial->GetComponent<Button>()) {
            skip->onClick.AddListener(this, &Tutorial::SkipTut);
        }
    }
}

void Tutorial::OnDestroy() {
    if (scrollRect) {
        // The listener added in Start captures this, so it must go before the object does.
        scrollRect->onValueChanged.RemoveListeners(this);
    }
}

void Tutorial::Shown() {
    ShowRays = true;
}

void Tutorial::setText(const std::string& text) {
    if (TutorialText) {
        TutorialText->text = text;
    }
}

void Tutorial::ButtonEnable(GameObject* object) {
    if (object != nullptr && !object->activeSelf()) {
        object->SetActive(true);
    }
}

void Tutorial::SkipTut() {
    // What skipping shows and hides is bound to the button in the scene data.
}

void Tutorial::OnScrollValueChanged(glm::vec2 position) {
    // y falls towards 0 at the bottom: 0.005 unlocks the log, 0.02 does not. isShown keeps later
    // scrolling from running ShowLog again.
    if (position.y <= kLogEnd && !isShown) {
        ShowLog();
    }
}

void Tutorial::ShowLog() {
    isShown = true;
    if (logPanel) {
        logPanel->interactable = true;
    }
    if (Arrow) {
        Arrow->SetActive(false);
        // The log's first child is switched on as the arrow goes, provided the log has a child.
        if (logPanel && logPanel->transform()->childCount() > 0) {
            logPanel->transform()->GetChild(0)->gameObject()->SetActive(true);
        }
    }
    Debug::Log("✅ User reached the end of the scroll!");
}
