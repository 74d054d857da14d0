// A scenario script plays the same in a window as headless: the seed a run draws its random
// numbers from, a window that passes on nothing the player does while a script plays, and a
// short stretch of a level played both ways.
#include "CheckpointProcess.h"
#include "app/GameSession.h"
#include "app/GameWindow.h"
#include "app/Window.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Application.h"
#include "platform/input/Input.h"

#include <SDL2/SDL.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks that a scripted run depends on neither the clock nor the player, and ends the same in a
// window as headless. The choice of seed is tested as a plain function over a table. What a window
// passes on is tested by pushing SDL events at a real one, with and without a script. The last
// test runs the whole program twice on one script, has each run dump its scene to a file, and
// compares the transforms by object path. Tests that open a window are skipped where there is no
// display.
TEST(RunSeed, OnlyAPlayersOwnRunTakesTheClock) {
    // The time is passed in, so the test can fix it. It differs from both 0 and 7, so each result
    // shows which source the seed came from.
    constexpr std::uint32_t kClock = 1767225600u;
    struct Case {
        const char* what;
        std::optional<std::uint32_t> seed;
        bool headless;
        const char* script;
        std::uint32_t expected;
    };
    // A given seed wins, even over a script. Without one, a headless run or a script takes 0, and
    // only what is left, a player in the window, takes the clock.
    const Case cases[] = {
        {"a player in the window", std::nullopt, false, "", kClock},
        {"headless", std::nullopt, true, "", 0u},
        {"a script in the window", std::nullopt, false, "play.scn", 0u},
        {"a script headless", std::nullopt, true, "play.scn", 0u},
        {"--seed in the window", 7u, false, "", 7u},
        {"--seed with a script in the window", 7u, false, "play.scn", 7u},
        {"--seed headless", 7u, true, "", 7u},
    };
    for (const Case& c : cases) {
        CommandLine options;
        options.seed = c.seed;
        options.script = c.script;
        EXPECT_EQ(RunSeed(options, c.headless, kClock), c.expected) << c.what;
    }
}

// Every object's world position and rotation, by its path from the scene root.
void CollectTransforms(const nlohmann::json& objects, const std::string& prefix,
                       std::map<std::string, nlohmann::json>& out) {
    for (const nlohmann::json& object : objects) {
        // The first call passes an empty prefix, so paths start with a slash: Zombie1 under
        // Zombies becomes "/Zombies/Zombie1". Siblings of the same name share a path, and the
        // later one replaces the earlier in the map.
        const std::string path = prefix + "/" + object.at("name").get<std::string>();
        for (const nlohmann::json& component : object.at("components")) {
            if (component.at("type") == "Transform") {
                const nlohmann::json& fields = component.at("fields");
                out[path] = {fields.at("position"), fields.at("rotation")};
            }
        }
        // Outside the component loop, so children are visited whatever components their parent
        // has.
        CollectTransforms(object.at("children"), path, out);
    }
}

// A dump that is absent or not valid JSON makes the parse throw, which fails the calling test
// instead of giving an empty map.
std::map<std::string, nlohmann::json> TransformsIn(const std::string& dumpPath) {
    std::ifstream in(dumpPath);
    const nlohmann::json dump = nlohmann::json::parse(in);
    std::map<std::string, nlohmann::json> out;
    CollectTransforms(dump.at("scene").at("objects"), "", out);
    return out;
}

// What reaches the game of a key the player presses and of the window losing focus (another
// window taken to the front: a level pauses then), with a script playing in the window or not.
struct Heard {
    bool keyHeld = false;
    bool focusLost = false;
};

