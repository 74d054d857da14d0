// The checkpoint on a small floor built in code: the queue and the entry door, letting people
// in, the verdict panel and the three zones, the scoring through the saved balance and the
// level end.
#include "game/checkpoint/QueueManager.h"
#include "RuntimeFixture.h"
#include "game/audio/AudioManager.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/level/GameManager.h"
#include "game/player/FirstPersonLook.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include "FlushCountingStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each zone door rests in "Closed" until its state is played.
const char* const kDoorController = R"({
  "parameters": [],
  "states": [{"name": "Closed"}, {"name": "Skeleton|Scene"}, {"name": "EliminationDoor"},
             {"name": "New Animation"}]
})";

// The order matters: CheckpointZone casts a value to an index into its sounds, doors, states and
// paths, and into queue->Cameras, which Build fills in this same order. A reordered or inserted
// value would pair a verdict with another zone's door and camera.
enum class ZoneKind { Safe, Elimination, Quarantine };
// Supplies readable text for failure messages and for the names of the CheckpointZone tests, where
// the space in "Safe Zone" is taken out again.
const char* ZoneName(ZoneKind zone) {
    switch (zone) {
    case ZoneKind::Safe:
        return "Safe Zone";
    case ZoneKind::Elimination:
        return "Elimination";
    case ZoneKind::Quarantine:
        return "Quarantine";
    }
    // Reached only by a value outside the enumerators, so that each path through the function
    // returns a string.
    return "?";
}

// Builds a mono clip of a constant 0.1 level. With one channel, samples and frames are the same
// number, so Clip(0.5) holds half of kOutputRate samples and lasts half a second. The tests time
// the spoken line against this length.
std::shared_ptr<AudioClip> Clip(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * AudioClip::kOutputRate);
    return AudioClip::FromSamples(std::vector<float>(frames, 0.1f), 1, AudioClip::kOutputRate);
}

