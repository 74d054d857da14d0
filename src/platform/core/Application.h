// Application services: the system browser, quitting, the device clock and random numbers.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One run's side of the application: whether it may start a browser, whether its window has the
// focus, and who listens for that, and its random numbers. The runtime keeps one; Application's
// and Random's calls reach the current run's, so a run never hears of another run's window and
// draws the same numbers whichever runs came before it in the process.
class ApplicationState {
public:
    bool browserAllowed = true;
    std::mt19937 random{0};

    int AddFocusListener(std::function<void(bool hasFocus)> listener);
    void RemoveFocusListener(int id);
    void NotifyFocusChanged(bool hasFocus);
    bool focused() const { return focused_; }

private:
    int nextId_ = 1;
    bool focused_ = true;
    std::vector<std::pair<int, std::function<void(bool)>>> listeners_;
};

// The calls below that concern a run reach the current runtime's ApplicationState.
class Application {
public:
    // Opens an http or https address in the system browser; anything else is refused with a
    // warning. Returns whether a browser was started.
    static bool OpenURL(std::string_view url);
    // Ends the game after the running frame.
    static void Quit();
    // True for addresses OpenURL accepts: http:// or https:// and no control characters.
    static bool IsWebAddress(std::string_view url);
    // Headless runs never start a browser: OpenURL then only logs the address it would open.
    static void SetBrowserAllowed(bool allowed);

    // Focus: the window reports losing it (another window in front, the app sent to the
    // background) and getting it back; a level pauses on the loss. Returns an id for removal.
    static int AddFocusListener(std::function<void(bool hasFocus)> listener);
    static void RemoveFocusListener(int id);
    // The window calls this; listeners hear only real changes.
    static void NotifyFocusChanged(bool hasFocus);
    static bool isFocused();
};

class DeviceClock {
public:
    // Seconds since the epoch: the device's clock, or the time a test fixed.
    static std::time_t Now();
    // strftime patterns in the device's language ("%m-%d-%Y %a %H:%M:%S").
    static std::string FormatLocal(std::time_t when, const char* pattern);
    static void SetFixedTime(std::optional<std::time_t> fixed);
};

// Uniform random numbers from the current run's seedable generator (seed 0 until the run picks
// one), so that a seeded run repeats exactly.
class Random {
public:
    static void InitState(std::uint32_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float value();
};
