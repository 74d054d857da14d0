// Where on the skin each named infection mark sits: the body part, how far along it and on
// which side.
#pragma once

#include "BodySurface.h"

#include <string>

struct MarkPlace {
    int part = Torso;
    float u = 0.5f;
    float theta = 0.0f;
};

class MarkPlaces {
public:
    static bool Known(const std::string& place);
    static MarkPlace Find(const std::string& place, const BodySurface& surface);
};
