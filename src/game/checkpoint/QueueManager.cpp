/*
 * Takes people from the waiting queue through the entry door to a verdict and on to a zone.
 * AllowEntry brings the front person in, Judge compares that person's flags with the chosen zone
 * and frees the entry button, and the last verdict schedules the level end. currentInsideCharacter
 * joins the two halves: AllowEntry fills it and Judge empties it, so a verdict with nobody inside
 * changes nothing. The door swing, the clearing of dialogue and the verdict feedback run as
 * coroutines beside this flow.
 */
#include "game/checkpoint/QueueManager.h"

#include "game/audio/AudioManager.h"
#include "game/checkpoint/ShiftReport.h"
#include "game/level/GameManager.h"
#include "game/level/LevelProgress.h"
#include "game/level/OptionalRefs.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The saved balance is read and written under this one key; another spelling would start players
// again from 0.
constexpr const char* kBalanceKey = "Balance";
// Added for a right verdict and taken for a wrong one, on both the saved balance and the level
// score.
constexpr std::int32_t kVerdictStake = 50;
// Seconds from a verdict to its words, then seconds until they are cleared. The last verdict's
// words are gone after about 3 + 2 = 5 seconds, before kLevelEndDelay ends the level at 6.
constexpr double kFeedbackDelay = 3.0;
constexpr double kFeedbackShown = 2.0;
constexpr float kLevelEndDelay = 6.0f;

// Lets callers pass a sound that the scene may not have set.
void Play(const Ref<AudioSource>& source) {
    if (source) {
        source->Play();
    }
}

// One of the sources, chosen uniformly; nothing when there are none.
void PlayOneOf(const std::vector<Ref<AudioSource>>& sources) {
    if (!sources.empty()) {
        Play(sources[static_cast<std::size_t>(Random::Range(0, static_cast<int>(sources.size())))]);
    }
}

// The signed turn from `start` to `end` (both in [0, 360)) that goes the shorter way round,
// in (-180, 180].
float ShortestTurn(float start, float end) {
    const float difference = end - start;
    // Wraps the difference to a turn in the positive sense. From 242.65 to 0 the difference is
    // -242.65, its floor term is -1, and the result is 117.35. From 0 to 242.65 it stays 242.65
    // and becomes -117.35 below.
    float turn = difference - std::floor(difference / 360.0f) * 360.0f;
    // Rounding can leave the wrapped value at the edge of the range: a tiny negative difference
    // comes out as 360, which the next step turns into 0.
    turn = std::clamp(turn, 0.0f, 360.0f);
    if (turn > 180.0f) {
        turn -= 360.0f;
    }
    return turn;
}

void SetLocalYaw(Transform& leaf, float yaw) {
    // The other two angles are read and written back, so that only the yaw changes.
    glm::vec3 euler = leaf.localEulerAngles();
    euler.y = yaw;
    leaf.setLocalEulerAngles(euler);
}
} // namespace

// What differs between the zones, kept as data so that one Judge serves all three. The member
// pointers are resolved against the current person, audio manager and queue manager at each call,
// so the static instances below hold no object of a particular scene.
struct QueueManager::Zone {
    // The person's own answer: true when this zone is right for them.
    bool CharacterAI::*flag;
    // Index into Cameras; Judge checks it against the size, so a scene may have fewer cameras.
    std::size_t camera;
    std::vector<Ref<AudioSource>> AudioManager::*sounds;
    std::vector<Ref<Transform>> QueueManager::*path;
    Ref<Animator> QueueManager::*zoneDoor;
    const char* doorState;
    const char* label; // as the shift report names it
};

