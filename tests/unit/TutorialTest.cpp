// The tutorial holder on a scene built in code: its start, the log that unlocks once scrolled to
// its end, and revealing controls.
#include "game/level/Tutorial.h"
#include "RuntimeFixture.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/Objects.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Compared with whole log entries, so it must match the tutorial's message character for
// character, or every count of it comes out as 0.
constexpr const char* kLogLine = "✅ User reached the end of the scroll!";

// The scene is wired by hand but not started, so a test can set flags or clear references before
// Start runs the first frame. Scrolling is simulated by raising the scroll view's event directly;
// no content really moves.
class TutorialScene : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        // The captured log is shared by the whole process. Without clearing it, lines written by
        // an earlier test would be counted by LogLines.
        Debug::ClearCapture();
        NewScene("Level1");
        tutorial = scene->CreateGameObject("Tutorial")->AddComponent<Tutorial>();
        scroll = scene->CreateGameObject("Log")->AddComponent<ScrollRect>();
        GameObject* panel = scene->CreateGameObject("LogPanel");
        logButton = panel->AddComponent<Button>();
        // The tutorial is never handed this object; it can reach it only as a child of the log
        // button's object. It starts hidden so that a later switch-on shows.
        unlockedMark = scene->CreateGameObject("Unlocked", panel->transform());
        unlockedMark->SetActive(false);
        arrow = scene->CreateGameObject("Arrow");
        tutorial->scrollRect = scroll;
        tutorial->logPanel = logButton;
        tutorial->Arrow = arrow;
    }

    // The first step is what starts the tutorial and hooks it to the scroll view, so references
    // must be set before it and ScrollTo has an effect only after it.
    void Start() { runtime.Step(1.0 / 60); }
    // What the scroll view tells its listeners when its content moves.
    void ScrollTo(float y) { scroll->onValueChanged.Invoke({0.0f, y}); }
    static long LogLines() {
        const auto& lines = Debug::Captured();
        return std::count_if(lines.begin(), lines.end(),
                             [](const LogEntry& line) { return line.text == kLogLine; });
    }

    Tutorial* tutorial = nullptr;
    ScrollRect* scroll = nullptr;
    Button* logButton = nullptr;
    GameObject* unlockedMark = nullptr;
    GameObject* arrow = nullptr;
};

TEST_F(TutorialScene, StartClearsTheFlagsAndLocksTheLog) {
    // Values that differ from the expected ones are set first, so the checks prove that starting
    // resets them rather than that they were never touched.
    tutorial->ShowRays = true;
    tutorial->VirusDetect = 3;
    Start();
    EXPECT_EQ(Tutorial::Instance.get(), tutorial);
    EXPECT_FALSE(tutorial->ShowRays);
    EXPECT_EQ(tutorial->VirusDetect, 0);
    EXPECT_FALSE(logButton->interactable);
    tutorial->Shown();
    EXPECT_TRUE(tutorial->ShowRays);
}

// The position runs from 1 at the top to 0 at the bottom. 0.011 still leaves the log locked, while
// 0.01 itself unlocks it, so the limit is inclusive.
TEST_F(TutorialScene, TheLogUnlocksAtOneHundredthFromTheBottomAndNotAbove) {
    Start();
    ScrollTo(0.5f);
    ScrollTo(0.011f);
    EXPECT_FALSE(logButton->interactable);
    EXPECT_FALSE(tutorial->isShown);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_EQ(LogLines(), 0);

    ScrollTo(0.01f);
    EXPECT_TRUE(logButton->interactable);
    EXPECT_TRUE(tutorial->isShown);
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_TRUE(unlockedMark->activeSelf());
    EXPECT_EQ(LogLines(), 1);
}

TEST_F(TutorialScene, ScrollingAgainAfterTheUnlockChangesNothing) {
    Start();
    ScrollTo(0.0f);
    // Scene buttons may lock it again or bring the arrow back; the tutorial leaves them be.
    logButton->interactable = false;
    arrow->SetActive(true);
    unlockedMark->SetActive(false);
    // Goes back above the limit and then under it twice. A handler that reacted again at 0.005
    // would undo the three settings made above and write a second line.
    for (float y : {0.6f, 1.0f, 0.005f, 0.0f}) {
        ScrollTo(y);
    }
    EXPECT_FALSE(logButton->interactable);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_FALSE(unlockedMark->activeSelf());
    EXPECT_EQ(LogLines(), 1) << "written once";
}

