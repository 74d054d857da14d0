// The two HUD gadgets on scenes built in code: the glow that pulses on an element until it is
// tapped, and the timed overlay that hides, blinks and runs a clock.
#include "RuntimeFixture.h"
#include "game/hud/ImageColorToggle.h"
#include "game/zombies/ObjectController.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test builds its own objects in the scene made here, so the gadgets run without a level's
// content around them.
class Gadgets : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        NewScene("Level4");
    }
};

TEST_F(Gadgets, TheGlowPulsesFromEachShowingUntilATap) {
    GameObject* button = scene->CreateGameObject("NextEntry");
    auto* image = button->AddComponent<Image>();
    auto* glow = button->AddComponent<ButtonGlowHighlighter>();
    // The glow finds its image while it is being added, so the Image has to be on the object
    // first.
    ASSERT_EQ(glow->img.get(), image);
    const glm::vec4 white{1, 1, 1, 1};
    const glm::vec4 yellow{1, 1, 0.5f, 1};

    StepFrames(1);
    EXPECT_TRUE(glow->isGlowing);
    // White and the highlight differ only in blue, 1 against 0.5, so blue alone tracks the pulse
    // and its middle is 0.75.
    EXPECT_NEAR(image->color.b, 0.75f, 1e-6) << "the pulse starts at the middle";
    // A quarter period (pi / 2 / 1.5 s) reaches the highlight; three quarters the resting colour.
    StepSeconds(1.0472 - kFrameSeconds);
    // A frame of 1/60 s moves the phase by 0.025 rad, which this close to a peak shifts blue by
    // less than 0.0001, so 2e-3 absorbs the rounding to whole frames.
    EXPECT_NEAR(image->color.b, yellow.b, 2e-3);
    StepSeconds(2.0944);
    EXPECT_NEAR(image->color.b, white.b, 2e-3);

    glow->OnPointerClick(PointerEventData{});
    EXPECT_FALSE(glow->isGlowing);
    // The pulse was already within 2e-3 of white, so only exact equality shows that the tap wrote
    // the resting colour.
    EXPECT_EQ(image->color, white);
    StepSeconds(1.0);
    EXPECT_EQ(image->color, white) << "the pulse is over";

    button->SetActive(false);
    button->SetActive(true);
    StepSeconds(1.0);
    EXPECT_TRUE(glow->isGlowing) << "each showing starts it again";
    // With the phase starting over at the showing, one second is about 1.5 rad, close to the
    // highlight and far from white.
    EXPECT_NE(image->color, white);
}

TEST_F(Gadgets, ATapBeforeTheFirstPulseFrameStillRestoresTheRestingColour) {
    GameObject* button = scene->CreateGameObject("ZoneSelect");
    auto* image = button->AddComponent<Image>();
    // Grey is neither end of the pulse, so the white seen before any frame has run must come from
    // the tap itself.
    image->color = {0.2f, 0.2f, 0.2f, 1};
    auto* glow = button->AddComponent<ButtonGlowHighlighter>();
    glow->OnPointerClick(PointerEventData{});
    EXPECT_EQ(image->color, glm::vec4(1, 1, 1, 1));
    StepSeconds(0.5);
    EXPECT_EQ(image->color, glm::vec4(1, 1, 1, 1));
}

TEST_F(Gadgets, AGlowWithoutAnImageSaysSoAndDoesNothing) {
    GameObject* bare = scene->CreateGameObject("Bare");
    auto* glow = bare->AddComponent<ButtonGlowHighlighter>();
    EXPECT_TRUE(Debug::CaptureContains("no Image component on 'Bare'"));
    StepSeconds(0.2);
    glow->OnPointerClick(PointerEventData{});
    EXPECT_FALSE(glow->isGlowing);
}