REFLECT_BEGIN(QueueManager, Behaviour) {
    t.Field("door", &QueueManager::door);
    t.Field("openY", &QueueManager::openY);
    t.Field("closedY", &QueueManager::closedY);
    t.Field("doorSpeed", &QueueManager::doorSpeed);
    t.Field("autoCloseDelay", &QueueManager::autoCloseDelay);
    t.Field("queuePoints", &QueueManager::queuePoints);
    t.Field("characters", &QueueManager::characters);
    t.Field("stopPoint", &QueueManager::stopPoint);
    t.Field("safeZonePoints", &QueueManager::safeZonePoints);
    t.Field("eliminationPoints", &QueueManager::eliminationPoints);
    t.Field("quarantinePoints", &QueueManager::quarantinePoints);
    t.Field("walkthroughObject", &QueueManager::walkthroughObject);
    t.Field("isDoorOpen", &QueueManager::isDoorOpen);
    t.Field("doorRoutine", &QueueManager::doorRoutine);
    t.Field("currentCharacter", &QueueManager::currentCharacter);
    t.Field("NextEntryButton", &QueueManager::NextEntryButton);
    t.Field("ZoneSelect", &QueueManager::ZoneSelect);
    t.Field("SafeZoneBtn", &QueueManager::SafeZoneBtn);
    t.Field("EliminationBtn", &QueueManager::EliminationBtn);
    t.Field("QuarantineBtn", &QueueManager::QuarantineBtn);
    t.Field("SelectZonePanel", &QueueManager::SelectZonePanel);
    t.Field("Player", &QueueManager::Player);
    t.Field("FirstPersonLook", &QueueManager::FirstPersonLook);
    t.Field("audioSource", &QueueManager::audioSource);
    t.Field("dialogueTextUI", &QueueManager::dialogueTextUI);
    t.Field("TotalPlayers", &QueueManager::TotalPlayers);
    t.Field("safeZoneDoor", &QueueManager::safeZoneDoor);
    t.Field("eliminationDoor", &QueueManager::eliminationDoor);
    t.Field("quarantineDoor", &QueueManager::quarantineDoor);
    t.Field("Cameras", &QueueManager::Cameras);
    t.Field("currentInsideCharacter", &QueueManager::currentInsideCharacter);
    t.Field("CurrentPlayersClear", &QueueManager::CurrentPlayersClear);
    t.Field("TotalPlayersInLevel", &QueueManager::TotalPlayersInLevel);
    t.Field("DecissionText", &QueueManager::DecissionText);
    t.Field("DecissionText1", &QueueManager::DecissionText1);
    t.Field("DecissionText2", &QueueManager::DecissionText2);
    t.Method("AllowEntry", &QueueManager::AllowEntry);
    t.Method("SelectZonePanelOpner", &QueueManager::SelectZonePanelOpner);
    t.Method("SendToSafeZone", &QueueManager::SendToSafeZone);
    t.Method("SendToElimination", &QueueManager::SendToElimination);
    t.Method("SendToQuarantine", &QueueManager::SendToQuarantine);
    t.Method("onComplete", &QueueManager::onComplete);
}

void QueueManager::Awake() {
    instance = this;
}

void QueueManager::Start() {
    if (ZoneSelect) {
        ZoneSelect->gameObject()->SetActive(false);
    }
    // A button the scene does not have is skipped.
    const auto wire = [this](const Ref<Button>& button, void (QueueManager::*handler)()) {
        if (button) {
            button->onClick.AddListener(this, handler);
        }
    };
    // The next-entry button is bound in the scene data.
    wire(ZoneSelect, &QueueManager::SelectZonePanelOpner);
    wire(SafeZoneBtn, &QueueManager::SendToSafeZone);
    wire(EliminationBtn, &QueueManager::SendToElimination);
    wire(QuarantineBtn, &QueueManager::SendToQuarantine);
    // Counted before anyone is let in, because AllowEntry shrinks `characters`. Judge later
    // compares its verdict count with this fixed total.
    const auto count = static_cast<std::int32_t>(characters.size());
    SetTextIfSet(TotalPlayers, "0/" + std::to_string(count));
    CurrentPlayersClear = 0;
    TotalPlayersInLevel = count;
}

