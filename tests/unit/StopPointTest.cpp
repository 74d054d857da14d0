// The stop point's trigger on a small scene built in code: what each level shows when a person
// steps in, the reset when it steps out, and colliders that are not people.
#include "game/checkpoint/StopPoint.h"
#include "RuntimeFixture.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/QueueManager.h"
#include "game/checkpoint/TemperatureReadout.h"
#include "game/level/GameManager.h"
#include "game/level/Tutorial.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Moves bodies in and out of the stop point's trigger and checks what the level's display does in
// return. Build makes a whole level under a given name, with its panels hidden and the light in a
// colour of its own; StepIn and StepOut then place a body inside or outside the box and run one
// frame. The tests read panels, texts, fills and the light through the controllers that hold them.
// The last ones add a temperature row and a thermometer, and check whose temperature is read and
// when it is forgotten.
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
// Neither green nor red: shows that the light was left alone.
constexpr glm::vec4 kUntouched{0.2f, 0.3f, 0.9f, 1};
// Compared as a whole with the tutorial's text, markup included, so a change to the wording there
// has to be made here too.
const char* const kCrouchHint =
    "Use the <b>Crouch button</b> to perform a full body scan. Remember, a victim may have "
    "<color=yellow>multiple marks</color> on their body — check carefully.";

// A stop point at the origin with its light, the level and checkpoint controllers, the
// tutorial, and a person (tagged "walkthrough") standing well outside.
class StopPointScene : public RuntimeFixture {
protected:
    // The frame lasts as long as a fixed physics step, so a single frame is enough for the trigger
    // to notice a body that was moved.
    StopPointScene() : RuntimeFixture(0.02) {}
    void SetUp() override { Debug::SetEchoToConsole(false); }

    // May be called more than once in a test: each call starts a new scene and points all the
    // members at its objects. Pointers taken from an earlier build must not be used after that.
    void Build(const std::string& levelName) {
        NewScene(levelName);

        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = levelName;
        // The panels start hidden, so one that is active after a step was switched on by that
        // step.
        level->Health = Hidden("Health");
        level->Infection = Hidden("Infection");
        level->healthImage = scene->CreateGameObject("HealthImage")->AddComponent<Image>();
        level->InfectionImage = scene->CreateGameObject("InfectionImage")->AddComponent<Image>();
        level->HealthbarText = scene->CreateGameObject("HealthText")->AddComponent<Text>();
        level->InfectionText = scene->CreateGameObject("InfectionText")->AddComponent<Text>();

        queue = scene->CreateGameObject("QueueManager")->AddComponent<QueueManager>();
        queue->ZoneSelect = scene->CreateGameObject("ZoneSelect")->AddComponent<Button>();

        tutorial = scene->CreateGameObject("Tutorial")->AddComponent<Tutorial>();
        tutorial->symptomButton = Hidden("SymptomButton");
        tutorial->SkipTutorial = Hidden("SkipTutorial");
        tutorial->IntroPanel = Hidden("IntroPanel");
        tutorial->CrouchButton = Hidden("CrouchButton");
        tutorial->RedGreenYellowPnl = Hidden("RedGreenYellowPnl");
        tutorial->TutorialText = scene->CreateGameObject("TutorialText")->AddComponent<Text>();

        GameObject* point = scene->CreateGameObject("StopPoint");
        auto* box = point->AddComponent<BoxCollider>();
        box->setSize({2, 2, 2});
        // The box reaches 1 unit from the origin each way, while bodies wait at x 10, far outside
        // it.
        box->setIsTrigger(true);
        light =
            scene->CreateGameObject("Light", point->transform())->AddComponent<ParticleSystem>();
        light->setStartColor(kUntouched);
        stop = point->AddComponent<StopPoint>();
        stop->ParticleSystem = light;

        person = Body("Person", "walkthrough");
        // Run with the person still outside, so everything has started before the first step in.
        StepFrames(2);
    }

    Ref<GameObject> Hidden(const std::string& name) {
        GameObject* object = scene->CreateGameObject(name);
        object->SetActive(false);
        return object;
    }
    // Every body gets the same collider and a CharacterAI, whatever its tag. The tag is therefore
    // what tells a person from a crate in these tests.
    GameObject* Body(const std::string& name, const std::string& tag) {
        GameObject* body = scene->CreateGameObject(name);
        body->setTag(tag);
        body->transform()->setPosition({10, 0, 0});
        body->AddComponent<SphereCollider>();
        body->AddComponent<CharacterAI>();
        return body;
    }

