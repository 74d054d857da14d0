// The scanner's beam on a small scene built in code: the circle on clothing and its filter, the
// marks it finds once, the read-outs and their colours, the alerts and hints of the first two
// levels, the first level's scan meter and the thermometer level's temperature label; the fire
// point turned toward the centre of the guard's view, and marks seen only from outside.
#include "game/checkpoint/GunShootCloth.h"
#include "RuntimeFixture.h"
#include "game/audio/AudioManager.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/QueueManager.h"
#include "game/level/GameManager.h"
#include "game/level/Tutorial.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the scanner on a built scene, one frame at a time, and reads the result from the clothing's
// property block, the marks, the read-outs and the hint objects. A test calls Build first, as it
// makes every object the fixture points to, then aims the fire point and steps frames, since a
// change of aim shows only after the next cast. Plain tests move the fire point by hand with no
// camera in the scene, while the AimedBeam tests add an eye and let the scanner turn the fire
// point itself. Alerts, hints and the meter depend on elapsed time, so the seconds stepped in one
// check carry over into the next.
const glm::vec4 kGreen{0, 1, 0, 1};
// The long fractions are 235/255 and 4/255. The colour test compares with exact equality, so
// rounding them here would make it fail.
const glm::vec4 kYellow{1, 0.92156863f, 0.015686275f, 1};
const glm::vec4 kRed{1, 0, 0, 1};

// The guard's scanner at the origin aiming along +z, and a person 3 units ahead: a coat (a
// cloth box 0.6 deep) with a mark on its front that stands proud of it, facing the scanner as a
// mark faces out of the skin.
class Beam : public RuntimeFixture {
protected:
    // Only the log echo is set here. The scene waits for Build, because the level name differs
    // from test to test and decides which features run.
    void SetUp() override { Debug::SetEchoToConsole(false); }

    // Gives the scene and GameManager::LevelName the same name. It may be called again within a
    // test, as the colour test does, and then points every fixture member at fresh objects.
    void Build(const std::string& levelName) {
        NewScene(levelName);
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = levelName;
        level->healthImage = scene->CreateGameObject("HealthFill")->AddComponent<Image>();
        level->InfectionImage = scene->CreateGameObject("InfectionFill")->AddComponent<Image>();
        level->HealthbarText = scene->CreateGameObject("HealthText")->AddComponent<Text>();
        level->InfectionText = scene->CreateGameObject("InfectionText")->AddComponent<Text>();
        level->PlayerTemp = scene->CreateGameObject("Temp")->AddComponent<WorldText>();
        alertPanel = scene->CreateGameObject("VirusAlert");
        alertText = scene->CreateGameObject("Text")->AddComponent<Text>();
        alertText->transform()->SetParent(alertPanel->transform());
        // The panel starts hidden, so finding it active later proves that an alert ran.
        alertPanel->SetActive(false);
        level->virusAlertPanel = alertPanel;

        audio = scene->CreateGameObject("Audio")->AddComponent<AudioManager>();
        audio->ScannerAudio = Source("Scanner");
        audio->VirusDetect = Source("VirusDetect");

        queue = scene->CreateGameObject("QueueManager")->AddComponent<QueueManager>();
        queue->ZoneSelect = scene->CreateGameObject("ZoneSelect")->AddComponent<Button>();
        queue->ZoneSelect->gameObject()->SetActive(false);

        tutorial = scene->CreateGameObject("Tutorial")->AddComponent<Tutorial>();
        // Walks the addresses of the five references so that each gets its own object. All start
        // inactive, which lets a later activeSelf() check show that a hint switched the piece on.
        for (Ref<GameObject>* piece :
             {&tutorial->SelectZone, &tutorial->IntroPanel, &tutorial->QourntineButton,
              &tutorial->Elimination, &tutorial->CrouchButton}) {
            *piece = scene->CreateGameObject("Piece");
            (*piece)->SetActive(false);
        }
        tutorial->TutorialText = scene->CreateGameObject("TutorialText")->AddComponent<Text>();

        person = scene->CreateGameObject("Greg")->AddComponent<CharacterAI>();
        person->transform()->setPosition({0, 0, 3});
        person->Temp = 101.2f;
        // Centred at z 3 with a half depth of 0.3, the coat has its front face at z 2.7, the hit
        // depth the circle tests expect.
        coat = Clothing("Coat", {0, 0, 3}, 0.3f);
        // The mark's box is 0.1 deep around z 2.65, so its face is at 2.6, in front of the coat's
        // 2.7, and a beam along +z meets the mark first. Tests about cloth alone switch it off.
        mark = Mark("VirusMark1", {0, 0, 2.65f});

        scanner = scene->CreateGameObject("Scanner")->AddComponent<GunShootCloth>();
        firePoint = scene->CreateGameObject("FirePoint")->transform();
        scanner->firePoint = firePoint;
        GameObject* beamObject = scene->CreateGameObject("Beam");
        // Build links the beam to the scanner by parenting only; beamParticles is not assigned
        // here.
        beamObject->transform()->SetParent(scanner->transform());
        beam = beamObject->AddComponent<ParticleSystem>();
        // Differs from the 2.7 expected after a hit at that distance, so the speed check shows
        // that the scanner set the value.
        beam->setStartSpeed(10.0f);
        beam->Stop();
        Aim({0, 0, 0});
    }