TEST_F(Gadgets, TheOverlayHidesBlinksRunsItsClockAndEndsByItself) {
    GameObject* balance = scene->CreateGameObject("Balance");
    GameObject* nextEntry = scene->CreateGameObject("NextEntry");
    nextEntry->SetActive(false); // already hidden when the overlay comes
    GameObject* live = scene->CreateGameObject("LiveDot");
    GameObject* overlay = scene->CreateGameObject("OutbreakOverlay");
    // The overlay acts at the moment it is activated, so it stays inactive until its fields are
    // filled.
    overlay->SetActive(false);
    auto* clock = scene->CreateGameObject("Clock")->AddComponent<Text>();
    auto* controller = overlay->AddComponent<ObjectController>();
    // The null in the middle checks that an empty slot is passed over and the target after it is
    // still handled.
    controller->targetObjects = {balance, nullptr, nextEntry};
    controller->blinkingObject = live;
    controller->dateTimeText = clock;

    overlay->SetActive(true);
    EXPECT_FALSE(balance->activeSelf());
    EXPECT_FALSE(nextEntry->activeSelf());
    EXPECT_FALSE(live->activeSelf()) << "the first flip is at once";
    EXPECT_FALSE(clock->text.empty()) << "the clock is written at once";

    // Records the dot's state only when it changes: off from the start, on at 0.5 s, off at 1.0 s,
    // on at 1.5 s, which makes four entries.
    std::vector<bool> blink;
    clock->text.clear();
    for (int frame = 0; frame < 100; ++frame) { // 1.67 s
        StepFrames(1);
        if (blink.empty() || blink.back() != live->activeSelf()) {
            blink.push_back(live->activeSelf());
        }
        // Frame 55 is the 56th step, about 0.93 s in, just short of the clock's next write.
        if (frame == 55) {
            EXPECT_TRUE(clock->text.empty()) << "not rewritten before a second has passed";
        }
    }
    EXPECT_EQ(blink.size(), 4u) << "flips at 0.5, 1.0 and 1.5 s";
    EXPECT_FALSE(clock->text.empty()) << "rewritten each second";
    EXPECT_TRUE(overlay->activeSelf());

    // Brings the total to about 2.07 s, just past the overlay's end.
    StepSeconds(0.4);
    EXPECT_FALSE(overlay->activeSelf()) << "gone 2 s after it showed";
    EXPECT_TRUE(balance->activeSelf());
    EXPECT_TRUE(nextEntry->activeSelf()) << "every target comes back, hidden before or not";
    // A blink still running would flip three times in the next 1.5 s, an odd number, and so end in
    // the other state.
    const bool liveAtEnd = live->activeSelf();
    clock->text.clear();
    StepSeconds(1.5);
    EXPECT_EQ(live->activeSelf(), liveAtEnd) << "the blink stopped with the overlay";
    EXPECT_TRUE(clock->text.empty()) << "the clock stopped with the overlay";
}

TEST(OverlayClock, WritesMonthDayYearWeekdayAndA24HourTime) {
    const char* savedZone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = savedZone != nullptr ? savedZone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-24 17:05:09 UTC, a Thursday; 2027-01-03 07:08:04, a Sunday.
    const std::string evening = ObjectController::FormatDateTime(1798131909);
    const std::string morning = ObjectController::FormatDateTime(1798960084);
    if (savedZone != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // Three words: the date, the weekday in the device's language, the time.
    auto words = [](const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> out;
        for (std::string word; in >> word;) {
            out.push_back(word);
        }
        return out;
    };
    const std::vector<std::string> first = words(evening);
    const std::vector<std::string> second = words(morning);
    ASSERT_EQ(first.size(), 3u) << evening;
    ASSERT_EQ(second.size(), 3u) << morning;
    EXPECT_EQ(first[0], "12-24-2026");
    EXPECT_EQ(first[2], "17:05:09");
    EXPECT_EQ(second[0], "01-03-2027");
    EXPECT_EQ(second[2], "07:08:04");
    EXPECT_NE(first[1], second[1]) << "the weekday differs";
    // Splitting on whitespace hides doubled spaces, so the length is checked too: 10 for the date,
    // 8 for the time and 2 spaces make 20, plus the weekday.
    EXPECT_EQ(evening.size(), 20 + first[1].size()) << "single spaces, nothing else";
}

} // namespace