// The checkpoint of "Level2" (build index 2 of 4): the entry door at the origin, a stop point
// 2 ahead, the queue behind the door, three zone paths, the guard, the level and audio
// controllers, and `count` people standing on the queue places.
class Checkpoint : public RuntimeFixture {
protected:
    // The store is installed here and not in Build, because several tests write a balance before
    // they call Build. Clearing the capture keeps log lines of an earlier test from satisfying
    // CaptureContains.
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
        AudioSystem::Start(true);
        PlayerPrefs::Use(&store);
    }
    // The store is a member of the fixture and dies with it, so PlayerPrefs has to let go of it
    // here, or it would be left with a pointer to a destroyed object.
    void TearDown() override {
        PlayerPrefs::Use(nullptr);
        AudioSystem::Stop();
    }

    // Wires the whole scene first and runs a single frame last, so the components take their first
    // frame with their references set. The count may be at most 4, as person i is placed on
    // queuePoints[i] and there are four places. A balance that should be there from the beginning
    // has to be stored before this call.
    void Build(int count, int buildIndex = 2) {
        // Four scenes give the build indexes 0 to 3. From the default index 2 there is a next
        // scene, 3, while Build(1, 3) stands on the last one.
        runtime.SetBuildList({"MainMenu", "Level1", "Level2", "Level3"});
        NewScene("Level2", buildIndex);

        GameObject* levelObject = scene->CreateGameObject("GameManager");
        level = levelObject->AddComponent<GameManager>();
        level->BalanceText = Label("BalanceText");
        level->CurrentLevelBalanceText = Label("LevelBalance");
        level->BalanceTextEnd = Label("TotalBalance");
        level->LevelFail = scene->CreateGameObject("LevelFail");
        // Both cards start hidden, so an active card later on proves that the level end showed it.
        level->LevelFail->SetActive(false);
        level->LevelComplete = scene->CreateGameObject("LevelComplete");
        level->LevelComplete->SetActive(false);

        audio = scene->CreateGameObject("AudioManager")->AddComponent<AudioManager>();
        // Each list gets a single source, so a test can look at element 0 without having to know
        // how an entry is picked.
        audio->Next = {Source("Next")};
        audio->Safe = {Source("Safe")};
        audio->Elimination = {Source("Elimination")};
        audio->Quarantine = {Source("Quarantine")};
        audio->CorrectDecission = Source("Correct");
        audio->WrongDecission = Source("Wrong");
        audio->IdentifyWithAudio = Source("Identify");

        GameObject* guard = scene->CreateGameObject("Player");
        movement = guard->AddComponent<FirstPersonMovement>();
        look =
            scene->CreateGameObject("Camera", guard->transform())->AddComponent<FirstPersonLook>();

        GameObject* queueObject = scene->CreateGameObject("QueueManager");
        queue = queueObject->AddComponent<QueueManager>();
        queue->door = scene->CreateGameObject("EntryDoor")->transform();
        queue->stopPoint = Point({0, 0, 2});
        // The places lie at z = -1, -2, -3 and -4, one unit apart, which is far more than the 0.05
        // that Near accepts. Someone who did not move up can therefore not pass for someone who
        // did.
        for (int i = 0; i < 4; ++i) {
            queue->queuePoints.push_back(Point({0, 0, -1.0f - static_cast<float>(i)}));
        }
        // The three paths lead away from the stop point at z = 2 in different directions, each
        // with two points 3 units apart. Being near the last point of one path thus rules out the
        // other two.
        queue->safeZonePoints = {Point({3, 0, 2}), Point({6, 0, 2})};
        queue->eliminationPoints = {Point({-3, 0, 2}), Point({-6, 0, 2})};
        queue->quarantinePoints = {Point({0, 0, 5}), Point({0, 0, 8})};
        queue->NextEntryButton = NewButton("NextEntry");
        queue->ZoneSelect = NewButton("ZoneSelect");
        queue->SafeZoneBtn = NewButton("SafeZoneBtn");
        queue->EliminationBtn = NewButton("EliminationBtn");
        queue->QuarantineBtn = NewButton("QuarantineBtn");
        queue->SelectZonePanel = scene->CreateGameObject("SelectZonePanel");
        queue->SelectZonePanel->SetActive(false);
        queue->Player = movement;
        queue->FirstPersonLook = look;
        queue->audioSource = Source("Voice");
        queue->dialogueTextUI = Label("Dialogue");
        queue->TotalPlayers = Label("TotalPlayers");
        queue->safeZoneDoor = Door("SafeZoneDoor");
        queue->eliminationDoor = Door("EliminationDoor");
        queue->quarantineDoor = Door("QuarantineDoor");
        // Created in the order of ZoneKind and switched off, so that the camera at a zone's index
        // is active only once its verdict has switched it on.
        for (const char* name : {"SafeCamera", "EliminationCamera", "QuarantineCamera"}) {
            GameObject* camera = scene->CreateGameObject(name);
            camera->SetActive(false);
            queue->Cameras.push_back(camera);
        }
        queue->DecissionText = Label("Decision");
        queue->DecissionText1 = Label("Decision1");
        queue->DecissionText2 = Label("Decision2");

        for (int i = 0; i < count; ++i) {
            GameObject* body = scene->CreateGameObject("Person" + std::to_string(i));
            body->transform()->setPosition(
                queue->queuePoints[static_cast<std::size_t>(i)]->position());
            // The 1 s voice also sets how long the line stays up. The numbered text is unique to
            // the person, which lets LetInAndWaitForTheLine tell whose line is showing.
            CharacterAI* person = body->AddComponent<CharacterAI>();
            person->voiceClip = Clip(1.0);
            person->AudioSourceIdentify = Clip(0.5);
            person->dialogueText = "I am person " + std::to_string(i);
            // Keeps everyone in the starting order. The manager's own list shrinks as people are
            // let in, so the tests need this second list to reach somebody who is already inside
            // or on a zone path.
            people.push_back(person);
            queue->characters.push_back(person);
        }
        StepFrames(1);
    }

    Ref<Text> Label(const std::string& name) {
        return scene->CreateGameObject(name)->AddComponent<Text>();
    }
    Ref<AudioSource> Source(const std::string& name) {
        AudioSource* source = scene->CreateGameObject(name)->AddComponent<AudioSource>();
        // Without this a source could be playing before any cue, and the isPlaying checks would
        // say nothing. The 4 s clip outlasts the short gap between a cue and its check.
        source->playOnAwake = false;
        source->setClip(Clip(4.0));
        return source;
    }
    Ref<Button> NewButton(const std::string& name) {
        return scene->CreateGameObject(name)->AddComponent<Button>();
    }
    Ref<Animator> Door(const std::string& name) {
        std::string error;
        // Each door gets a controller parsed for it alone, and the member ends up holding the last
        // one. A parse failure is reported with the parser's own error text, and building goes on.
        doorController =
            AnimatorController::FromJson(nlohmann::json::parse(kDoorController), error);
        EXPECT_NE(doorController, nullptr) << error;
        Animator* animator = scene->CreateGameObject(name)->AddComponent<Animator>();
        animator->setController(doorController);
        return animator;
    }
    Ref<Transform> Point(glm::vec3 at) {
        GameObject* point = scene->CreateGameObject("Point");
        point->transform()->setPosition(at);
        return point->transform();
    }

    // Runs frames until `done` holds or `limit` frames have passed; whether it held.
    bool FramesUntil(const std::function<bool()>& done, int limit = 2000) {
        // The condition is tested before the first step, so if it already holds no time passes at
        // all. It is evaluated once more after the loop, so a condition with side effects must
        // bear being called twice on the same frame.
        for (int frames = 0; !done() && frames < limit; ++frames) {
            StepFrames(1);
        }
        return done();
    }

    // Reads the manager's field through the reflection table, by name and raw address. The cast is
    // unchecked, so the type here must stay exactly the field's declared type. An empty reference
    // means that nobody is inside.
    Ref<CharacterAI> Inside() const {
        const FieldInfo* field = queue->GetType().FindField("currentInsideCharacter");
        return *static_cast<const Ref<CharacterAI>*>(field->address(queue));
    }
    // The flag is up from the moment of entry until the second swing has ended, so it covers the
    // whole cycle and not just the time the door stands fully open.
    bool DoorOpenFlag() const {
        const FieldInfo* field = queue->GetType().FindField("isDoorOpen");
        return std::get<bool>(field->Get(queue));
    }
    glm::vec3 Position(const CharacterAI* person) const { return person->transform()->position(); }
    // Measures in all three axes. The tolerance of 0.05 leaves room for a walk that stops just
    // short of its point.
    bool Near(const CharacterAI* person, const Ref<Transform>& point) const {
        return glm::length(point->position() - Position(person)) < 0.05f;
    }

    // Lets the next person in and waits until its line is up.
    void LetInAndWaitForTheLine(const CharacterAI* person) {
        // The person passed in must be the one at the head of the queue, since AllowEntry takes
        // the first; for anyone else the wait would run out after 2000 frames. ASSERT_TRUE ends
        // this helper alone, so the calling test still carries on after a failure.
        queue->AllowEntry();
        ASSERT_TRUE(FramesUntil([&] {
            return queue->dialogueTextUI->text == person->dialogueText;
        })) << person->name()
            << " never spoke";
    }
    void Press(ZoneKind zone) {
        // ZoneSelect toggles the panel, so this opens it and the verdict closes it again. If
        // nobody is inside, the panel stays open, and a second Press would close it first.
        // Invoking onClick directly runs the handlers even while the button is hidden, as it is
        // after the first frame.
        queue->ZoneSelect->onClick.Invoke();
        switch (zone) {
        case ZoneKind::Safe:
            queue->SafeZoneBtn->onClick.Invoke();
            break;
        case ZoneKind::Elimination:
            queue->EliminationBtn->onClick.Invoke();
            break;
        case ZoneKind::Quarantine:
            queue->QuarantineBtn->onClick.Invoke();
            break;
        }
    }

    // A new fixture is made for each test, so the store starts out empty and its saves counter at
    // zero. It counts flushes, which lets a test tell a value that was merely set from one that
    // was saved.
    FlushCountingStore store;
    // These pointers are null until Build has run, so a test may touch only the preferences before
    // that call.
    GameManager* level = nullptr;
    AudioManager* audio = nullptr;
    FirstPersonMovement* movement = nullptr;
    FirstPersonLook* look = nullptr;
    QueueManager* queue = nullptr;
    std::vector<CharacterAI*> people;
    std::shared_ptr<AnimatorController> doorController;
};