    // Makes a source with 4800 constant samples built in memory, so that isPlaying() can be tested
    // without loading a sound file.
    AudioSource* Source(const char* name) {
        auto* source = scene->CreateGameObject(name)->AddComponent<AudioSource>();
        source->setClip(
            AudioClip::FromSamples(std::vector<float>(4800, 0.1f), 1, AudioClip::kOutputRate));
        return source;
    }

    // A piece of clothing: a box collider and its renderer on one object on the layer "cloth".
    SkinnedMeshRenderer* Clothing(const char* name, glm::vec3 at, float halfDepth) {
        // The position is set after parenting and is a world position, so the person's own z of 3
        // is not added to it. Collider and renderer share one object because a cloth hit without a
        // renderer there has no effect.
        GameObject* cloth = scene->CreateGameObject(name);
        cloth->setLayer(Layers::NameToLayer("cloth"));
        cloth->transform()->SetParent(person->transform());
        cloth->transform()->setPosition(at);
        cloth->AddComponent<BoxCollider>()->setSize({1, 2, 2 * halfDepth});
        return cloth->AddComponent<SkinnedMeshRenderer>();
    }

    // Makes a mark under the person, whose CharacterAI holds the health and infection amounts it
    // applies. The half turn matters: a mark counts only when the beam meets it from the side it
    // faces, here from smaller z.
    GameObject* Mark(const char* name, glm::vec3 at) {
        GameObject* found = scene->CreateGameObject(name);
        found->setLayer(Layers::NameToLayer("virus"));
        found->transform()->SetParent(person->transform());
        found->transform()->setPosition(at);
        found->transform()->setEulerAngles({0, 180, 0}); // out of the skin: toward -z
        found->AddComponent<BoxCollider>()->setSize({0.1f, 0.1f, 0.1f});
        return found;
    }

    // The beam runs along +z from `from`.
    void Aim(glm::vec3 from) { firePoint->setPosition(from); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            StepFrames(1);
        }
    }
    // Moves the fire point 50 units aside and keeps its direction, so the beam passes everything
    // Build places and the next frame is a miss.
    void AimAway() { firePoint->setPosition({50, 0, 0}); }

    // Reads the circle's world position as the shader would get it. After a miss it is the far
    // point 9999, 9999, 9999.
    glm::vec4 CircleOf(const SkinnedMeshRenderer* clothing) const {
        return clothing->propertyBlock().GetVector(GunShootCloth::ID_HitPos);
    }
    // A radius of 0 means no hole, which holds both after a miss and for clothing that was not hit
    // yet.
    float RadiusOf(const SkinnedMeshRenderer* clothing) const {
        return clothing->propertyBlock().GetFloat(GunShootCloth::ID_Radius);
    }

    // Null until Build runs. A second Build replaces them all, so keep no copies across it.
    GameManager* level = nullptr;
    AudioManager* audio = nullptr;
    QueueManager* queue = nullptr;
    Tutorial* tutorial = nullptr;
    GameObject* alertPanel = nullptr;
    Text* alertText = nullptr;
    CharacterAI* person = nullptr;
    SkinnedMeshRenderer* coat = nullptr;
    GameObject* mark = nullptr;
    GunShootCloth* scanner = nullptr;
    Transform* firePoint = nullptr;
    ParticleSystem* beam = nullptr;
};

