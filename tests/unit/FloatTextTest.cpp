// The browser build's float formatting and reading must say exactly what <charconv> says on
// the desktop: saved scenes, labels and scripts read the same on both.
#include "platform/core/FloatText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Uses the standard library's to_chars and from_chars as the reference and compares FloatText with
// them. Writing is checked on chosen edge values and on random floats, reading on well-formed,
// broken and extreme texts. Nothing expected is written out by hand, so the two sides have to
// agree on the outcome, the characters used and the value.
template <class T> std::string CharconvFixed(T value) {
    // Fixed notation can be long: 5e-324 takes 324 decimals, 326 characters in all, and still
    // fits.
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    EXPECT_EQ(ec, std::errc());
    // to_chars writes no terminating zero, so the end pointer marks the length.
    return std::string(buffer, end);
}

TEST(FloatText, WritesWhatCharconvWritesInFixedNotation) {
    const std::vector<float> floats = {0.0f,     -0.0f,   1.0f,          -1.5f,   0.1f,   0.0001f,
                                       1500000,  1e20f,   3.4028235e38f, 1e-7f,   1e-45f, 0.3f,
                                       2.65e-3f, 242.65f, 16777217.0f,   123.456f};
    for (const float f : floats) {
        EXPECT_EQ(FloatText::ShortestFixed(f), CharconvFixed(f)) << f;
    }
    const std::vector<double> doubles = {
        0.1, 1.0 / 3.0, 1e22, 1e23, 5e-324, 0.016666666666666666, -2.5, 1e300, 123456789.125};
    for (const double d : doubles) {
        EXPECT_EQ(FloatText::ShortestFixed(d), CharconvFixed(d)) << d;
    }
    // And a spread of random bit patterns, every finite one.
    std::mt19937 random(7);
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(f)) {
            ASSERT_EQ(FloatText::ShortestFixed(f), CharconvFixed(f)) << f;
        }
    }
}

TEST(FloatText, ReadsWhatCharconvReads) {
    const std::vector<std::string> texts = {
        "0",      "-0",     "1.5",    ".5",  "5.",  "1e3",  "1E-3",         "2.5e+2",
        "1e",     "1e+",    "1.2.3",  "12x", "-",   ".",    "e5",           "1e400",
        "-1e400", "1e-400", "1e-310", "0e9", "007", "-.25", "3.4028235e38", "0.016666666666666666"};
    for (const std::string& text : texts) {
        // Both sides start from the same odd value, so a result that was never written does not
        // pass for a parsed zero.
        double expected = -99.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        double got = -99.0;
        std::size_t length = 0;
        const FloatText::Parse parse = FloatText::ReadDouble(text, got, length);
        if (ec == std::errc::invalid_argument) {
            EXPECT_EQ(parse, FloatText::Parse::Invalid) << text;
            // Where nothing could be read, neither length nor value is compared.
            continue;
        }
        // Reading stops at the first character that does not fit: "12x" uses 2 characters, "1.2.3"
        // uses 3 and "1e+" just the 1.
        EXPECT_EQ(length, static_cast<std::size_t>(end - text.data())) << text;
        // from_chars leaves its value unchanged when out of range, so there is none to compare.
        if (ec == std::errc::result_out_of_range) {
            EXPECT_EQ(parse, FloatText::Parse::OutOfRange) << text;
        } else {
            EXPECT_EQ(parse, FloatText::Parse::Ok) << text;
            EXPECT_EQ(got, expected) << text;
        }
    }
}

} // namespace