TEST_F(Checkpoint, StartHidesZoneSelectAndShowsTheEmptyCounter) {
    Build(3);
    EXPECT_EQ(QueueManager::instance.get(), queue);
    EXPECT_FALSE(queue->ZoneSelect->gameObject()->activeSelf());
    EXPECT_EQ(queue->TotalPlayers->text, "0/3");
    EXPECT_EQ(queue->TotalPlayersInLevel, 3);
    EXPECT_EQ(queue->CurrentPlayersClear, 0);
    // Start must leave the queue standing. The comparison is exact and not through Near, so even a
    // tiny first step would show.
    EXPECT_EQ(Position(people[1]), queue->queuePoints[1]->position()) << "nobody moves at start";
}

TEST_F(Checkpoint, ThreePeopleAreCountedAndTheLevelEndsSixSecondsAfterTheLast) {
    Build(3);
    // All three verdicts have to be correct, because a wrong one fails the shift and the
    // completion card would then stay away.
    for (CharacterAI* person : people) {
        person->Safezone = true;
    }
    for (int i = 0; i < 3; ++i) {
        LetInAndWaitForTheLine(people[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(queue->NextEntryButton->interactable) << "while someone is inside";
        Press(ZoneKind::Safe);
        EXPECT_EQ(queue->TotalPlayers->text, std::to_string(i + 1) + "/3");
        EXPECT_TRUE(queue->NextEntryButton->interactable);
        if (i < 2) {
            // 6.5 s is longer than the 6 s after which the level ends, so the card would be up
            // here if a verdict with people still queuing could start that end. After the third
            // verdict this wait is skipped, so that the next 5.9 s count from the last press.
            StepSeconds(6.5);
            EXPECT_FALSE(level->LevelComplete->activeSelf()) << "after verdict " << i + 1;
        }
    }
    StepSeconds(5.9);
    EXPECT_FALSE(level->LevelComplete->activeSelf());
    EXPECT_EQ(store.saves, 0) << "the verdicts never flush";
    // Brings the time since the last verdict to 6.1 s, just past the 6 s limit. The saved progress
    // is the build index plus one, 2 + 1 = 3, and the balance is three correct verdicts of 50
    // each, 150.
    StepSeconds(0.2);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), 3);
    // The one flush belongs to the level end; the three changes of balance before it caused none.
    EXPECT_EQ(store.saves, 1);
    EXPECT_TRUE(Debug::CaptureContains("✅ Next scene saved: 3"));
    EXPECT_EQ(level->CurrentLevelBalanceText->text, "LEVEL BALANCE: 150");
    EXPECT_EQ(level->BalanceTextEnd->text, "TOTAL BALANCE: 150");
    EXPECT_EQ(level->BalanceText->text, "Balance: 150");
}

TEST_F(Checkpoint, TheLastSceneOfTheBuildWarnsAndSavesNoProgress) {
    // Index 3 is the last of the four scenes, so there is no next one to store. The completion
    // card still comes up, but no key is written and nothing is flushed.
    Build(1, 3);
    people[0]->Quarantine = true;
    LetInAndWaitForTheLine(people[0]);
    Press(ZoneKind::Quarantine);
    StepSeconds(6.1);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey("ProgressSaved"));
    EXPECT_EQ(store.saves, 0);
    const std::optional<std::string_view> warning = Debug::FindInCapture("No next scene found");
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(warning);
    EXPECT_EQ(*warning, "⚠️ No next scene found. End of build list!");
}

TEST_F(Checkpoint, AnEmptyQueueNeverLetsAnyoneInNorEndsTheLevel) {
    Build(0);
    EXPECT_EQ(queue->TotalPlayers->text, "0/0");
    const glm::quat closed = queue->door->localRotation();
    // With nobody waiting, the call ends without the sound, the door or the button lock. Had the
    // button been locked here, no verdict could ever follow to release it.
    queue->AllowEntry();
    EXPECT_TRUE(queue->NextEntryButton->interactable);
    EXPECT_FALSE(audio->Next[0]->isPlaying());
    Press(ZoneKind::Safe);
    // Clicked without Press, since another ZoneSelect click would toggle the panel shut.
    queue->EliminationBtn->onClick.Invoke();
    queue->QuarantineBtn->onClick.Invoke();
    // Longer than the 3 s wait of a verdict and the 6 s wait of the level end together, so any
    // timer started by these clicks would have shown its effect by now.
    StepSeconds(10.0);
    EXPECT_EQ(queue->door->localRotation(), closed);
    EXPECT_FALSE(DoorOpenFlag());
    EXPECT_EQ(queue->TotalPlayers->text, "0/0");
    EXPECT_FALSE(level->LevelComplete->activeSelf());
    EXPECT_FALSE(level->LevelFail->activeSelf());
    for (const Ref<GameObject>& camera : queue->Cameras) {
        EXPECT_FALSE(camera->activeSelf());
    }
}

