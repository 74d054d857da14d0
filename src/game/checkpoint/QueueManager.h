// The checkpoint of one play scene: the queue behind the entry door, the door's swing, letting
// the next person in, the verdict panel and the three zones, the scoring and the level end.
#pragma once

#include "game/checkpoint/CharacterAI.h"
#include "game/player/FirstPersonLook.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

class QueueManager : public Behaviour {
    REFLECT_COMPONENT(QueueManager)
public:
    Ref<Transform> door;         // the entry door leaf, swung about its local vertical axis
    float openY = -117.35f;      // local yaw when open, degrees
    float closedY = 0.0f;        // local yaw when closed, degrees
    float doorSpeed = 2.0f;      // one swing takes 1 / doorSpeed seconds
    float autoCloseDelay = 2.0f; // seconds the door stays open
    std::vector<Ref<Transform>> queuePoints;  // waiting places, front first
    std::vector<Ref<CharacterAI>> characters; // waiting people; element 0 enters next
    Ref<Transform> stopPoint;
    std::vector<Ref<Transform>> safeZonePoints;
    std::vector<Ref<Transform>> eliminationPoints;
    std::vector<Ref<Transform>> quarantinePoints;
    Ref<GameObject> walkthroughObject;

private:
    bool isDoorOpen = false; // from the start of an open/close cycle until the door is shut
    Coroutine doorRoutine;
    Ref<CharacterAI> currentCharacter;

public:
    Ref<Button> NextEntryButton; // bound to AllowEntry in the scene data
    Ref<Button> ZoneSelect;
    Ref<Button> SafeZoneBtn;
    Ref<Button> EliminationBtn;
    Ref<Button> QuarantineBtn;
    Ref<GameObject> SelectZonePanel;
    Ref<FirstPersonMovement> Player;
    Ref<::FirstPersonLook> FirstPersonLook;
    Ref<AudioSource> audioSource; // the voice of the person inside
    Ref<Text> dialogueTextUI;
    Ref<Text> TotalPlayers; // "cleared/total"
    Ref<Animator> safeZoneDoor;
    Ref<Animator> eliminationDoor;
    Ref<Animator> quarantineDoor;
    std::vector<Ref<GameObject>> Cameras; // 0 Safe Zone, 1 Elimination, 2 Quarantine

    // The scene's checkpoint; empty once its scene is gone.
    static inline Ref<QueueManager> instance;
    // The person let in and not yet judged, if any.
    CharacterAI* InsideCharacter() const { return currentInsideCharacter.get(); }

private:
    Ref<CharacterAI> currentInsideCharacter; // let in and not yet judged

public:
    std::int32_t CurrentPlayersClear = 0;
    std::int32_t TotalPlayersInLevel = 0;
    Ref<Text> DecissionText;
    Ref<Text> DecissionText1;
    Ref<Text> DecissionText2;

    void Awake() override;
    void Start() override;

    void AllowEntry();
    void SelectZonePanelOpner();
    void SendToSafeZone();
    void SendToElimination();
    void SendToQuarantine();
    void onComplete();

private:
    struct Zone; // what tells the three verdicts apart
    void Judge(const Zone& zone);

    void OpenDoor();
    Routine OpenCloseRoutine();
    Routine RotateDoor(float targetY);
    void ReorderQueue();
    void PlayCharacterDialogue(CharacterAI* charAI);
    Routine ClearTextAfterDelay(float delay);
    Routine showCoiseResult(std::string result, bool Result);
    void SetDecisionTexts(const std::string& text);
    void ColourDecisionTexts(glm::vec4 colour);
};