// Checks the ids in both directions, from name to id and back. Id 0 has an empty name, so it
// stands for no property.
TEST_F(Beam, ThePropertyIdsAreTheShadersNames) {
    EXPECT_EQ(GunShootCloth::ID_HitPos, Shader::PropertyToID("_HitWorldPos"));
    EXPECT_EQ(GunShootCloth::ID_Radius, Shader::PropertyToID("_HitWorldRadius"));
    EXPECT_EQ(GunShootCloth::ID_Softness, Shader::PropertyToID("_HoleSoftness"));
    EXPECT_NE(GunShootCloth::ID_HitPos, GunShootCloth::ID_Radius);
    EXPECT_EQ(Shader::PropertyName(GunShootCloth::ID_Softness), "_HoleSoftness");
    EXPECT_EQ(Shader::PropertyName(0), "");
}

// Follows one circle through a first hit, a filtered move, a miss and a new hit. The mark is off
// so that the coat is the first thing met.
TEST_F(Beam, CutsAFilteredCircleThatAMissClearsAndTheNextHitPlacesAtOnce) {
    Build("Level3");
    mark->SetActive(false);
    Aim({0.2f, 0.5f, 0});
    StepFrames(1);
    auto near = [](glm::vec4 a, glm::vec3 b) { return glm::length(glm::vec3(a) - b) < 1e-5f; };
    EXPECT_TRUE(near(CircleOf(coat), {0.2f, 0.5f, 2.7f})) << "the first hit, exactly";
    EXPECT_EQ(CircleOf(coat).w, 0.0f);
    EXPECT_FLOAT_EQ(RadiusOf(coat), 0.08f);
    EXPECT_FLOAT_EQ(coat->propertyBlock().GetFloat(GunShootCloth::ID_Softness), 0.02f);
    EXPECT_TRUE(scanner->isScanning);
    EXPECT_TRUE(beam->isEmitting());
    EXPECT_EQ(scanner->lastRenderer.get(), coat);
    EXPECT_TRUE(audio->ScannerAudio->isPlaying());
    // The beam spans the way: its particles cross it in their lifetime.
    EXPECT_NEAR(beam->startSpeed(), glm::length(glm::vec3(0, 0, 2.7f)), 1e-4);
    // The emitting shape ends 0.05 short of the hit, so 2.7 gives 2.65.
    EXPECT_NEAR(beam->shapeLength(), 2.7f - 0.05f, 1e-4);
    EXPECT_EQ(beam->transform()->position(), firePoint->position());

    Aim({-0.1f, 0.5f, 0});
    StepFrames(1);
    // The filter's step is frame time times smoothSpeed: 1/60 * 20 = 1/3. Moving from x 0.2 toward
    // -0.1 therefore lands at 0.1 after one frame.
    const float k = static_cast<float>(kFrameSeconds) * 20.0f;
    EXPECT_NEAR(CircleOf(coat).x, 0.2f + (-0.1f - 0.2f) * k, 1e-5) << "a third of the way";

    AimAway();
    StepFrames(1);
    EXPECT_EQ(CircleOf(coat), glm::vec4(9999, 9999, 9999, 0));
    EXPECT_EQ(RadiusOf(coat), 0.0f);
    EXPECT_FALSE(scanner->lastRenderer);
    EXPECT_FALSE(beam->isEmitting());
    EXPECT_FALSE(audio->ScannerAudio->isPlaying()) << "paused";

    // Were the old point still used, the filter would give about -0.03 from 0.1. The exact -0.3
    // shows that the miss dropped the stored hit.
    Aim({-0.3f, 0.1f, 0});
    StepFrames(1);
    EXPECT_TRUE(near(CircleOf(coat), {-0.3f, 0.1f, 2.7f})) << "no filter after a miss";
    EXPECT_TRUE(beam->isEmitting()) << "the beam starts again though old particles still fly";
}