TEST_F(Checkpoint, AVerdictWithNobodyInsideLeavesThePanelOpenAndTheGuardHeld) {
    Build(1);
    // The first click opens the panel and takes movement and view away from the guard. Only a
    // verdict on somebody inside, or a second click, closes it and gives both back. The verdict
    // clicked in between finds nobody and must change neither the panel nor the counter.
    queue->ZoneSelect->onClick.Invoke();
    ASSERT_TRUE(queue->SelectZonePanel->activeSelf());
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(look->enabled());
    queue->SafeZoneBtn->onClick.Invoke();
    EXPECT_TRUE(queue->SelectZonePanel->activeSelf());
    EXPECT_FALSE(movement->enabled());
    EXPECT_EQ(queue->TotalPlayers->text, "0/1");
    queue->ZoneSelect->onClick.Invoke();
    EXPECT_FALSE(queue->SelectZonePanel->activeSelf());
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(look->enabled());
}

TEST_F(Checkpoint, EnteringMovesTheQueueUpAndTheArrivalSpeaksTheLine) {
    Build(3);
    queue->AllowEntry();
    EXPECT_TRUE(audio->Next[0]->isPlaying());
    // The person becomes the one inside and leaves the waiting list at the moment of entry, before
    // the walk has begun. The line, in contrast, has to wait for the arrival.
    EXPECT_EQ(Inside().get(), people[0]);
    EXPECT_EQ(queue->characters.size(), 2u);
    EXPECT_EQ(queue->dialogueTextUI->text, "");
    ASSERT_TRUE(FramesUntil([&] { return queue->dialogueTextUI->text == "I am person 0"; }));
    EXPECT_TRUE(Near(people[0], queue->stopPoint));
    // The first person walks 3 units, from z = -1 to 2, while those behind move up by just one.
    // They have therefore reached their new places by the time the line appears.
    EXPECT_TRUE(Near(people[1], queue->queuePoints[0]));
    EXPECT_TRUE(Near(people[2], queue->queuePoints[1]));
    EXPECT_TRUE(queue->audioSource->isPlaying());
    EXPECT_EQ(queue->audioSource->clip(), people[0]->voiceClip);
    // The manager puts the person's own clip into the shared identify source, in place of the 4 s
    // clip that Source gave it.
    EXPECT_EQ(audio->IdentifyWithAudio->clip(), people[0]->AudioSourceIdentify);
    EXPECT_TRUE(audio->IdentifyWithAudio->isPlaying());

    // The line stays up as long as the 1 s voice, then clears.
    StepSeconds(0.9);
    EXPECT_EQ(queue->dialogueTextUI->text, "I am person 0");
    // Now 1.1 s after the arrival, past the end of the 1 s voice.
    StepSeconds(0.2);
    EXPECT_EQ(queue->dialogueTextUI->text, "");
}

TEST_F(Checkpoint, SomeoneWithoutAVoiceIsSilentAndHasNoLine) {
    Build(1);
    people[0]->voiceClip = nullptr;
    // With an empty label the wait below would be over before the first frame. The old text makes
    // the clearing visible, and the Near check after it shows that the clearing comes with the
    // arrival and not with the entry.
    queue->dialogueTextUI->text = "left over";
    queue->AllowEntry();
    ASSERT_TRUE(FramesUntil([&] { return queue->dialogueTextUI->text.empty(); }));
    EXPECT_TRUE(Near(people[0], queue->stopPoint));
    EXPECT_FALSE(queue->audioSource->isPlaying());
    EXPECT_FALSE(audio->IdentifyWithAudio->isPlaying());
}

// The stored balance and level score before a verdict, and both 3 s after it.
struct ScoreCase {
    // Becomes part of the test's name with each character that is not a letter or digit turned
    // into an underscore, so two names must still differ after that.
    const char* name;
    int storedBalance; // -1: nothing stored
    int levelScore;
    bool correct;
    int balanceAfter;
    int scoreAfter;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScoreCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckpointScore : public Checkpoint, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(CheckpointScore, TheVerdictMovesBalanceAndScoreThreeSecondsLater) {
    const ScoreCase c = GetParam();
    // Runs before Build, so the level begins with this balance. For -1 the key is left out
    // altogether, which is a different case from a stored 0.
    if (c.storedBalance >= 0) {
        PlayerPrefs::SetInt("Balance", c.storedBalance);
    }
    // The second person keeps the queue from running empty, so the level end cannot mix into the
    // scoring.
    Build(2);
    level->CurrentLevelScore = c.levelScore;
    // The verdict is always Safe. In a wrong case the person carries no flag at all, so the same
    // click counts as a mistake.
    people[0]->Safezone = c.correct;
    LetInAndWaitForTheLine(people[0]);
    Press(ZoneKind::Safe);
    EXPECT_FALSE(audio->IdentifyWithAudio->isPlaying()) << "the chirp stops with the click";

    StepSeconds(2.9);
    // The fallback of -1 equals the marker for nothing stored, so this one line covers both cases:
    // either the old value is still there or the key has still not been written.
    EXPECT_EQ(PlayerPrefs::GetInt("Balance", -1), c.storedBalance);
    EXPECT_EQ(level->CurrentLevelScore, c.levelScore);
    EXPECT_EQ(queue->DecissionText->text, "");
    StepSeconds(0.2);
    // A verdict moves balance and score by 50 each, and neither falls below 0. A correct one takes
    // 120 to 170 and a score of 0 to 50. A wrong one takes 120 to 70 and 100 to 50, but 30 and 20
    // both stop at 0.
    EXPECT_EQ(PlayerPrefs::GetInt("Balance", -1), c.balanceAfter);
    EXPECT_EQ(level->BalanceText->text, "Balance: " + std::to_string(c.balanceAfter));
    EXPECT_EQ(level->CurrentLevelScore, c.scoreAfter);
    const std::string words = c.correct ? "Correct Choice" : "Wrong Choice";
    const glm::vec4 colour = c.correct ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1);
    for (const Ref<Text>& label :
         {queue->DecissionText, queue->DecissionText1, queue->DecissionText2}) {
        EXPECT_EQ(label->text, words);
        EXPECT_EQ(label->color, colour);
    }
    // A wrong verdict brings up the fail card although somebody is still waiting in the queue.
    EXPECT_EQ(level->LevelFail->activeSelf(), !c.correct);
    EXPECT_EQ((c.correct ? audio->CorrectDecission : audio->WrongDecission)->isPlaying(), true);
    EXPECT_EQ((c.correct ? audio->WrongDecission : audio->CorrectDecission)->isPlaying(), false);