// Showing the child depends on having an arrow to put away; unlocking the button and writing the
// line do not.
TEST_F(TutorialScene, WithoutTheArrowTheLogButtonsChildStaysHidden) {
    tutorial->Arrow = nullptr;
    Start();
    ScrollTo(0.0f);
    EXPECT_TRUE(logButton->interactable);
    EXPECT_FALSE(unlockedMark->activeSelf());
    EXPECT_EQ(LogLines(), 1);
}

TEST_F(TutorialScene, WithoutTheScrollViewNothingListens) {
    // Only the tutorial's reference is cleared. The scroll view still exists and raises its event,
    // which is why its listener count can be checked.
    tutorial->scrollRect = nullptr;
    Start();
    ScrollTo(0.0f);
    EXPECT_FALSE(tutorial->isShown);
    EXPECT_EQ(scroll->onValueChanged.listenerCount(), 0u);
}

TEST_F(TutorialScene, ADestroyedTutorialStopsListeningAndLeavesOtherListenersAlone) {
    Start();
    int others = 0;
    // The counter's address identifies this listener's owner, keeping it apart from the tutorial's
    // own. Two are registered now, and one must remain after the destruction.
    scroll->onValueChanged.AddListener(&others, [&others](glm::vec2) { ++others; });
    // The fixture's tutorial pointer dangles from here on, so the checks below go through the
    // scroll view and the log.
    DestroyImmediate(tutorial->gameObject());
    ScrollTo(0.0f);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(scroll->onValueChanged.listenerCount(), 1u);
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(TutorialScene, ButtonEnableSwitchesOnOnlyWhatIsOffByItself) {
    Start();
    GameObject* parent = scene->CreateGameObject("HiddenPanel");
    GameObject* underHidden = scene->CreateGameObject("UnderHidden", parent->transform());
    // Hiding the parent leaves the child's own switch on, so the child is inactive in the
    // hierarchy but not off by itself. ButtonEnable then has nothing to change.
    parent->SetActive(false);
    tutorial->ButtonEnable(underHidden);
    EXPECT_TRUE(underHidden->activeSelf());
    EXPECT_FALSE(underHidden->activeInHierarchy()) << "its parent is not switched on";
    EXPECT_FALSE(parent->activeSelf());

    GameObject* off = scene->CreateGameObject("Off");
    off->SetActive(false);
    tutorial->ButtonEnable(off);
    EXPECT_TRUE(off->activeSelf());
    // A missing object is accepted and ignored; the test only needs the call to return.
    tutorial->ButtonEnable(nullptr);
}

TEST_F(TutorialScene, SetTextWritesTheHintLine) {
    tutorial->TutorialText = scene->CreateGameObject("Hint")->AddComponent<Text>();
    Start();
    tutorial->setText("<color=red>Scan</color>");
    EXPECT_EQ(tutorial->TutorialText->text, "<color=red>Scan</color>");
    // With no text component to write to, the call must do nothing rather than fail.
    tutorial->TutorialText = nullptr;
    tutorial->setText("nowhere to go");
}

// The first level as it opens, with the prompts up that the first person on the stop point brings.
class FirstLevelSkip : public RuntimeFixture {
protected:
    // ASSERT_NE cannot be used in a function that returns a value, so a missing path is recorded
    // as a failure and null is still returned. Callers have to check the result before using it.
    GameObject* At(const char* path) {
        GameObject* object = scene->FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        return object;
    }
};

TEST_F(FirstLevelSkip, SkippingPutsAwayTheLessonAndHandsTheGuardTheZoneChoice) {
    ASSERT_NE(OpenScene("Level1"), nullptr);
    StepFrames(1);
    GameObject* skip = At("TutorialCanvas/SkipTutorial");
    GameObject* symptom = At("TutorialCanvas/SymptomButton");
    GameObject* hint = At("TutorialCanvas/IntroPanel");
    GameObject* zones = At("LevelHud/Canvas/Checkpoint/ZoneSelect");
    ASSERT_TRUE(skip && symptom && hint && zones);
    EXPECT_FALSE(zones->activeSelf()) << "no verdict before the lesson";
    // The prompts are switched on by hand, since otherwise the checks that they are off could pass
    // without the skip doing anything.
    for (GameObject* prompt : {skip, symptom, hint}) {
        prompt->SetActive(true);
    }
    StepFrames(1);
    // Raises the click event directly, with no pointer involved, so what follows comes from the
    // calls bound to the button.
    skip->GetComponent<Button>()->onClick.Invoke();
    StepFrames(1);
    EXPECT_TRUE(zones->activeSelf());
    EXPECT_FALSE(skip->activeSelf());
    EXPECT_FALSE(symptom->activeSelf());
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(Tutorial::Instance->ShowRays) << "the scan lesson does not start";
}

} // namespace