    // One fixed physics step a frame.
    void StepIn(GameObject* body) {
        body->transform()->setPosition({0, 0, 0});
        StepFrames(1);
    }
    // Leaving is only noticed if the body was inside on an earlier frame, so a StepIn has to come
    // first.
    void StepOut(GameObject* body) {
        body->transform()->setPosition({10, 0, 0});
        StepFrames(1);
    }
    bool ZoneSelectShown() const { return queue->ZoneSelect->gameObject()->activeSelf(); }

    // The heads-up display as a person at the stop point leaves it.
    void DirtyTheBars() {
        // Each value set here differs from what ExpectBarsReset asks for, so a reset that forgets
        // one of them fails.
        queue->ZoneSelect->gameObject()->SetActive(true);
        level->Health->SetActive(true);
        level->Infection->SetActive(true);
        level->HealthbarText->text = "40%";
        level->InfectionText->text = "75%";
        level->healthImage->fillAmount = 0.4f;
        level->InfectionImage->fillAmount = 0.75f;
        level->InfectionImage->color = kRed;
    }
    void ExpectBarsReset() const {
        EXPECT_FALSE(ZoneSelectShown());
        EXPECT_EQ(level->HealthbarText->text, "100%");
        EXPECT_EQ(level->InfectionText->text, "0%");
        EXPECT_EQ(level->healthImage->fillAmount, 1.0f);
        EXPECT_EQ(level->InfectionImage->fillAmount, 0.0f);
        EXPECT_EQ(level->InfectionImage->color, kGreen);
        EXPECT_FALSE(level->Health->activeSelf());
        EXPECT_FALSE(level->Infection->activeSelf());
        // Leaving turns the light red, the opposite of the green it shows when a person is being
        // inspected.
        EXPECT_EQ(light->startColor(), kRed);
    }

    GameManager* level = nullptr;
    QueueManager* queue = nullptr;
    Tutorial* tutorial = nullptr;
    StopPoint* stop = nullptr;
    ParticleSystem* light = nullptr;
    GameObject* person = nullptr;
};

// What stepping in shows, by level and (in "Level2") by the number already judged.
struct EnterCase {
    // The flags after the level and the count say which panels must be active after stepping in,
    // and the light is its expected colour, kUntouched where entering must not set it.
    const char* level;
    int cleared;
    bool zoneSelect, health, infection;
    bool symptom, skip, legend, intro, crouch;
    bool hint;
    glm::vec4 light;
};

void PrintTo(const EnterCase& c, std::ostream* out) {
    *out << c.level << " with " << c.cleared << " cleared";
}

class StopPointEnter : public StopPointScene, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(StopPointEnter, ShowsTheLevelsInspectionControls) {
    const EnterCase& c = GetParam();
    Build(c.level);
    // Set after Build, which makes a new QueueManager, and before the step in, which goes by it.
    queue->CurrentPlayersClear = c.cleared;
    // The zone-select button is up as the second person of "Level2" arrives, to be hidden.
    queue->ZoneSelect->gameObject()->SetActive(c.cleared == 1);
    const bool zoneSelectBefore = ZoneSelectShown();
    StepIn(person);
    // From the third person on, the button must stay as it was, so it is compared with its state
    // before the step and not with the table. In these rows it starts hidden; the next test covers
    // a button that is showing.
    EXPECT_EQ(ZoneSelectShown(), c.cleared >= 2 ? zoneSelectBefore : c.zoneSelect);
    EXPECT_EQ(level->Health->activeSelf(), c.health);
    EXPECT_EQ(level->Infection->activeSelf(), c.infection);
    EXPECT_EQ(tutorial->symptomButton->activeSelf(), c.symptom);
    EXPECT_EQ(tutorial->SkipTutorial->activeSelf(), c.skip);
    EXPECT_EQ(tutorial->RedGreenYellowPnl->activeSelf(), c.legend);
    EXPECT_EQ(tutorial->IntroPanel->activeSelf(), c.intro);
    EXPECT_EQ(tutorial->CrouchButton->activeSelf(), c.crouch);
    EXPECT_EQ(tutorial->TutorialText->text, c.hint ? kCrouchHint : "");
    EXPECT_EQ(light->startColor(), c.light);
    const bool otherLevel = std::string(c.level) == "Level3";
    // Only the Level3 row expects the texts to be written. In the Level1 and Level2 rows they must
    // stay empty, even where the infection meter is shown.
    EXPECT_EQ(level->HealthbarText->text, otherLevel ? "100%" : "");
    EXPECT_EQ(level->InfectionText->text, otherLevel ? "0%" : "") << "set even though hidden";
}