    // The words come at 3 s and stay for 2 s. This check falls at 3.1 + 1.8 = 4.9 s after the
    // click, the next one at 5.1 s.
    StepSeconds(1.8);
    EXPECT_EQ(queue->DecissionText->text, words);
    StepSeconds(0.2);
    for (const Ref<Text>& label :
         {queue->DecissionText, queue->DecissionText1, queue->DecissionText2}) {
        EXPECT_EQ(label->text, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, CheckpointScore,
    ::testing::Values(ScoreCase{"correct from 120", 120, 0, true, 170, 50},
                      ScoreCase{"correct with nothing stored", -1, 30, true, 50, 80},
                      ScoreCase{"wrong from 30 with a score of 20", 30, 20, false, 0, 0},
                      ScoreCase{"wrong from 120 with a score of 100", 120, 100, false, 70, 50},
                      ScoreCase{"wrong from 50 with a score of 50", 50, 50, false, 0, 0}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            // GoogleTest takes only letters, digits and underscores in a parameter name, and the
            // case names contain spaces. The cast is needed because isalnum is undefined for
            // negative char values.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST_F(Checkpoint, AWrongLastVerdictFailsAtThreeSecondsAndTheQueuesEndDoesNotCompleteTheShift) {
    PlayerPrefs::SetInt("Balance", 200);
    Build(1);
    people[0]->Elimination = true;
    LetInAndWaitForTheLine(people[0]);
    Press(ZoneKind::Quarantine);
    // The shift's state changes with the click, 3 s ahead of the card. That order is what keeps
    // the emptied queue from completing the shift later on.
    EXPECT_EQ(level->shift(), ShiftState::Failed) << "failed at the verdict, before its card";
    StepSeconds(2.9);
    EXPECT_FALSE(level->LevelFail->activeSelf());
    StepSeconds(0.2);
    EXPECT_TRUE(level->LevelFail->activeSelf());
    EXPECT_FALSE(level->LevelComplete->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Balance", -1), 150);
    // 6.2 s after the verdict in all, so the time at which an emptied queue would have completed
    // the level has gone by. The fail card must still be alone and no progress stored.
    StepSeconds(3.1);
    EXPECT_FALSE(level->LevelComplete->activeSelf()) << "the fail card stays the shift's end";
    EXPECT_TRUE(level->LevelFail->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), -1);
    EXPECT_EQ(level->shift(), ShiftState::Failed);
}

// Flags set on the person × the zone chosen → whether the verdict counts as correct.
struct RuleCase {
    // The three flags are independent of each other, so a person may have none, one or several
    // zones that count as right.
    bool quarantine;
    bool safezone;
    bool elimination;
    ZoneKind chosen;
    bool correct;
};
// Flags print as 0 or 1, so a case reads like "flags Q1 S0 E1 → Safe Zone".
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << "flags Q" << c.quarantine << " S" << c.safezone << " E" << c.elimination << " → "
        << ZoneName(c.chosen);
}

class CheckpointRule : public Checkpoint, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CheckpointRule, AVerdictIsCorrectExactlyWhenTheChosenZonesFlagIsSet) {
    const RuleCase c = GetParam();
    // Starting at 100 keeps both outcomes, 150 and 50, clear of the floor at 0, so a deduction
    // shows in full.
    PlayerPrefs::SetInt("Balance", 100);
    Build(1);
    people[0]->Quarantine = c.quarantine;
    people[0]->Safezone = c.safezone;
    people[0]->Elimination = c.elimination;
    LetInAndWaitForTheLine(people[0]);
    Press(c.chosen);
    // Past the 3 s scoring, but well before the 6 s level end that this single person would set
    // off.
    StepSeconds(3.1);
    EXPECT_EQ(queue->DecissionText->text, c.correct ? "Correct Choice" : "Wrong Choice");
    EXPECT_EQ(PlayerPrefs::GetInt("Balance", 0), c.correct ? 150 : 50);
    EXPECT_EQ(level->LevelFail->activeSelf(), !c.correct);
}

// Without any flag each choice is wrong. With Q and E both set, either of those zones is right
// while Safe stays wrong, so a verdict looks at the chosen zone's flag alone and ignores the
// others.
INSTANTIATE_TEST_SUITE_P(
    Flags, CheckpointRule,
    ::testing::Values(RuleCase{false, false, false, ZoneKind::Safe, false},
                      RuleCase{false, false, false, ZoneKind::Elimination, false},
                      RuleCase{false, false, false, ZoneKind::Quarantine, false},
                      RuleCase{false, true, false, ZoneKind::Safe, true},
                      RuleCase{false, true, false, ZoneKind::Elimination, false},
                      RuleCase{false, true, false, ZoneKind::Quarantine, false},
                      RuleCase{true, false, false, ZoneKind::Quarantine, true},
                      RuleCase{true, false, false, ZoneKind::Safe, false},
                      RuleCase{false, false, true, ZoneKind::Elimination, true},
                      RuleCase{false, false, true, ZoneKind::Quarantine, false},
                      RuleCase{true, false, true, ZoneKind::Quarantine, true},
                      RuleCase{true, false, true, ZoneKind::Elimination, true},
                      RuleCase{true, false, true, ZoneKind::Safe, false},
                      RuleCase{true, true, true, ZoneKind::Safe, true},
                      RuleCase{true, true, true, ZoneKind::Elimination, true},
                      RuleCase{true, true, true, ZoneKind::Quarantine, true}));

// What each verdict button sets going: its camera, its sound, its door and its path.
class CheckpointZone : public Checkpoint, public ::testing::WithParamInterface<ZoneKind> {};

TEST_P(CheckpointZone, TheVerdictOpensItsZoneAndSendsThePersonAlongItsPath) {
    const ZoneKind zone = GetParam();
    Build(2);
    LetInAndWaitForTheLine(people[0]);
    Press(zone);
    // Picks the entry from the four parallel lists below, which are therefore written in the order
    // of ZoneKind.
    const std::size_t index = static_cast<std::size_t>(zone);
    const std::vector<std::vector<Ref<AudioSource>>*> sounds = {&audio->Safe, &audio->Elimination,
                                                                &audio->Quarantine};
    const std::vector<Ref<Animator>> doors = {queue->safeZoneDoor, queue->eliminationDoor,
                                              queue->quarantineDoor};
    const std::vector<std::string> states = {"Skeleton|Scene", "EliminationDoor", "New Animation"};
    const std::vector<std::vector<Ref<Transform>>*> paths = {
        &queue->safeZonePoints, &queue->eliminationPoints, &queue->quarantinePoints};
    // Walks through all three zones and not just the chosen one, so a verdict that also stirred a
    // neighbour's camera, sound or door would fail.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(queue->Cameras[i]->activeSelf(), i == index) << "camera " << i;
        EXPECT_EQ((*sounds[i])[0]->isPlaying(), i == index) << "sound " << i;
        EXPECT_EQ(doors[i]->currentStateName(), i == index ? states[i] : "Closed") << "door " << i;
    }
    // The manager logs the person's name for the Safe verdict and for neither of the others.
    EXPECT_EQ(Debug::CaptureContains("Person0 (CharacterAI)"), zone == ZoneKind::Safe);
    // The place inside is free at once, while the person is still on the way to the zone. That is
    // why the next one can be let in without waiting for the walk to end.
    EXPECT_FALSE(Inside());
    EXPECT_FALSE(queue->SelectZonePanel->activeSelf());
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(look->enabled());