void QueueManager::AllowEntry() {
    // With nobody waiting, the button, the door and the person inside are left as they are.
    if (characters.empty()) {
        return;
    }
    if (AudioManager::Instance) {
        PlayOneOf(AudioManager::Instance->Next);
    }
    // Until the verdict: nobody else may be let in while someone is inside.
    if (NextEntryButton) {
        NextEntryButton->interactable = false;
    }
    OpenDoor();
    // The handle is copied before the erase removes it from the queue. The erase also makes the
    // next person element 0, which ReorderQueue relies on.
    currentInsideCharacter = characters.front();
    characters.erase(characters.begin());
    if (currentInsideCharacter && stopPoint) {
        // Both handles are weak: the arrival may come after either object is gone.
        currentInsideCharacter->GoInside(
            stopPoint->position(),
            [self = Ref<QueueManager>(this), entering = currentInsideCharacter] {
                if (self && entering) {
                    self->PlayCharacterDialogue(entering.get());
                }
            });
    }
    // Runs after the erase, so that each person still waiting is sent to the place one further
    // forward.
    ReorderQueue();
}

void QueueManager::OpenDoor() {
    // A cycle that is still running goes on as it is: the door never reopens halfway.
    if (isDoorOpen) {
        return;
    }
    if (doorRoutine) {
        StopCoroutine(doorRoutine);
    }
    doorRoutine = StartCoroutine(OpenCloseRoutine());
    isDoorOpen = true;
}

// With the default values a cycle takes about 0.5 + 2 + 0.5 = 3 seconds, and OpenDoor ignores
// calls for all of it. The flag drops only after the closing swing.
Routine QueueManager::OpenCloseRoutine() {
    co_await RotateDoor(openY);
    co_await WaitForSeconds{autoCloseDelay};
    co_await RotateDoor(closedY);
    isDoorOpen = false;
}

// Swings the leaf evenly from wherever it stands now. t gains deltaTime * doorSpeed each frame, so
// at speed 2 and frames of 0.125 seconds it goes 0.25, 0.5, 0.75, 1 and is done in four frames.
// doorSpeed must be above 0 for the loop to end.
Routine QueueManager::RotateDoor(float targetY) {
    if (!door) {
        co_return;
    }
    float start = door->localEulerAngles().y;
    if (start < 0.0f) {
        start += 360.0f;
    }
    // ShortestTurn expects both ends in [0, 360). A single 360 is added, so the target may be no
    // lower than -360: the default openY of -117.35 becomes 242.65.
    float end = targetY;
    if (end < 0.0f) {
        end += 360.0f;
    }
    const float turn = ShortestTurn(start, end);
    float t = 0.0f;
    while (t < 1.0f) {
        t += Time::deltaTime() * doorSpeed;
        // The last step can carry t past 1; the clamp keeps the leaf from overshooting.
        SetLocalYaw(*door, start + turn * std::clamp(t, 0.0f, 1.0f));
        co_await NextFrame{};
        // The door can be destroyed while the routine is suspended, so the handle is tested after
        // every resume.
        if (!door) {
            co_return;
        }
    }
    // Finishes on the target as given, not on start + turn, so rounding does not build up from one
    // cycle to the next.
    SetLocalYaw(*door, targetY);
}

void QueueManager::ReorderQueue() {
    // Scene data keeps a place for everyone still waiting; someone without one stays put.
    const std::size_t places = std::min(characters.size(), queuePoints.size());
    // Person i goes to place i. With five waiting and three places, only the first three are
    // moved.
    for (std::size_t i = 0; i < places; ++i) {
        if (characters[i] && queuePoints[i]) {
            characters[i]->MoveTo(queuePoints[i]->position());
        }
    }
}

// Toggles from the panel's own state, so the same handler opens and closes it. Judge calls it to
// close the panel and give movement back, which relies on the panel being open at the verdict.
void QueueManager::SelectZonePanelOpner() {
    if (!SelectZonePanel) {
        return;
    }
    // Walking and looking stop while the guard chooses.
    const bool open = !SelectZonePanel->activeSelf();
    SelectZonePanel->SetActive(open);
    if (Player) {
        Player->setEnabled(!open);
    }
    if (FirstPersonLook) {
        FirstPersonLook->setEnabled(!open);
    }
}