// Level2 changes with the number already judged: the first person brings the colour legend, the
// second the intro, the crouch button and its hint, and later ones nothing. The rows for 2 and 5
// show that this holds beyond the third person. The Level3 row keeps the infection meter hidden
// because Build gives the level no scanner.
INSTANTIATE_TEST_SUITE_P(
    Levels, StopPointEnter,
    ::testing::Values(
        //        level     clr  zone   health infect symp   skip   legend intro  crouch hint
        EnterCase{"Level1", 0, false, false, false, true, true, false, false, false, false, kGreen},
        EnterCase{"Level2", 0, false, false, true, false, false, true, false, false, false, kGreen},
        EnterCase{"Level2", 1, false, false, true, false, false, false, true, true, true, kGreen},
        EnterCase{"Level2", 2, false, false, false, false, false, false, false, false, false,
                  kUntouched},
        EnterCase{"Level2", 5, false, false, false, false, false, false, false, false, false,
                  kUntouched},
        EnterCase{"Level3", 0, true, true, false, false, false, false, false, false, false,
                  kGreen}));

TEST_F(StopPointScene, LaterPeopleOfLevel2ChangeNothingOnEnteringButStillResetOnLeaving) {
    Build("Level2");
    queue->CurrentPlayersClear = 2;
    DirtyTheBars();
    // Entering turns the light green in the other cases, so a light that is still red shows that
    // it was left alone.
    light->setStartColor(kRed);
    StepIn(person);
    EXPECT_TRUE(ZoneSelectShown());
    EXPECT_EQ(level->HealthbarText->text, "40%");
    EXPECT_EQ(light->startColor(), kRed) << "keeps the colour it had";
    StepOut(person);
    // Entering did nothing for this person, yet leaving must still clear the display.
    ExpectBarsReset();
}

TEST_F(StopPointScene, LeavingResetsTheDisplayButNotThePersonsOwnValues) {
    for (const char* name : {"Level1", "Level2", "Level3"}) {
        SCOPED_TRACE(name);
        // A new scene for each level, so nothing shown in one can carry over to the next.
        Build(name);
        auto* values = person->GetComponent<CharacterAI>();
        // The same 40 and 75 as on the dirtied bars. A reset that wrote 100 and 0 back to the
        // person as well would show here.
        values->StartingHealth = 40;
        values->StartingInfection = 75;
        StepIn(person);
        // After the step in, because entering may write some of these values itself.
        DirtyTheBars();
        StepOut(person);
        ExpectBarsReset();
        EXPECT_EQ(values->StartingHealth, 40);
        EXPECT_EQ(values->StartingInfection, 75);
    }
}

TEST_F(StopPointScene, CollidersThatAreNotPeopleAreIgnored) {
    Build("Level3");
    // Same collider and CharacterAI as the person, but a different tag.
    GameObject* crate = Body("Crate", "Untagged");
    StepIn(crate);
    EXPECT_FALSE(ZoneSelectShown());
    EXPECT_FALSE(level->Health->activeSelf());
    EXPECT_EQ(light->startColor(), kUntouched);

    // The crate is still inside, so for a moment both bodies are in the trigger. Then only the
    // crate leaves, and the display has to stay with the person.
    StepIn(person);
    StepOut(crate);
    EXPECT_TRUE(ZoneSelectShown()) << "the crate leaving does not reset the person's display";
    EXPECT_TRUE(level->Health->activeSelf());
    EXPECT_EQ(light->startColor(), kGreen);
}