    const Ref<Transform> last = paths[index]->back();
    // Reaching the last point is not enough: the 2 s after it make sure that the person is neither
    // sent elsewhere nor removed.
    ASSERT_TRUE(FramesUntil([&] { return Near(people[0], last); }));
    StepSeconds(2.0);
    EXPECT_TRUE(Near(people[0], last)) << "left standing at the end of the path";
    EXPECT_TRUE(queue->Cameras[index]->activeSelf()) << "the camera is never switched off";
}

INSTANTIATE_TEST_SUITE_P(Zones, CheckpointZone,
                         ::testing::Values(ZoneKind::Safe, ZoneKind::Elimination,
                                           ZoneKind::Quarantine),
                         [](const auto& info) {
                             std::string name = ZoneName(info.param);
                             // Turns "Safe Zone" into "SafeZone", as a space is not allowed in a
                             // test name.
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST_F(Checkpoint, AVerdictDuringTheWalkInLetsThePathTakeOverAndSpeaksOnTheWay) {
    Build(2);
    people[0]->Quarantine = true;
    queue->AllowEntry();
    StepFrames(20);
    // Makes sure that 20 frames were too few to reach the stop; otherwise the verdict would not
    // fall into the walk and the test would prove nothing.
    ASSERT_FALSE(Near(people[0], queue->stopPoint));
    Press(ZoneKind::Quarantine);
    EXPECT_EQ(queue->TotalPlayers->text, "1/2");
    EXPECT_TRUE(queue->NextEntryButton->interactable);

    // The walk inside is not stopped: its arrival comes on the zone path, and the line with it.
    bool spokeAtTheStop = false;
    ASSERT_TRUE(FramesUntil([&] {
        // Collects over all frames whether the line was ever up while the person stood at the
        // stop. The value only goes from false to true, so the extra call at the end of
        // FramesUntil does no harm.
        spokeAtTheStop = spokeAtTheStop || (Near(people[0], queue->stopPoint) &&
                                            !queue->dialogueTextUI->text.empty());
        return !queue->dialogueTextUI->text.empty();
    }));
    EXPECT_FALSE(spokeAtTheStop);
    EXPECT_TRUE(Near(people[0], queue->quarantinePoints[0]) ||
                Near(people[0], queue->quarantinePoints[1]))
        << "the line comes at an arrival on the zone path";
    EXPECT_EQ(queue->dialogueTextUI->text, "I am person 0");
    ASSERT_TRUE(FramesUntil([&] { return Near(people[0], queue->quarantinePoints.back()); }));
    StepSeconds(1.0);
    EXPECT_TRUE(Near(people[0], queue->quarantinePoints.back()));
    // Nothing was stored beforehand, so the correct verdict gives 0 + 50. Being judged during the
    // walk does not change the scoring.
    EXPECT_EQ(PlayerPrefs::GetInt("Balance", 0), 50);
}

// The door's local yaw as a rotation about the vertical axis.
float Yaw(const Transform& door) {
    // Turns the forward axis by the door's rotation and reads the angle off its x and z parts: 0
    // facing +z, 90 facing +x. Results lie between -180 and 180, so a door set to 242.65 reads as
    // -117.35. Callers compare through Delta to be free of that wrap.
    const glm::vec3 forward = door.localRotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(forward.x, forward.z));
}
// The signed change from one yaw to another, the short way, in degrees.
float Delta(float from, float to) {
    // Adding 540 keeps the argument of fmod positive for the yaws used here. From 350 to 10 it is
    // 200, less 180 gives 20; from 10 to -10 it is 520, wrapped to 160, which gives -20. A half
    // turn comes out as -180 and is returned as 180, so both ways of writing it compare equal.
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return d == -180.0f ? 180.0f : d;
}

TEST_F(Checkpoint, TheDoorOpensStaysOpenAndSwingsShutOnItsOwn) {
    Build(1);
    queue->AllowEntry();
    EXPECT_TRUE(DoorOpenFlag());
    // The cycle is 0.5 s of opening, 2 s of holding and 0.5 s of closing. The checks fall at 0.55,
    // 2.45 and 3.15 s, each just inside or just after a phase.
    StepSeconds(0.55);
    EXPECT_NEAR(Delta(Yaw(*queue->door), -117.35f), 0.0f, 1e-3f) << "open after 0.5 s";
    StepSeconds(1.9);
    EXPECT_NEAR(Delta(Yaw(*queue->door), -117.35f), 0.0f, 1e-3f) << "held open for 2 s";
    EXPECT_TRUE(DoorOpenFlag());
    StepSeconds(0.7);
    EXPECT_NEAR(Delta(Yaw(*queue->door), 0.0f), 0.0f, 1e-3f) << "shut after the second swing";
    EXPECT_FALSE(DoorOpenFlag());
}

TEST_F(Checkpoint, ASecondEntryDuringTheCycleLeavesTheDoorOnItsSchedule) {
    Build(2);
    people[0]->Safezone = true;
    queue->AllowEntry();
    StepSeconds(1.0);
    Press(ZoneKind::Safe);
    StepSeconds(0.5);
    const glm::quat open = queue->door->localRotation();
    // This falls 1.5 s into the cycle, while the door is held open. No frame runs between the two
    // readings of the rotation, so they can be compared exactly.
    queue->AllowEntry();
    EXPECT_EQ(Inside().get(), people[1]) << "the second person is let in all the same";
    EXPECT_EQ(queue->door->localRotation(), open);
    // Shut 3 s after the first entry, as if nobody had pressed again.
    StepSeconds(1.6);
    EXPECT_NEAR(Delta(Yaw(*queue->door), 0.0f), 0.0f, 1e-3f);
    EXPECT_FALSE(DoorOpenFlag());
    // Reaches 5.1 s after the first entry. A cycle restarted or queued up by the second entry at
    // 1.5 s would have been seen in one of these two checks.
    StepSeconds(2.0);
    EXPECT_NEAR(Delta(Yaw(*queue->door), 0.0f), 0.0f, 1e-3f) << "and stays shut";

    // Once it is shut, the next entry opens it again.
    Press(ZoneKind::Safe);
    ASSERT_TRUE(queue->NextEntryButton->interactable);
    queue->AllowEntry();
    // Both people have been let in by now, so this last call finds nobody waiting and the door
    // keeps still.
    EXPECT_TRUE(queue->characters.empty());
    EXPECT_FALSE(DoorOpenFlag()) << "an empty queue opens nothing";
}

// One swing from a start yaw to a target yaw: which way round and how far it turns.
struct SwingCase {
    float start;  // the door's local yaw before the swing
    float target; // openY
    float turn;   // the signed turn it makes
};
void PrintTo(const SwingCase& c, std::ostream* os) {
    *os << c.start << " → " << c.target;
}

class CheckpointDoor : public Checkpoint, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(CheckpointDoor, TheDoorSwingsTheShortWayAndLandsOnTheTarget) {
    const SwingCase c = GetParam();
    Build(1);
    queue->openY = c.target;
    // Set after Build, whose door starts at yaw 0, and right before the entry, so the swing begins
    // from exactly this angle.
    queue->door->setLocalEulerAngles({0.0f, c.start, 0.0f});
    queue->AllowEntry();
    // Follows the turn frame by frame, so a long way round shows however it ends.
    float turned = Delta(c.start, Yaw(*queue->door));
    float previous = Yaw(*queue->door);
    float furthest = std::abs(turned);
    bool passedHalfway = false;
    // The 40 frames have to outlast the 0.5 s of opening and end before the door turns back at 2.5
    // s, since the closing swing would be added to the sum.
    for (int frame = 1; frame <= 40; ++frame) {
        StepFrames(1);
        const float now = Yaw(*queue->door);
        // Summing small steps keeps the direction, which the final angle alone cannot show. From
        // 242.65 to 0 the door has to turn +117.35; going the long way would end at the same angle
        // but add up to -242.65.
        turned += Delta(previous, now);
        previous = now;
        furthest = std::max(furthest, std::abs(turned));
        // Some frame must lie within 5 degrees of the middle of the turn, which a door jumping
        // straight to its target would never do.
        passedHalfway = passedHalfway || std::abs(turned - c.turn / 2.0f) < 5.0f;
    }
    EXPECT_NEAR(turned, c.turn, 1e-2f);
    EXPECT_TRUE(passedHalfway || c.turn == 0.0f) << "swung, not jumped";
    EXPECT_LE(furthest, std::abs(c.turn) + 1e-2f) << "never swings past the target";
    const glm::quat expected = Rotation::FromEuler({0.0f, c.target, 0.0f});
    // A quaternion and its negative stand for the same rotation, so the sign of the dot product is
    // dropped before it is compared with 1.
    EXPECT_GT(std::abs(glm::dot(queue->door->localRotation(), expected)), 0.999999f);
}

// Covers turns across the 0/360 seam in both directions, two half turns, where either way is
// equally short and +180 is expected, and a door that already stands at its target.
INSTANTIATE_TEST_SUITE_P(
    Swings, CheckpointDoor,
    ::testing::Values(SwingCase{0.0f, -117.35f, -117.35f}, SwingCase{242.65f, 0.0f, 117.35f},
                      SwingCase{350.0f, 10.0f, 20.0f}, SwingCase{10.0f, -10.0f, -20.0f},
                      SwingCase{0.0f, 180.0f, 180.0f}, SwingCase{90.0f, -90.0f, 180.0f},
                      SwingCase{30.0f, 30.0f, 0.0f}));

// A clock of the checkpoint that a pause must stop: what it shows, and when it changes in
// seconds of play after it starts.
struct PauseCase {
    const char* name;
    bool verdict;     // starts at a correct verdict; otherwise at the entry
    double pauseAt;   // the game is paused this long after the start, for 4 s
    double stillAt;   // unchanged at this time of play
    double changedAt; // changed by this time of play
};
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckpointPause : public Checkpoint, public ::testing::WithParamInterface<PauseCase> {
protected:
    // The door's yaw, the verdict feedback and the balance, as one text that any change shows in.
    std::string Shown() const {
        // Rounding to tenths of a degree keeps float noise from looking like a change. A balance
        // that was never stored reads as 0, so the first scoring changes the text to 50.
        return std::to_string(std::lround(Yaw(*queue->door) * 10.0f)) + " | " +
               queue->DecissionText->text + " | " +
               std::to_string(PlayerPrefs::GetInt("Balance", 0));
    }
};

TEST_P(CheckpointPause, APauseHoldsTheClockUntilTheGameResumes) {
    const PauseCase c = GetParam();
    Build(1);
    people[0]->Safezone = true;
    if (c.verdict) {
        LetInAndWaitForTheLine(people[0]);
        // Lets the door's own cycle run out first. Otherwise its movement would change the text
        // from Shown and hide what the verdict's clock does.
        StepSeconds(3.0); // the door is shut again
        Press(ZoneKind::Safe);
    } else {
        queue->AllowEntry();
    }
    StepSeconds(c.pauseAt);
    const std::string before = Shown();
    Time::setTimeScale(0.0f);
    // The 4 s pause is longer than what is left on any of the clocks, at most 2 s, so one that
    // ignored the time scale would run out here and be noticed.
    StepSeconds(4.0);
    // A non-fatal check, so the test goes on to restore the time scale even when it fails.
    EXPECT_EQ(Shown(), before) << "while paused";
    Time::setTimeScale(1.0f);
    // Plays on up to stillAt, counted in time of play. For the 3 s wait that is 1.0 s before the
    // pause and 1.9 s after it, still short of 3; the step after it reaches 3.1.
    StepSeconds(c.stillAt - c.pauseAt);
    EXPECT_EQ(Shown(), before) << "the time paused does not count";
    StepSeconds(c.changedAt - c.stillAt);
    EXPECT_NE(Shown(), before) << "and the clock runs on after it";
}

// A swinging door has no moment of rest, so in its case stillAt equals pauseAt and this stretch is
// 0 s long. The other cases put stillAt just before the end of their clock and changedAt just
// after it.
INSTANTIATE_TEST_SUITE_P(Clocks, CheckpointPause,
                         ::testing::Values(PauseCase{"the door's swing", false, 0.25, 0.25, 0.3},
                                           PauseCase{"the door's 2 s hold", false, 1.0, 2.4, 2.7},
                                           PauseCase{"the verdict's 3 s wait", true, 1.0, 2.9, 3.1},
                                           PauseCase{"the verdict's 2 s showing", true, 4.0, 4.9,
                                                     5.1}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// The names scene data, scripts and the dump use, in declared order, private ones included.
TEST(QueueManagerFields, TheTableNamesEveryFieldInOrderWithItsDefault) {
    const std::vector<std::string> expected = {"door",
                                               "openY",
                                               "closedY",
                                               "doorSpeed",
                                               "autoCloseDelay",
                                               "queuePoints",
                                               "characters",
                                               "stopPoint",
                                               "safeZonePoints",
                                               "eliminationPoints",
                                               "quarantinePoints",
                                               "walkthroughObject",
                                               "isDoorOpen",
                                               "doorRoutine",
                                               "currentCharacter",
                                               "NextEntryButton",
                                               "ZoneSelect",
                                               "SafeZoneBtn",
                                               "EliminationBtn",
                                               "QuarantineBtn",
                                               "SelectZonePanel",
                                               "Player",
                                               "FirstPersonLook",
                                               "audioSource",
                                               "dialogueTextUI",
                                               "TotalPlayers",
                                               "safeZoneDoor",
                                               "eliminationDoor",
                                               "quarantineDoor",
                                               "Cameras",
                                               "currentInsideCharacter",
                                               "CurrentPlayersClear",
                                               "TotalPlayersInLevel",
                                               "DecissionText",
                                               "DecissionText1",
                                               "DecissionText2"};
    std::vector<std::string> names;
    // Order and number both count in the comparison below, so a field that is added, moved or
    // renamed has to be changed in the list as well. Inside and DoorOpenFlag look up two of these
    // names.
    for (const FieldInfo& field : QueueManager::StaticType().fields) {
        names.push_back(field.name);
    }
    EXPECT_EQ(names, expected);
    for (const char* method : {"AllowEntry", "SelectZonePanelOpner", "SendToSafeZone",
                               "SendToElimination", "SendToQuarantine", "onComplete"}) {
        EXPECT_NE(QueueManager::StaticType().FindMethod(method), nullptr) << method;
    }

    // Built outside any scene, so these are the defaults a manager has before scene data or Build
    // set anything.
    const QueueManager fresh;
    EXPECT_EQ(fresh.openY, -117.35f);
    EXPECT_EQ(fresh.closedY, 0.0f);
    EXPECT_EQ(fresh.doorSpeed, 2.0f);
    EXPECT_EQ(fresh.autoCloseDelay, 2.0f);
    EXPECT_TRUE(fresh.characters.empty());
}

} // namespace
