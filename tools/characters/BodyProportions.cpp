/*
 * Starts from the defaults, which stand for an average male of 1.75 m, sets the figure's factors
 * and then multiplies the frame's on top.
 */
#include "BodyProportions.h"

bool BodyProportions::From(const std::string& figure, const std::string& frame, float height,
                           BodyProportions& out, std::string& error) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(height >= 1.4f && height <= 2.1f)) {
        error = "height must be between 1.4 and 2.1 metres";
        return false;
    }
    BodyProportions p;
    p.height = height;
    // 1.4 m gives 0.8 and 2.1 m gives 1.2.
    p.scale = height / 1.75f;
    if (figure == "female") {
        p.shoulders = 0.9f;
        p.hips = 1.07f;
        p.waist = 0.88f;
        p.limbs = 0.9f;
        p.bust = 0.022f;
        p.head = 0.96f;
    } else if (figure != "male") {
        error = "figure must be \"female\" or \"male\", not \"" + figure + "\"";
        return false;
    }
    if (frame == "slim") {
        p.girth = 0.9f;
        // Multiplying keeps the figure's share: slim female shoulders are 0.9 * 0.96 = 0.864.
        p.shoulders *= 0.96f;
        p.hips *= 0.96f;
        p.waist *= 0.92f;
    } else if (frame == "broad") {
        p.girth = 1.07f;
        p.shoulders *= 1.1f;
        p.waist *= 1.04f;
        p.belly = 0.008f;
    } else if (frame == "heavy") {
        p.girth = 1.14f;
        p.shoulders *= 1.04f;
        p.hips *= 1.1f;
        p.waist *= 1.22f;
        p.belly = 0.045f;
    } else if (frame != "average") {
        error = "frame must be slim, average, broad or heavy, not \"" + frame + "\"";
        return false;
    }
    // Reached only on success, so a failed call leaves `out` untouched.
    out = p;
    return true;
}
