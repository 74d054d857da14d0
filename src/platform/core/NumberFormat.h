// Numbers as the player sees them: plain decimal, no grouping, floats in their shortest form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The shortest text that reads back as the same float: 98.6f gives "98.6", 2.0f gives "2".
std::string FormatFloat(float value);
std::string FormatDouble(double value);
std::string FormatInt(std::int64_t value);

enum class NumberParse { Ok, NotANumber, OutOfRange };
// A number as scripts write it: [+-]digits[.digits][e[+-]digits], with digits on at least one
// side of the point; no "inf", "nan" or hex forms. `isInteger` when it has no point or exponent,
// set for OutOfRange too, so that a huge integer can be told from a huge fraction.
NumberParse ParseNumber(std::string_view text, double& value, bool& isInteger);

// True when `value` rounds to a finite float. 3.4028235e38, the largest float as it is
// usually printed, lies a little above the largest float but still rounds to it.
bool FitsFloat(double value);
// The float nearest to a value that FitsFloat.
float NarrowToFloat(double value);