void QueueManager::SendToSafeZone() {
    static const Zone safe{&CharacterAI::Safezone,
                           0,
                           &AudioManager::Safe,
                           &QueueManager::safeZonePoints,
                           &QueueManager::safeZoneDoor,
                           "Skeleton|Scene",
                           "Safe Zone"};
    if (currentInsideCharacter) {
        Debug::Log(currentInsideCharacter->gameObject()->name() + " (CharacterAI)");
    }
    Judge(safe);
}

void QueueManager::SendToElimination() {
    static const Zone elimination{&CharacterAI::Elimination,
                                  1,
                                  &AudioManager::Elimination,
                                  &QueueManager::eliminationPoints,
                                  &QueueManager::eliminationDoor,
                                  "EliminationDoor",
                                  "Elimination"};
    Judge(elimination);
}

void QueueManager::SendToQuarantine() {
    static const Zone quarantine{&CharacterAI::Quarantine,
                                 2,
                                 &AudioManager::Quarantine,
                                 &QueueManager::quarantinePoints,
                                 &QueueManager::quarantineDoor,
                                 "New Animation",
                                 "Quarantine"};
    Judge(quarantine);
}

// The shared path of the three verdicts. The flag, the report and the walk all need the person, so
// currentInsideCharacter is emptied only after the walk has been started.
void QueueManager::Judge(const Zone& zone) {
    if (!currentInsideCharacter) {
        return;
    }
    // The zone's camera stays on for the rest of the scene.
    if (zone.camera < Cameras.size() && Cameras[zone.camera]) {
        Cameras[zone.camera]->SetActive(true);
    }
    if (AudioManager::Instance) {
        PlayOneOf(AudioManager::Instance.get()->*zone.sounds);
    }
    // Only the chosen zone's flag is read: someone sent to the safe zone is judged by Safezone
    // alone, whatever the other two flags say.
    const bool correct = currentInsideCharacter.get()->*zone.flag;
    // Failed at the verdict, before its card comes up: a last person sent wrong must not let
    // the queue's end complete the shift meanwhile.
    if (!correct && GameManager::Instance) {
        GameManager::Instance->FailShift();
    }
    if (ShiftReport* report = ShiftReport::InScene()) {
        report->Record(*currentInsideCharacter, zone.label);
    }
    StartCoroutine(showCoiseResult(correct ? "Correct Choice" : "Wrong Choice", correct));

    // Counts verdicts, right or wrong, so the label and the level end follow how many people were
    // judged.
    ++CurrentPlayersClear;
    SetTextIfSet(TotalPlayers,
                 std::to_string(CurrentPlayersClear) + "/" + std::to_string(TotalPlayersInLevel));
    SelectZonePanelOpner();
    // The walk runs here, not on the character: nothing the character starts later stops it.
    StartCoroutine(currentInsideCharacter->FollowPath(this->*zone.path));
    if (const Ref<Animator>& zoneDoor = this->*zone.zoneDoor) {
        zoneDoor->Play(zone.doorState);
    }
    // From here further verdicts return at the top of Judge until AllowEntry lets someone in,
    // which the button now permits again.
    currentInsideCharacter = nullptr;
    if (NextEntryButton) {
        NextEntryButton->interactable = true;
    }
    // The count rises by one per verdict, so with five people this holds at the fifth. The method
    // is invoked by name, so the string has to match the one registered in the reflection block.
    if (TotalPlayersInLevel == CurrentPlayersClear) {
        Invoke("onComplete", kLevelEndDelay);
    }
}

// `charAI` must not be null; the arrival callback in AllowEntry checks it before calling.
void QueueManager::PlayCharacterDialogue(CharacterAI* charAI) {
    // Without a voice clip no text is shown either, even if dialogueText is set, because the
    // clip's length decides how long the text stays.
    if (!charAI->voiceClip) {
        SetTextIfSet(dialogueTextUI, "");
        return;
    }
    if (audioSource) {
        audioSource->setClip(charAI->voiceClip);
        audioSource->Play();
    }
    if (AudioManager::Instance && AudioManager::Instance->IdentifyWithAudio) {
        const Ref<AudioSource>& identify = AudioManager::Instance->IdentifyWithAudio;
        identify->setClip(charAI->AudioSourceIdentify);
        identify->Play();
    }
    SetTextIfSet(dialogueTextUI, charAI->dialogueText);
    // The line stays up as long as the voice speaks.
    StartCoroutine(ClearTextAfterDelay(charAI->voiceClip->length()));
}

