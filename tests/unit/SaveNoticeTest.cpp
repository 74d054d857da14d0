/*
 * Steps a runtime frame by frame and checks what the save notice shows. The fixture points the
 * preference service at a store whose problem list the tests edit, installs the notice service,
 * then starts a scene that has a canvas of its own. A test then changes the list, runs some frames
 * and reads the result as one string, which tells a notice not yet built from a hidden one and
 * from one showing its text.
 */
#include "game/level/SaveNotice.h"
#include "game/level/SaveNoticeService.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceService.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60;
// Frames in the notice's time on screen, and a few over.
const int kShownFrames = static_cast<int>(SaveNoticeService::kShowSeconds / kFrame);

// A store that meets the problems a test gives it; it holds nothing.
class TroubledStore final : public PreferenceStore {
public:
    // Handed out by reference, so a change made between frames is seen at the next call without
    // setting the store again.
    std::vector<SaveProblem> problems;
    bool HasKey(const std::string&) const override { return false; }
    std::int32_t GetInt(const std::string&, std::int32_t fallback) const override {
        return fallback;
    }
    float GetFloat(const std::string&, float fallback) const override { return fallback; }
    void SetInt(const std::string&, std::int32_t) override {}
    void SetFloat(const std::string&, float) override {}
    void Save() override {}
    std::vector<Entry> Entries() const override { return {}; }
    bool IsPersistent() const override { return true; }
    const std::vector<SaveProblem>& Problems() const override { return problems; }
};

// The canvas is raised to order 10, so the draw order test makes the notice sort above more than a
// plain canvas.
std::unique_ptr<Scene> SceneWithACanvas(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    scene->CreateGameObject("Canvas")->AddComponent<Canvas>()->sortingOrder = 10;
    return scene;
}

class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_.Get<PreferenceService>().Use(&store_);
        runtime_.Install(std::make_unique<SaveNoticeService>());
        runtime_.StartScene(SceneWithACanvas("Menu"));
    }
    // The service was given a plain pointer, and store_ is destroyed before runtime_ because it is
    // declared after it. Letting go here keeps the runtime from ending with a pointer to a dead
    // store.
    void TearDown() override { runtime_.Get<PreferenceService>().Use(nullptr); }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            runtime_.Step(kFrame);
        }
    }
    GameObject* Notice() const { return runtime_.activeScene()->FindByPath("SaveNotice"); }
    // The notice's text while it shows, else "(hidden)" or "(none)".
    std::string Shown() const {
        const GameObject* notice = Notice();
        if (notice == nullptr) {
            return "(none)";
        }
        if (!notice->activeSelf()) {
            return "(hidden)";
        }
        return notice->GetComponent<SaveNotice>()->label->text;
    }

    PlatformRuntime runtime_;
    TroubledStore store_;
};

TEST_F(SaveNoticeTest, NothingIsBuiltWhileThereIsNothingToTell) {
    Run(kShownFrames * 2);
    EXPECT_EQ(Shown(), "(none)");
}

// Each cause once, for its time on screen, in real time: a paused game takes it down too.
TEST_F(SaveNoticeTest, EachCauseIsToldOnceForAFewSeconds) {
    const std::string full = SaveNoticeService::TextFor(SaveProblem::DiskFull);
    const std::string failing = SaveNoticeService::TextFor(SaveProblem::WriteFailing);
    Run(3);
    Time::setTimeScale(0.0f);
    store_.problems = {SaveProblem::DiskFull};
    Run(1);
    EXPECT_EQ(Shown(), full);
    // One frame has already run, so this brings the count to kShownFrames - 1; the two after it go
    // one frame past the time.
    Run(kShownFrames - 2);
    EXPECT_EQ(Shown(), full) << "still up just before its time is over";
    Run(2);
    EXPECT_EQ(Shown(), "(hidden)");
    Run(kShownFrames * 2);
    EXPECT_EQ(Shown(), "(hidden)") << "the same cause is not told again";

    // DiskFull stays in the list, so the next text also shows that a cause already told is left
    // out.
    store_.problems.push_back(SaveProblem::WriteFailing);
    Run(1);
    EXPECT_EQ(Shown(), failing) << "a new cause alone";
    Time::setTimeScale(1.0f);
}

TEST_F(SaveNoticeTest, CausesMetTogetherShowTogetherAboveEveryOtherCanvas) {
    store_.problems = {SaveProblem::Reset, SaveProblem::NotKept};
    Run(1);
    EXPECT_EQ(Shown(), SaveNoticeService::TextFor(SaveProblem::Reset) + "\n" +
                           SaveNoticeService::TextFor(SaveProblem::NotKept));
    const std::vector<Canvas*>& order = Canvas::InDrawOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back()->gameObject(), Notice()) << "drawn last, over the scene's own UI";
}

// A scene change while the notice shows: the next scene shows it for the time that is left.
TEST_F(SaveNoticeTest, ANoticeCarriesOverASceneChangeForTheTimeLeft) {
    store_.problems = {SaveProblem::NotKept};
    Run(kShownFrames / 2);
    runtime_.StartScene(SceneWithACanvas("Level1"));
    Run(1);
    EXPECT_EQ(Shown(), SaveNoticeService::TextFor(SaveProblem::NotKept));
    // The frames before and after the change add up to at least kShownFrames. Had the time started
    // afresh, about half of it would still be left here.
    Run(kShownFrames / 2);
    EXPECT_EQ(Shown(), "(hidden)");
}

} // namespace
