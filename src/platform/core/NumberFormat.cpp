#include "platform/core/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {
template <class T> std::string Shortest(T value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    // Fixed notation keeps "0.0001" and "1500000" readable instead of exponents.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        auto [end2, ec2] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec2 == std::errc() ? std::string(buffer, end2) : std::string("?");
    }
    std::string text(buffer, end);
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
