#include "platform/core/FloatText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

template <class T> T ReadBack(const char* text);
template <> float ReadBack<float>(const char* text) {
    return std::strtof(text, nullptr);
}
template <> double ReadBack<double>(const char* text) {
    return std::strtod(text, nullptr);
}

// The shortest scientific form that reads back as `value` ("d.ddde±x"), split into its digits
// (no point) and the exponent of the first one.
template <class T> void ShortestDigits(T value, std::string& digits, int& exponent) {
    char buffer[64];
    for (int precision = 0; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
        if (ReadBack<T>(buffer) == value) {
            break;
        }
    }
    digits.clear();
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits.push_back(*p);
        }
    }
    exponent = std::atoi(p + 1);
}

template <class T> std::string Fixed(T value) {
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    std::string out = std::signbit(value) ? "-" : "";
    if (digits == "0") {
        return out + "0";
    }
    const int whole = exponent + 1; // digits before the point
    if (whole <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-whole), '0') + digits;
    } else if (static_cast<std::size_t>(whole) >= digits.size()) {
        // A whole number: every form that reads back is as long as the others, and the exact
        // value is the one nearest to it.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(static_cast<double>(value)));
        out += buffer;
    } else {
        out += digits.substr(0, static_cast<std::size_t>(whole)) + "." +
               digits.substr(static_cast<std::size_t>(whole));
    }
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// How much of `text` is a number by from_chars' grammar; 0 when none.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    std::size_t mantissa = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++mantissa;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++mantissa;
        }
    }
    if (mantissa == 0) {
        return 0;
    }
    // An exponent counts only when digits follow it: "1e" is the number 1 and a stray 'e'.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

} // namespace

std::string FloatText::ShortestFixed(float value) {
    return Fixed(value);
}

std::string FloatText::ShortestFixed(double value) {
    return Fixed(value);
}

FloatText::Parse FloatText::ReadDouble(std::string_view text, double& value, std::size_t& end) {
    end = NumberLength(text);
    if (end == 0) {
        return Parse::Invalid;
    }
    // strtod reads the same grammar here, since the text was cut to it; its decimal point is
    // the "C" locale's, which the game never changes.
    const std::string number(text.substr(0, end));
    errno = 0;
    const double parsed = std::strtod(number.c_str(), nullptr);
    // strtod also flags results that are merely denormal; from_chars only those beyond range.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0)) {
        return Parse::OutOfRange;
    }
    value = parsed;
    return Parse::Ok;
}