Routine QueueManager::ClearTextAfterDelay(float delay) {
    co_await WaitForSeconds{delay};
    SetTextIfSet(dialogueTextUI, "");
}

// The text is taken by value so that the coroutine owns a copy across its waits; a reference to
// the caller's temporary would dangle.
Routine QueueManager::showCoiseResult(std::string result, bool Result) {
    // Stopped ahead of the wait, so that the identification does not talk on until the verdict's
    // words appear.
    if (AudioManager::Instance && AudioManager::Instance->IdentifyWithAudio) {
        AudioManager::Instance->IdentifyWithAudio->Stop();
    }
    co_await WaitForSeconds{kFeedbackDelay};
    // Text and colour are set with no wait between them, so the new words are not drawn in the
    // last verdict's colour.
    SetDecisionTexts(result);
    // Looked up after the wait, since a raw pointer held across it could outlive the level
    // controller. It is not used after the second wait.
    GameManager* level = GameManager::Instance.get();
    // Also read after the wait, so that an earlier verdict's change is included: two right
    // verdicts from 100 store 150, then 200. A missing key counts as 0.
    const std::int32_t stored = PlayerPrefs::GetInt(kBalanceKey, 0);
    if (Result) {
        if (AudioManager::Instance) {
            Play(AudioManager::Instance->CorrectDecission);
        }
        ColourDecisionTexts({0.0f, 1.0f, 0.0f, 1.0f});
        PlayerPrefs::SetInt(kBalanceKey, stored + kVerdictStake);
        if (level != nullptr) {
            SetTextIfSet(level->BalanceText,
                         "Balance: " + std::to_string(PlayerPrefs::GetInt(kBalanceKey, 0)));
            level->CurrentLevelScore += kVerdictStake;
        }
    } else {
        if (AudioManager::Instance) {
            Play(AudioManager::Instance->WrongDecission);
        }
        ColourDecisionTexts({1.0f, 0.0f, 0.0f, 1.0f});
        // Neither the balance nor the level score goes below 0.
        const std::int32_t balance = std::max(stored - kVerdictStake, 0);
        // With 30 stored, 30 - 50 is raised to 0, and that is what gets saved and shown.
        PlayerPrefs::SetInt(kBalanceKey, balance);
        if (level != nullptr) {
            SetTextIfSet(level->BalanceText, "Balance: " + std::to_string(balance));
            level->CurrentLevelScore = std::max(level->CurrentLevelScore - kVerdictStake, 0);
            // The card comes up only now, though Judge reported the failure at the moment of the
            // verdict.
            if (level->LevelFail) {
                level->LevelFail->SetActive(true);
            }
        }
    }
    // Each verdict clears the labels on its own schedule, even over a later verdict's words.
    co_await WaitForSeconds{kFeedbackShown};
    SetDecisionTexts("");
}

// The three labels carry the same words. Empty text takes a verdict down and leaves the colour for
// the next one to overwrite.
void QueueManager::SetDecisionTexts(const std::string& text) {
    SetTextIfSet(DecissionText, text);
    SetTextIfSet(DecissionText1, text);
    SetTextIfSet(DecissionText2, text);
}

void QueueManager::ColourDecisionTexts(glm::vec4 colour) {
    for (const Ref<Text>* label : {&DecissionText, &DecissionText1, &DecissionText2}) {
        if (*label) {
            (*label)->color = colour;
        }
    }
}

// Asks for Cleared whatever the verdicts were; after a wrong one, Judge has already called
// FailShift on the level controller.
void QueueManager::onComplete() {
    if (GameManager* level = GameManager::Instance.get()) {
        level->CompleteShift(ShiftState::Cleared);
    } else {
        // A checkpoint without a level controller still moves the saved level on.
        SaveNextLevelProgress();
    }
}
