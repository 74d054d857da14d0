#include "platform/core/NumberFormat.h"

#include "platform/core/FloatText.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>

// The browser build's C++ library has <charconv> for integers only.
#if defined(__EMSCRIPTEN__)
#define CHECKPOINT_FLOAT_CHARCONV 0
#else
#define CHECKPOINT_FLOAT_CHARCONV 1
#endif

namespace {
template <class T> std::string Shortest(T value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
#if CHECKPOINT_FLOAT_CHARCONV
    char buffer[64];
    // Fixed notation keeps "0.0001" and "1500000" readable instead of exponents.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        auto [end2, ec2] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec2 == std::errc() ? std::string(buffer, end2) : std::string("?");
    }
    std::string text(buffer, end);
#else
    std::string text = FloatText::ShortestFixed(value);
#endif
    return text == "-0" ? "0" : text;
}
} // namespace

std::string FormatFloat(float value) {
    return Shortest(value);
}
std::string FormatDouble(double value) {
    return Shortest(value);
}
std::string FormatInt(std::int64_t value) {
    return std::to_string(value);
}

NumberParse ParseNumber(std::string_view text, double& value, bool& isInteger) {
    const bool hasSign = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::string_view body = text.substr(hasSign ? 1 : 0);
    // from_chars also reads "inf", "nan" and "0x..." prefixes; the mantissa's first character
    // rules them out, and the full-length check below rules out trailing junk ("1e", "2x").
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) {
        return NumberParse::NotANumber;
    }
    // from_chars takes a '-' but refuses a '+'.
    const std::string_view digits = text[0] == '+' ? body : text;
    double parsed = 0.0;
#if CHECKPOINT_FLOAT_CHARCONV
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    const bool outOfRange = ec == std::errc::result_out_of_range;
    const bool read = ec == std::errc() || outOfRange;
    const std::size_t length = static_cast<std::size_t>(end - digits.data());
#else
    std::size_t length = 0;
    const FloatText::Parse result = FloatText::ReadDouble(digits, parsed, length);
    const bool outOfRange = result == FloatText::Parse::OutOfRange;
    const bool read = result != FloatText::Parse::Invalid;
#endif
    // Out of range, from_chars still tells where the number ends.
    if (!read || length != digits.size()) {
        return NumberParse::NotANumber;
    }
    isInteger = body.find_first_of(".eE") == std::string_view::npos;
    if (outOfRange) {
        return NumberParse::OutOfRange;
    }
    value = parsed;
    return NumberParse::Ok;
}

bool FitsFloat(double value) {
    // Halfway between the largest float and the next power of two; the largest float's last
    // bit is odd, so a tie rounds up to infinity.
    constexpr double kFirstOverflow = 0x1.ffffffp+127;
    return std::abs(value) < kFirstOverflow;
}

float NarrowToFloat(double value) {
    // Clamped first: converting a double beyond the float range is not defined everywhere.
    return static_cast<float>(
        std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