// The order matters: the script mode and the listener are in place before the events are pumped,
// and the key is read only after a frame has run.
Heard PlayerPressesWAndLooksAway(bool scriptPlays) {
    PlatformRuntime runtime;
    std::string error;
    std::unique_ptr<GameWindow> window =
        GameWindow::Open(Window::Kind::Desktop, false, runtime, error);
    EXPECT_NE(window, nullptr) << error;
    // A fatal assertion needs a function returning void, so the failure is recorded above and the
    // function leaves by hand. The empty result would satisfy the scripted test, but the recorded
    // failure still fails it.
    if (window == nullptr) {
        return {};
    }
    if (scriptPlays) {
        window->PlayScriptOnly();
    }
    Heard heard;
    // Or-ing latches the loss: once focus has gone, a later gain does not clear it.
    Application::AddFocusListener([&heard](bool focused) { heard.focusLost |= !focused; });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    key.key.keysym.sym = SDLK_w;
    // This only queues a copy of the event. The window sees it when PumpEvents runs.
    SDL_PushEvent(&key);
    SDL_Event away{};
    away.type = SDL_WINDOWEVENT;
    away.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&away);
    window->PumpEvents();
    runtime.Step(1.0 / 60.0); // the frame samples what the window passed on
    heard.keyHeld = runtime.Get<InputState>().GetKey(KeyCode::W);
    return heard;
}

// Also the control for the next test: it shows that these same events do arrive when no script
// plays, so their absence there is the window's doing.
TEST(ScriptedWindow, APlayersWindowPassesOnKeysAndALostFocus) {
    if (!Window::DisplayAvailable()) {
        GTEST_SKIP() << "no display (DISPLAY or WAYLAND_DISPLAY) to open the window on";
    }
    const Heard heard = PlayerPressesWAndLooksAway(false);
    EXPECT_TRUE(heard.keyHeld);
    EXPECT_TRUE(heard.focusLost);
}

TEST(ScriptedWindow, WhileAScriptPlaysTheWindowPassesOnNothingThePlayerDoes) {
    if (!Window::DisplayAvailable()) {
        GTEST_SKIP() << "no display (DISPLAY or WAYLAND_DISPLAY) to open the window on";
    }
    const Heard heard = PlayerPressesWAndLooksAway(true);
    EXPECT_FALSE(heard.keyHeld);
    EXPECT_FALSE(heard.focusLost);
}

TEST(ScriptedWindow, PlaysALevelAsItDoesHeadless) {
    if (!Window::DisplayAvailable()) {
        GTEST_SKIP() << "no display (DISPLAY or WAYLAND_DISPLAY) to open the window on";
    }
    // Ends in a space so that each run can append its own dump path. Everything else on the two
    // command lines is the same.
    const std::string run =
        std::string("--scene Level7 --script ") + CHECKPOINT_TEST_DATA "/level7_wave.scn --dump ";
    const std::string headlessDump = ::testing::TempDir() + "level7_wave_headless.json";
    const std::string windowDump = ::testing::TempDir() + "level7_wave_window.json";
    const CheckpointRun headless = RunCheckpoint(run + headlessDump);
    // Fatal, because a run that failed may have left no dump to compare.
    ASSERT_EQ(headless.status, 0) << headless.output;
    const CheckpointRun window = RunCheckpointInWindow(run + windowDump);
    ASSERT_EQ(window.status, 0) << window.output;

    const auto expected = TransformsIn(headlessDump);
    const auto found = TransformsIn(windowDump);
    // Two levels in which nothing has happened yet would also match. Requiring a spawned zombie
    // makes sure the script got far enough for the comparison to mean something.
    ASSERT_TRUE(expected.count("/Zombies/Zombie1") != 0) << "the wave has not spawned";
    std::vector<std::string> differing;
    for (const auto& [path, transform] : expected) {
        const auto it = found.find(path);
        // The comparison is exact, with no tolerance: a position or rotation that differs in any
        // dumped digit counts as a difference.
        if (it == found.end() || it->second != transform) {
            differing.push_back(path + ": headless " + transform.dump() + ", in the window " +
                                (it == found.end() ? "missing" : it->second.dump()));
        }
    }
    // The differences are gathered first, so a failure can tell how many objects are off while
    // printing only one of them.
    EXPECT_TRUE(differing.empty()) << differing.size() << " objects stand elsewhere, the first "
                                   << (differing.empty() ? "" : differing.front());
}

} // namespace