TEST_F(Beam, PassingFromOneClothingToAnotherLeavesTheFirstCircleUntilAMiss) {
    Build("Level3");
    mark->SetActive(false);
    // The trousers cover y from -2.5 to -0.5 and the coat from -1 to 1. The aims at 0.5 and -1.5
    // each lie on one piece only, outside the overlap.
    SkinnedMeshRenderer* trousers = Clothing("Trousers", {0, -1.5f, 3}, 0.3f);
    Aim({0, 0.5f, 0});
    StepFrames(1);
    Aim({0, -1.5f, 0});
    StepFrames(1);
    EXPECT_FLOAT_EQ(RadiusOf(coat), 0.08f) << "the coat keeps its last circle";
    EXPECT_FLOAT_EQ(RadiusOf(trousers), 0.08f);
    EXPECT_EQ(scanner->lastRenderer.get(), trousers);
    // A miss clears only the clothing in lastRenderer, now the trousers, which is why the coat
    // keeps its radius.
    AimAway();
    StepFrames(1);
    EXPECT_FLOAT_EQ(RadiusOf(coat), 0.08f);
    EXPECT_EQ(RadiusOf(trousers), 0.0f);
}

TEST_F(Beam, ClothingWithoutItsRendererAndASceneWithoutABeamStillWork) {
    Build("Level3");
    mark->SetActive(false);
    GameObject* bare = scene->CreateGameObject("Apron"); // a cloth collider, no renderer
    bare->setLayer(Layers::NameToLayer("cloth"));
    // The apron's face at z 1.95 hides the coat at 2.7. The beam stops at this nearer collider
    // instead of passing through it to clothing that has a renderer.
    bare->transform()->setPosition({0, 0, 2.0f});
    bare->AddComponent<BoxCollider>()->setSize({1, 1, 0.1f});
    scanner->beamParticles = nullptr;
    beam->gameObject()->SetActive(false);
    StepFrames(1);
    EXPECT_FALSE(scanner->isScanning) << "a collider without its renderer has no effect";
    EXPECT_FALSE(scanner->lastRenderer);
    EXPECT_EQ(RadiusOf(coat), 0.0f);
    bare->SetActive(false);
    StepFrames(1);
    EXPECT_FLOAT_EQ(RadiusOf(coat), 0.08f) << "circles need no beam";
}

TEST_F(Beam, AMarkIsCountedOnceHiddenAndUpdatesTheReadouts) {
    Build("Level3");
    // The amounts are set before the first frame, because the mark is found in that frame. Health
    // goes from 100 to 70 and infection from 0 to 40, and the fills are the same values over 100.
    person->HealthDown = 30;
    person->InfectionUp = 40;
    StepFrames(1);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(person->StartingHealth, 70);
    EXPECT_EQ(person->StartingInfection, 40);
    EXPECT_EQ(level->HealthbarText->text, "70%");
    EXPECT_EQ(level->InfectionText->text, "40%");
    EXPECT_FLOAT_EQ(level->healthImage->fillAmount, 0.7f);
    EXPECT_FLOAT_EQ(level->InfectionImage->fillAmount, 0.4f);
    EXPECT_FALSE(alertPanel->activeSelf()) << "no alert after the first two levels";

    mark->SetActive(true); // something else brings it back
    StepFrames(1);
    // With the mark active again, only its entry in hitViruses keeps it from counting, so
    // infection stays at 40 instead of reaching 80.
    EXPECT_EQ(person->StartingInfection, 40) << "the same mark never counts twice";
    EXPECT_TRUE(mark->activeSelf());
    ASSERT_EQ(scanner->hitViruses.size(), 1u);

    // The beam reaches the coat behind the hidden mark in the frame after.
    mark->SetActive(false);
    StepFrames(1);
    EXPECT_EQ(scanner->lastRenderer.get(), coat);
}

