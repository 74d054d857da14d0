// Application services: browser addresses, the device clock, random numbers, number display.
#include "platform/core/Application.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Runtime.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(OpenUrl, OnlyPlainWebAddressesReachTheBrowser) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.org/games?id=1&x=2", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/\nrm -rf", false},
        {"HTTPS://EXAMPLE.COM", false}, // the scheme as we write it, nothing else
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Application::IsWebAddress(c.url), c.accepted) << c.url;
    }
    // OpenURL is called only with an address it must refuse, so running the tests opens no
    // browser.
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
}

TEST(DeviceClockTest, FormatsTheLocalTime) {
    // Formatting uses the process's time zone. Setting it to UTC gives the same text on every
    // machine, and tzset makes the C library read the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    DeviceClock::SetFixedTime(1766448000); // Tuesday 23 December 2025, 00:00:00 UTC
    EXPECT_EQ(DeviceClock::FormatLocal(DeviceClock::Now(), "%m-%d-%Y %a %H:%M:%S"),
              "12-23-2025 Tue 00:00:00");
    // An empty value ends the fixed time, and the real clock must then read later than the moment
    // fixed above.
    DeviceClock::SetFixedTime(std::nullopt);
    EXPECT_GT(DeviceClock::Now(), 1766448000);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Runtime runtime; // the generator is its run's
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(Random::Range(0, 3));
    }
    // The same seed must bring back the same twenty numbers.
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
        const int v = Random::Range(0, 3);
        EXPECT_EQ(v, first[static_cast<std::size_t>(i)]);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})); // the upper bound is never drawn
    // An empty integer range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        // Unlike the integer form, the float form may return its upper bound.
        const float f = Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(NumberFormatTest, FloatsShowTheirShortestForm) {
    struct Case {
        float value;
        const char* text;
    };
    // 98.6f is really about 98.5999985, yet it must show as the shortest text that still means the
    // same float. Negative zero loses its sign, and large or small values here get no exponent.
    const Case cases[] = {{98.6f, "98.6"},  {2.0f, "2"},         {0.1f, "0.1"},
                          {-0.0f, "0"},     {0.0001f, "0.0001"}, {1500000.0f, "1500000"},
                          {-3.25f, "-3.25"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(c.value), c.text);
    }
    EXPECT_EQ(FormatInt(-50), "-50");
}

} // namespace
