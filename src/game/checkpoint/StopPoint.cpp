#include "game/checkpoint/StopPoint.h"

#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/QueueManager.h"
#include "game/checkpoint/TemperatureReadout.h"
#include "game/level/GameManager.h"
#include "game/level/OptionalRefs.h"
#include "game/level/Tutorial.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

#include <string>

namespace {
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr const char* kCrouchHint =
    "Use the <b>Crouch button</b> to perform a full body scan. Remember, a victim may have "
    "<color=yellow>multiple marks</color> on their body — check carefully.";

void ShowZoneSelect(bool state) {
    if (QueueManager::instance && QueueManager::instance->ZoneSelect) {
        QueueManager::instance->ZoneSelect->gameObject()->SetActive(state);
    }
}

// The temperature row, in the levels where the guard carries a thermometer: it reads `person`,
// or with none it forgets the reading and hides.
void ShowTemperature(CharacterAI* person) {
    // The row starts hidden, so it is looked up rather than registered by its own Awake.
    TemperatureReadout* readout =
        SceneManager::GetActiveScene().FindObjectOfType<TemperatureReadout>(true);
    if (readout == nullptr || !readout->InUse()) {
        return;
    }
    readout->Inspect(person);
    readout->gameObject()->SetActive(person != nullptr);
}
} // namespace

REFLECT_BEGIN(StopPoint, Behaviour) {
    t.Field("ParticleSystem", &StopPoint::ParticleSystem);
}

void StopPoint::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("walkthrough")) {
        return;
    }
    GameManager* level = GameManager::Instance.get();
    Tutorial* tutorial = Tutorial::Instance.get();
    const std::string levelName = level != nullptr ? level->LevelName : std::string();
    if (levelName == "Level1") {
        if (tutorial != nullptr) {
            SetActiveIfSet(tutorial->symptomButton, true);
            SetActiveIfSet(tutorial->SkipTutorial, true);
        }
        SetLight(kGreen);
    } else if (levelName == "Level2") {
        const std::int32_t cleared =
            QueueManager::instance ? QueueManager::instance->CurrentPlayersClear : 0;
        if (cleared == 0) {
            SetActiveIfSet(level->Infection, true);
            if (tutorial != nullptr) {
                SetActiveIfSet(tutorial->RedGreenYellowPnl, true);
            }
            SetLight(kGreen);
        } else if (cleared == 1) {
            if (tutorial != nullptr) {
                SetActiveIfSet(tutorial->IntroPanel, true);
            }
            ShowZoneSelect(false);
            if (tutorial != nullptr) {
                SetActiveIfSet(tutorial->CrouchButton, true);
            }
            SetActiveIfSet(level->Infection, true);
            if (tutorial != nullptr) {
                tutorial->setText(kCrouchHint);
            }
            SetLight(kGreen);
        }
        // From the third person on the tutorial is over: nothing changes and the light keeps
        // its colour.
    } else {
        ShowZoneSelect(true);
        if (level != nullptr) {
            SetActiveIfSet(level->Health, true);
            // The verdict rests on what the scanner and the thermometer read: the player must
            // see both readings wherever the level hands out the device.
            if (level->Scanner) {
                SetActiveIfSet(level->Infection, true);
            }
            SetTextIfSet(level->HealthbarText, "100%");
            SetTextIfSet(level->InfectionText, "0%");
        }
        ShowTemperature(other->gameObject()->GetComponentInParent<CharacterAI>());
        SetLight(kGreen);
    }
}

void StopPoint::OnTriggerExit(Collider* other) {
    if (!other->CompareTag("walkthrough")) {
        return;
    }
    ShowZoneSelect(false);
    // Only the display is reset; the person keeps its own health and infection.
    if (GameManager* level = GameManager::Instance.get()) {
        SetTextIfSet(level->HealthbarText, "100%");
        SetTextIfSet(level->InfectionText, "0%");
        if (level->InfectionImage) {
            level->InfectionImage->fillAmount = 0.0f;
        }
        if (level->healthImage) {
            level->healthImage->fillAmount = 1.0f;
        }
        if (level->InfectionImage) {
            level->InfectionImage->color = kGreen;
        }
        SetActiveIfSet(level->Health, false);
        SetActiveIfSet(level->Infection, false);
    }
    ShowTemperature(nullptr);
    SetLight(kRed);
}

void StopPoint::SetLight(glm::vec4 colour) {
    if (ParticleSystem) {
        ParticleSystem->setStartColor(colour);
    }
}