TEST_F(Beam, TheInfectionColourFollowsTheZoneBoundaries) {
    struct Case {
        std::int32_t infection;
        glm::vec4 colour;
    };
    // Each pair sits on both sides of a boundary: yellow begins at exactly 45 and red at exactly
    // 70. The 120 checks that the text shows values above 100 as they are.
    const Case cases[] = {{44, kGreen}, {45, kYellow}, {69, kYellow}, {70, kRed}, {120, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.infection);
        // A new scene for each case gives a person with no infection and a mark not yet found, so
        // the result equals InfectionUp alone.
        Build("Level3");
        person->InfectionUp = c.infection;
        StepFrames(1);
        EXPECT_EQ(level->InfectionImage->color, c.colour);
        EXPECT_EQ(level->InfectionText->text, std::to_string(c.infection) + "%") << "unclamped";
    }
}

TEST_F(Beam, AMarkWithoutAPersonIsStillRecordedAndAlerted) {
    Build("Level2");
    // Detaching has to keep the world position. The mark's local z is 2.65 - 3 = -0.35, which as a
    // world position would lie behind the scanner.
    mark->transform()->SetParent(nullptr);
    StepFrames(1);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(scanner->hitViruses.size(), 1u);
    EXPECT_EQ(level->InfectionText->text, "");
    EXPECT_TRUE(alertPanel->activeSelf());
}

// The first alert runs from 0 to 2.1 s, the second mark is found at about 1 s and waits, and its
// alert runs from 2.1 to 4.2 s. The first hint comes at about 3.1 s, while the second alert is
// still showing.
TEST_F(Beam, AlertsInTheSecondLevelRunOneAfterAnotherWithOneSoundAndThenTheHint) {
    Build("Level2");
    person->InfectionUp = 50;
    // Its box covers x from 0.25 to 0.35, so the first cast at x 0 finds only the first mark.
    GameObject* second = Mark("VirusMark2", {0.3f, 0, 2.65f});
    const bool textShownAtStart = alertText->enabled();
    StepFrames(1);
    EXPECT_TRUE(alertPanel->activeSelf()) << "in the frame of the hit";
    EXPECT_NE(alertText->enabled(), textShownAtStart) << "flipped at once";
    EXPECT_TRUE(audio->VirusDetect->isPlaying());
    EXPECT_TRUE(scanner->alertActive);
    // Silenced by hand, so that a sound playing after the second hit could only have been started
    // by that hit.
    audio->VirusDetect->Stop();

    StepSeconds(1.0);
    Aim({0.3f, 0, 0});
    StepFrames(1);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(scanner->alertQueue.size(), 1u) << "the second alert waits";
    EXPECT_FALSE(audio->VirusDetect->isPlaying()) << "a queued alert has no sound of its own";

    StepSeconds(1.1); // 2.1 s after the first: the first alert ends, the second starts at once
    EXPECT_TRUE(alertPanel->activeSelf());
    EXPECT_TRUE(scanner->alertQueue.empty());
    EXPECT_FALSE(tutorial->IntroPanel->activeSelf());
    StepSeconds(1.0); // the first alert's hint, 1 s after it ended: first person, quarantine
    EXPECT_TRUE(tutorial->IntroPanel->activeSelf());
    EXPECT_TRUE(tutorial->QourntineButton->activeSelf());
    EXPECT_TRUE(tutorial->SelectZone->activeSelf());
    EXPECT_NE(tutorial->TutorialText->text.find("<b>Quarantine</b>"), std::string::npos);
    // About 4.3 s in all, just past the second alert's end at 4.2 s.
    StepSeconds(1.2);
    EXPECT_FALSE(alertPanel->activeSelf()) << "the second alert is over";
    EXPECT_FALSE(scanner->alertActive);
}

