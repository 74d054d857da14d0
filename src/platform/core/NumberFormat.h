// Numbers as the player sees them: plain decimal, no grouping, floats in their shortest form.
#pragma once

#include <cstdint>
#include <string>

// The shortest text that reads back as the same float: 98.6f gives "98.6", 2.0f gives "2".
std::string FormatFloat(float value);
std::string FormatDouble(double value);
std::string FormatInt(std::int64_t value);