// The readings a verdict rests on are on screen at the stop point in every level that hands out
// the device: the meter where there is a scanner, the temperature row where there is a
// thermometer; leaving hides both and forgets the reading.
TEST_F(StopPointScene, ShowsTheReadingsOfTheDevicesTheLevelHandsOut) {
    struct Case {
        const char* level;
        bool scanner, thermometer;
    };
    for (const Case c :
         {Case{"Level3", true, false}, Case{"Level4", true, true}, Case{"Level6", false, true}}) {
        SCOPED_TRACE(c.level);
        Build(c.level);
        if (c.scanner) {
            // Having a scanner is what brings the meter up: Level3 without one keeps it hidden in
            // the table above.
            level->Scanner = scene->CreateGameObject("Scanner");
        }
        // The row starts inactive and nothing here hands it to the stop point, yet stepping in has
        // to switch it on.
        GameObject* row = Hidden("Temperature");
        auto* readout = row->AddComponent<TemperatureReadout>();
        readout->value = scene->CreateGameObject("Value")->AddComponent<Text>();
        readout->word = scene->CreateGameObject("Word")->AddComponent<Text>();
        GunShootCloth* thermometer = nullptr;
        if (c.thermometer) {
            thermometer = scene->CreateGameObject("Thermometer")->AddComponent<GunShootCloth>();
            // Without a thermometer the row must stay hidden, as the Level3 case checks.
            readout->thermometer = thermometer;
        }
        StepFrames(1);

        auto* values = person->GetComponent<CharacterAI>();
        // Between 100.4 and 103.0, the band that reads QUARANTINE.
        values->Temp = 101.2f;
        StepIn(person);
        EXPECT_EQ(level->Infection->activeSelf(), c.scanner);
        EXPECT_EQ(row->activeSelf(), c.thermometer);
        if (thermometer != nullptr) {
            EXPECT_EQ(readout->value->text, "— °F") << "no reading before the beam rests on them";
            // The beam is stood in for by setting the renderer it last touched. The coat is a
            // child of the person, so the readout has to get from the renderer to the character
            // above it.
            thermometer->lastRenderer = scene->CreateGameObject("Coat", person->transform())
                                            ->AddComponent<SkinnedMeshRenderer>();
            // The readout takes up the new renderer when it next updates, hence one frame before
            // reading the text.
            StepFrames(1);
            EXPECT_EQ(readout->value->text, "101.2 °F");
            EXPECT_EQ(readout->word->text, "QUARANTINE");
        }
        StepOut(person);
        EXPECT_FALSE(level->Infection->activeSelf());
        EXPECT_FALSE(row->activeSelf());
        if (thermometer != nullptr) {
            // The thermometer still holds the person's coat, so it is the leaving that blanks the
            // text, not a beam that moved away.
            EXPECT_EQ(readout->value->text, "— °F");
        }
    }
}

TEST(TemperatureReadoutBands, FeverDecidesTheZoneAtItsThresholds) {
    // Each threshold belongs to the band above it: 100.3 is still NORMAL and 100.4 already
    // QUARANTINE, 102.9 still QUARANTINE and 103.0 already ELIMINATE.
    const std::pair<float, std::string_view> cases[] = {
        {98.6f, "NORMAL"},      {100.3f, "NORMAL"},    {100.4f, "QUARANTINE"},
        {102.9f, "QUARANTINE"}, {103.0f, "ELIMINATE"}, {103.8f, "ELIMINATE"},
    };
    for (const auto& [fahrenheit, word] : cases) {
        EXPECT_EQ(TemperatureReadout::WordFor(fahrenheit), word) << fahrenheit;
    }
}

// A beam that strays onto someone still in the queue reads nothing.
TEST_F(StopPointScene, TheTemperatureRowReadsOnlyThePersonBeingInspected) {
    Build("Level6");
    auto* readout = Hidden("Temperature")->AddComponent<TemperatureReadout>();
    readout->value = scene->CreateGameObject("Value")->AddComponent<Text>();
    auto* thermometer = scene->CreateGameObject("Thermometer")->AddComponent<GunShootCloth>();
    readout->thermometer = thermometer;
    StepIn(person);
    // Tagged as a person but left at x 10, outside the trigger, so being a person is not enough to
    // be read.
    GameObject* waiting = Body("Waiting", "walkthrough");
    // A fever that would give a clear reading, so a row that took it from the wrong person could
    // not go unnoticed.
    waiting->GetComponent<CharacterAI>()->Temp = 103.5f;
    thermometer->lastRenderer =
        scene->CreateGameObject("Coat", waiting->transform())->AddComponent<SkinnedMeshRenderer>();
    StepFrames(2);
    // The person inspected is inside the whole time, but the beam is not on them, so the row must
    // show neither temperature.
    EXPECT_EQ(readout->value->text, "— °F");
}

} // namespace
