// The first levels' tutorial pieces in one place: the intro panel and its hint line, the
// controls the hints reveal, the flags the scanner reads, and the log that unlocks once read.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

class Tutorial : public Behaviour {
    REFLECT_COMPONENT(Tutorial)
public:
    bool tutorialShown = false; // the first level's scan-complete hint has been shown

    // The scene's tutorial; empty once its scene is gone.
    static inline Ref<Tutorial> Instance;

    Ref<GameObject> symptomButton;
    Ref<GameObject> SelectZone;
    Ref<GameObject> SkipTutorial; // carries the skip button
    Ref<GameObject> IntroPanel;
    Ref<GameObject> QourntineButton;
    Ref<GameObject> Elimination;
    Ref<GameObject> CrouchButton;
    Ref<GameObject> RedGreenYellowPnl;
    Ref<Text> TutorialText;
    // Finished virus alerts counted for the second person of "Level2".
    std::int32_t VirusDetect = 0;
    Ref<ScrollRect> scrollRect;
    Ref<Button> logPanel;  // unlocks at the end of the log
    Ref<GameObject> Arrow; // points at the log until it has been read
    bool isShown = false;  // the end of the log has been reached
    bool ShowRays = false; // the first level's scan meter may fill

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Shown();
    void setText(const std::string& text);
    // Switches on an object that is off by itself; one that is on (even under an inactive
    // parent) is left alone.
    void ButtonEnable(GameObject* object);
    void SkipTut();

private:
    void OnScrollValueChanged(glm::vec2 position);
    void ShowLog();
};
