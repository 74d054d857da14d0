// Application services: the system browser, quitting, the device clock and random numbers.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

class Application {
public:
    // Opens an http or https address in the system browser; anything else is refused with a
    // warning. Returns whether a browser was started.
    static bool OpenURL(std::string_view url);
    // Ends the game after the running frame.
    static void Quit();
    // True for addresses OpenURL accepts: http:// or https:// and no control characters.
    static bool IsWebAddress(std::string_view url);
};

class DeviceClock {
public:
    // Seconds since the epoch: the device's clock, or the time a test fixed.
    static std::time_t Now();
    // strftime patterns in the device's language ("%m-%d-%Y %a %H:%M:%S").
    static std::string FormatLocal(std::time_t when, const char* pattern);
    static void SetFixedTime(std::optional<std::time_t> fixed);
};

// Uniform random numbers from one seedable generator, so that a seeded run repeats exactly.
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
