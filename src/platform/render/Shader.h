// Shader property names as small integers: looked up once, then used on every frame after.
#pragma once

#include <string>
#include <string_view>

class Shader {
public:
    // The same id for the same name for the whole run; ids start at 1.
    static int PropertyToID(std::string_view name);
    // The name behind an id that PropertyToID gave; empty for any other number.
    static const std::string& PropertyName(int id);
};