TEST_F(Beam, TheAlertFlipsItsTextSevenTimesOverTwoPointOneSeconds) {
    Build("Level1");
    int flips = 0;
    // Read before the first frame, because the first flip comes in the frame of the hit and would
    // otherwise be missed.
    bool last = alertText->enabled();
    // 200 frames are about 3.3 s, well past the alert's end, so extra flips would be counted too.
    // Seven flips over 2.1 s are 0.3 s apart.
    for (int i = 0; i < 200; ++i) {
        StepFrames(1);
        if (alertText->enabled() != last) {
            ++flips;
            last = alertText->enabled();
        }
        if (i == 124) { // 2.08 s
            EXPECT_TRUE(alertPanel->activeSelf());
        }
    }
    EXPECT_EQ(flips, 7);
    EXPECT_FALSE(alertPanel->activeSelf());
}

TEST_F(Beam, TheEliminationHintNeedsTheSecondPersonsSecondMark) {
    Build("Level2");
    // The mark stays off for the first frame so that it is not found before the count of cleared
    // people is set below.
    mark->SetActive(false);
    StepFrames(1); // the checkpoint starts counting at 0
    // One person already cleared makes the present one the second. It is set after the first
    // frame, which would put it back to 0.
    queue->CurrentPlayersClear = 1;
    mark->SetActive(true);
    StepFrames(1);
    // Covers the 2.1 s alert and the 1 s wait for its hint, with 0.1 s to spare.
    StepSeconds(3.2);
    EXPECT_EQ(tutorial->VirusDetect, 1);
    EXPECT_FALSE(tutorial->Elimination->activeSelf()) << "one mark: no hint yet";

    GameObject* second = Mark("VirusMark2", {0.3f, 0, 2.65f});
    // Switched on by hand so that the hint can be seen to switch it off.
    tutorial->QourntineButton->SetActive(true);
    Aim({0.3f, 0, 0});
    StepFrames(1);
    EXPECT_FALSE(second->activeSelf());
    StepSeconds(3.2);
    EXPECT_EQ(tutorial->VirusDetect, 2);
    EXPECT_TRUE(tutorial->Elimination->activeSelf());
    EXPECT_FALSE(tutorial->QourntineButton->activeSelf());
    EXPECT_TRUE(tutorial->CrouchButton->activeSelf());
    EXPECT_TRUE(queue->ZoneSelect->gameObject()->activeSelf());
    EXPECT_NE(tutorial->TutorialText->text.find("<b>2 infection marks</b>"), std::string::npos);
}

TEST_F(Beam, TheFirstLevelsMeterFillsOnlyWhileTheTutorialShowsRays) {
    Build("Level1");
    mark->SetActive(false);
    scanner->scanMeterImage = scene->CreateGameObject("Meter")->AddComponent<Image>();
    StepSeconds(1.0);
    EXPECT_EQ(scanner->currentScanValue, 0.0f) << "ShowRays is off";
    EXPECT_TRUE(scanner->isScanning);

    tutorial->ShowRays = true;
    // 10 s at 0.06 per second gives 0.6. One frame adds 0.001, so the tolerance allows for two
    // frames more or less.
    StepSeconds(10.0);
    EXPECT_NEAR(scanner->currentScanValue, 0.6f, 0.002f);
    EXPECT_FLOAT_EQ(scanner->scanMeterImage->fillAmount, scanner->currentScanValue);
    AimAway();
    StepSeconds(1.0);
    EXPECT_FALSE(scanner->isScanning);
    EXPECT_NEAR(scanner->currentScanValue, 0.6f, 0.002f) << "never decreases";

    Aim({0, 0, 0});
    // The remaining 0.4 needs about 6.7 s. Unlimited, 7 s would reach 1.02, so the exact 1 also
    // checks the upper limit.
    StepSeconds(7.0);
    EXPECT_EQ(scanner->currentScanValue, 1.0f);
    EXPECT_TRUE(tutorial->tutorialShown);
    EXPECT_TRUE(tutorial->SelectZone->activeSelf());
    EXPECT_TRUE(tutorial->IntroPanel->activeSelf());
    EXPECT_NE(tutorial->TutorialText->text.find("no signs of symptoms"), std::string::npos);

    // Once full and shown, a frame that starts on clothing casts no beam: every second frame.
    std::vector<bool> scanning;
    for (int i = 0; i < 4; ++i) {
        StepFrames(1);
        scanning.push_back(scanner->isScanning);
    }
    // Compares the frames with each other, because which of them casts first depends on where the
    // fill ended.
    EXPECT_NE(scanning[0], scanning[1]);
    EXPECT_EQ(scanning[0], scanning[2]);
    EXPECT_EQ(scanning[1], scanning[3]);
}

