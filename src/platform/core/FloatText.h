// Floating-point numbers to and from text the way <charconv> does it, for C++ libraries that
// lack its floating-point overloads (the browser build's). Built everywhere, so that the desktop
// tests check it against <charconv> itself.
#pragma once

#include <string>
#include <string_view>

namespace FloatText {
// The fewest digits that read back as exactly `value`, in fixed notation: what
// std::to_chars(value, std::chars_format::fixed) writes. Finite values only.
std::string ShortestFixed(float value);
std::string ShortestFixed(double value);

enum class Parse { Ok, OutOfRange, Invalid };
// Reads the number that starts `text` (digits, an optional '-', a point, an exponent; no '+',
// no spaces, no hex, no inf or nan), as std::from_chars(..., double&) does: `end` is where it
// stops, and `value` is set only when Ok.
Parse ReadDouble(std::string_view text, double& value, std::size_t& end);
} // namespace FloatText
