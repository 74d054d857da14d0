// The measurements of one person's body, from the few words a character description gives.
#pragma once

#include <string>

struct BodyProportions {
    float height = 1.75f;
    // Lengths scale with height; widths also with the frame and the figure.
    float scale = 1.0f;
    float shoulders = 1.0f; // shoulder width factor
    float hips = 1.0f;      // hip width factor
    float waist = 1.0f;     // waist width factor
    float girth = 1.0f;     // depth of the torso and thickness of the limbs
    float limbs = 1.0f;     // limb thickness on top of the girth
    float belly = 0.0f;     // metres added to the front of the waist
    float bust = 0.0f;      // metres added to the front of the chest
    float head = 1.0f;      // head size factor

    // figure: "female" or "male"; frame: "slim", "average", "broad" or "heavy". False with a
    // message for anything else or a height outside 1.4 .. 2.1 m.
    static bool From(const std::string& figure, const std::string& frame, float height,
                     BodyProportions& out, std::string& error);
};