TEST_F(Beam, TheMeterStandsStillWhileTheGameIsPaused) {
    Build("Level1");
    mark->SetActive(false);
    scanner->scanMeterImage = scene->CreateGameObject("Meter")->AddComponent<Image>();
    StepFrames(1); // the tutorial's start sets its own ShowRays
    tutorial->ShowRays = true;
    StepSeconds(1.0);
    const float before = scanner->currentScanValue;
    EXPECT_NEAR(before, 0.06f, 0.002f);
    // Frames still run at time scale 0, so the cast goes on and isScanning stays true, but no game
    // time passes to fill the meter.
    Time::setTimeScale(0.0f);
    StepSeconds(5.0);
    EXPECT_TRUE(scanner->isScanning) << "the beam still rests on the coat";
    EXPECT_EQ(scanner->currentScanValue, before);
    EXPECT_EQ(scanner->scanMeterImage->fillAmount, before);
    // The meter goes on from where it stood: 0.06 + 0.06 = 0.12, with nothing added for the 5
    // paused seconds.
    Time::setTimeScale(1.0f);
    StepSeconds(1.0);
    EXPECT_NEAR(scanner->currentScanValue, 0.12f, 0.002f);
}

TEST_F(Beam, TheThermometerLevelShowsTheTemperatureUnderTheBeam) {
    Build("Level6");
    mark->SetActive(false);
    // With this radius the circle cannot tell a hit from a miss, so the label's text is what
    // proves the hit.
    scanner->holeRadiusWorld = 0.0f;
    StepFrames(1);
    EXPECT_EQ(level->PlayerTemp->text, "101.2 °F");
    EXPECT_EQ(RadiusOf(coat), 0.0f) << "a thermometer cuts no hole";
    AimAway();
    StepFrames(1);
    EXPECT_EQ(level->PlayerTemp->text, "");
}

} // namespace

