// Play on the real main menu: which level the loading bar opens for what the preferences hold,
// and the first run it records.
#include "FlushCountingStore.h"
#include "RuntimeFixture.h"
#include "game/menu/MainMenuManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// What is stored before Play (-1: nothing) and the level the bar opens.
struct PlayCase {
    const char* name;
    int firstTime;
    int progressSaved;
    const char* opens;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuPlay : public RuntimeFixture, public ::testing::WithParamInterface<PlayCase> {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        // The store is put in place before a test writes preferences or opens the menu, so both
        // work on the same values.
        PlayerPrefs::Use(&store);
    }
    // The store is a member of the fixture, so it is detached before it is destroyed.
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    FlushCountingStore store;
};

TEST_P(MenuPlay, PlayOpensTheLevelThePreferencesLeadTo) {
    const PlayCase c = GetParam();
    // A negative value leaves the key absent, which differs from storing a number.
    if (c.firstTime >= 0) {
        PlayerPrefs::SetInt("FirstTime", c.firstTime);
    }
    if (c.progressSaved >= 0) {
        PlayerPrefs::SetInt("ProgressSaved", c.progressSaved);
    }
    ASSERT_NE(OpenScene("MainMenu"), nullptr);
    StepFrames(1);
    auto* menu = scene->FindObjectOfType<MainMenuManager>();
    ASSERT_NE(menu, nullptr);
    menu->PlayGame();
    // The checks at 4.9 s and 5.1 s bracket the bar's 5 s.
    StepSeconds(4.9);
    EXPECT_EQ(runtime.activeScene()->name(), "MainMenu") << "the bar takes 5 s";
    StepSeconds(0.2);
    EXPECT_EQ(runtime.activeScene()->name(), c.opens);
    // The default of -1 reveals a missing key. A first run must leave 1 behind, while a value
    // stored earlier must stay as it was.
    EXPECT_EQ(PlayerPrefs::GetInt("FirstTime", -1), c.firstTime >= 0 ? c.firstTime : 1)
        << "the first run is recorded, and only then";
    EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), c.progressSaved) << "Play saves no level";
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, MenuPlay,
    ::testing::Values(PlayCase{"a fresh installation", -1, -1, "Level1"},
                      PlayCase{"a first run with a saved level", -1, 3, "Level1"},
                      PlayCase{"a later run with a saved level", 1, 3, "Level3"},
                      PlayCase{"a later run without a saved level", 1, -1, "Level1"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            // GoogleTest allows only letters, digits and underscores here, so "a fresh
            // installation" becomes a_fresh_installation. The cast matters because isalnum is
            // undefined for negative values.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

} // namespace