namespace {

TEST_F(Beam, AMarkIsSeenFromOutsideItsSkinOnly) {
    Build("Level3");
    mark->SetActive(false);
    // Beside the coat, so that from behind nothing else is in the way.
    GameObject* beside = Mark("VirusMark2", {0.6f, 0, 2.65f});
    // Behind the person and turned to look along -z, the same way the mark faces, so the beam
    // meets the mark's back. At x 0.6 it passes the coat, which ends at 0.5.
    firePoint->setPosition({0.6f, 0, 5});
    firePoint->setEulerAngles({0, 180, 0});
    StepFrames(1);
    EXPECT_TRUE(beside->activeSelf()) << "met from behind";
    EXPECT_TRUE(scanner->hitViruses.empty());
    // Through the coat from behind, the cloth is met first.
    firePoint->setPosition({0, 0, 5});
    // On this line the coat's back at z 3.3 comes before the mark's back at 2.7.
    mark->SetActive(true);
    StepFrames(1);
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_EQ(scanner->lastRenderer.get(), coat);

    // The same mark from the front: the beam along +z now runs against the way the mark faces, and
    // it is found. The earlier meeting from behind left no record that would block this.
    firePoint->setPosition({0.6f, 0, 0});
    firePoint->setEulerAngles({0, 0, 0});
    StepFrames(1);
    EXPECT_FALSE(beside->activeSelf()) << "met from the front";
}

// The guard's eye at the origin looks along +z at the mark; the scanner's fire point sits low
// and to the right of the eye, on the device he holds. A person's walk-through capsule and the
// stop point's trigger stand in front of the mark.
class AimedBeam : public Beam {
protected:
    // Hides the base Build and takes no level name, as these tests all use Level3. The base must
    // run first, since the fire point and the person are changed here.
    void Build() {
        Beam::Build("Level3");
        GameObject* eyeObject = scene->CreateGameObject("Eye");
        eyeObject->setTag("MainCamera");
        eye = eyeObject->AddComponent<Camera>()->transform();
        // Puts the fire point under the camera, so the local offset below places it right of,
        // below and ahead of the eye.
        firePoint->SetParent(eye);
        firePoint->setLocalPosition({0.3f, -0.3f, 0.4f});
        // The capsule's front is at z 2.5 and the trigger below covers z 1 to 2, so both lie
        // before the mark's face at 2.6 on the line of view.
        auto* capsule = person->gameObject()->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.5f);
        capsule->setHeight(2.0f);
        GameObject* stop = scene->CreateGameObject("StopPoint");
        stop->transform()->setPosition({0, 0, 1.5f});
        auto* trigger = stop->AddComponent<BoxCollider>();
        trigger->setSize({2, 2, 1});
        trigger->setIsTrigger(true);
    }
    Transform* eye = nullptr;
};

// The turn comes after the cast, so a new aim takes effect one frame later. The first cast runs
// straight ahead from x 0.3, y -0.3, outside the mark's 0.05 half width.
TEST_F(AimedBeam, TheFirePointTurnsAfterTheCastTowardWhatTheViewCentreIsOn) {
    Build();
    StepFrames(1);
    EXPECT_TRUE(mark->activeSelf()) << "the first cast runs along the device, past the mark";
    const glm::vec3 toMark = glm::normalize(glm::vec3(0, 0, 2.6f) - firePoint->position());
    // The limit allows about 0.8 degrees. Aiming at the trigger's face at z 1 would turn the fire
    // point about 35 degrees from the view, against 11 for the mark.
    EXPECT_GT(glm::dot(firePoint->forward(), toMark), 0.9999f)
        << "turned toward the mark's face, not the trigger or the capsule in front of it";
    StepFrames(1);
    EXPECT_FALSE(mark->activeSelf()) << "found by the next cast";
}

TEST_F(AimedBeam, AFirePointPutElsewhereKeepsTheAimItWasGiven) {
    Build();
    mark->SetActive(false);
    // One frame runs with the fire point at its place on the device, before it is moved away.
    StepFrames(1);
    firePoint->setPosition({0.2f, 0.5f, 0});
    // At 5 degrees the beam drifts 0.24 over the 2.7 to the coat and lands at x 0.44, still inside
    // its edge at 0.5.
    firePoint->setEulerAngles({0, 5, 0});
    Frames(3);
    EXPECT_GT(glm::dot(firePoint->forward(),
                       glm::vec3(std::sin(glm::radians(5.0f)), 0, std::cos(glm::radians(5.0f)))),
              0.9999f);
    EXPECT_TRUE(scanner->isScanning) << "still on the coat";
}

TEST_F(AimedBeam, AnAimNearerThanTheFirePointLeavesTheBeamAlongTheView) {
    Build();
    person->gameObject()->SetActive(false);
    GameObject* wall = scene->CreateGameObject("Wall");
    // The wall's face is at z 0.25, but the fire point is at 0.4. Turning toward the point in view
    // would send the beam back toward the guard, so it follows the view direction instead.
    wall->transform()->setPosition({0, 0, 0.3f});
    wall->AddComponent<BoxCollider>()->setSize({4, 4, 0.1f});
    StepFrames(1);
    EXPECT_GT(glm::dot(firePoint->forward(), eye->forward()), 0.9999f);
}

} // namespace
