/*
 * Builds hair, eyebrows and an optional beard as one mesh, partly laid over the head tube and
 * partly hung from it as tubes of their own. The style first sets the cap's thickness, relief and
 * lower edge; messy then wraps that relief, and the cap is added once these are settled. Loose
 * lengths, strands, brows and beard follow, and normals come last. The face lies at theta = pi/2.
 */
#include "HairMesh.h"

#include <array>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;
constexpr std::array<const char*, 9> kStyles = {"short", "buzz",     "curly", "afro", "bob",
                                                "long",  "ponytail", "bun",   "bald"};

// Signed angle from the face, wrapped into -pi to pi so that theta may run past a full turn: 2 pi
// gives -pi/2, the same as theta 0. Callers take the absolute value, which makes both sides of the
// head alike.
float FromFront(float theta) {
    return std::remainder(theta - kPi * 0.5f, 2.0f * kPi);
}

// Where the hair starts on the head (u of the head tube) at an angle from the face: high over
// the forehead, above the ears at the sides, low at the nape.
float Hairline(float theta, float nape) {
    const float side = std::abs(FromFront(theta));
    return SurfaceTube::Interpolate(
        {{0.0f, 0.72f}, {0.7f, 0.69f}, {1.2f, 0.61f}, {1.65f, 0.60f}, {2.3f, nape}, {kPi, nape}},
        side);
}

// A blob of hair off the head: a tube between two points, rounded at both ends.
SurfaceTube Lump(glm::vec3 from, glm::vec3 to, float ra, float rb, float taper) {
    // taper is the share of the radius lost by the far end, before rounding: the ponytail's 0.5
    // turns 0.022 into 0.011. The profile captures by copy because the tube is returned and
    // outlives this call.
    SurfaceTube tube(from, to, glm::vec3(0, 0, 1));
    tube.profile = [=](float u) {
        const float round = SurfaceTube::Rounding(u, 0.3f, 0.3f);
        const float t = 1.0f - taper * u;
        return TubeRing{ra * round * t, rb * round * t, 0.0f, 0.0f};
    };
    tube.weights = [](float, glm::vec3) { return BoneWeights::One(Head); };
    return tube;
}
} // namespace

bool HairMesh::IsStyle(const std::string& style) {
    for (const char* known : kStyles) {
        if (style == known) {
            return true;
        }
    }
    return false;
}

// Does not check the style: a name that no branch matches gets the plain cap with the default nape
// and thickness, the same cap that long, ponytail and bun have under their extra tube. IsStyle is
// the separate test for that.
SkinnedMesh HairMesh::Build(const BodySurface& surface, const std::string& style, bool beard,
                            bool messy) {
    SkinnedMesh mesh;
    const SurfaceTube& head = surface.Part(HeadPart);
    const float s = surface.body().scale;
    const float top = head.end().y;
    const float back = head.start().z - 0.097f * s * surface.body().head;

    TubePatch cap;
    cap.tube = &head;
    cap.rows = 14;
    cap.segments = 40;
    cap.withBump = true;
    float nape = 0.33f;
    float thickness = 0.011f;
    if (style == "buzz") {
        thickness = 0.004f;
    } else if (style == "curly") {
        thickness = 0.018f;
        // Whole multiples of theta repeat after a full turn, so the relief meets itself at the
        // seam. The product stays within 0.005 either way, so curls stand 0.013 to 0.023 off the
        // head.
        cap.extraOffset = [](float u, float theta) {
            return 0.005f * std::sin(11.0f * theta) * std::sin(23.0f * u);
        };
    } else if (style == "afro") {
        thickness = 0.03f;
        cap.extraOffset = [](float u, float theta) {
            return 0.03f * std::clamp((u - 0.45f) / 0.3f, 0.0f, 1.0f) +
                   0.004f * std::sin(13.0f * theta) * std::sin(29.0f * u);
        };
    } else if (style == "bob") {
        thickness = 0.015f;
        nape = 0.2f;
    } else if (style == "short") {
        cap.extraOffset = [](float u, float) {
            return 0.006f * std::clamp((u - 0.7f) / 0.2f, 0.0f, 1.0f);
        };
    }
    cap.offset = thickness;
    if (messy && style != "buzz") {
        // Matted tufts on top of the style's own shape, thickest on the crown.
        const auto own = cap.extraOffset;
        // The style's relief is copied out first because this assignment replaces it, and it may
        // be empty (bob, bun), hence the test before calling it. Tufts peak at 1.5, which adds up
        // to 0.021 on the crown and a fifth of that at u 0.61 and below.
        cap.extraOffset = [own](float u, float theta) {
            const float tufts =
                std::max(0.0f, std::sin(9.0f * theta + 1.3f) * std::sin(19.0f * u + 0.7f)) +
                0.5f * std::max(0.0f, std::sin(5.0f * theta) * std::sin(31.0f * u));
            const float crown = std::clamp((u - 0.55f) / 0.3f, 0.2f, 1.0f);
            return (own ? own(u, theta) : 0.0f) + 0.014f * tufts * crown;
        };
        cap.rows = 22;
        cap.segments = 56;
    }
    if (style == "bob") {
        // Down to the jaw at the sides and back, the face left open.
        cap.u = [](float s01, float theta) {
            const float side = std::abs(FromFront(theta));
            const float line = SurfaceTube::Interpolate(
                {{0.0f, 0.72f}, {0.75f, 0.66f}, {1.15f, 0.25f}, {kPi, 0.2f}}, side);
            return line + (1.0f - line) * s01;
        };
    } else if (style == "bald") {
        // Only a fringe round the back, above the ears to the nape.
        cap.theta0 = kPi * 0.5f + 1.25f;
        // Stops 1.25 short of the face on both sides, leaving 2.5 radians open. The gap also keeps
        // the strip the right way up: inside it the hairline climbs to 0.72, above the 0.66 where
        // the fringe ends.
        cap.theta1 = kPi * 0.5f + 2.0f * kPi - 1.25f;
        cap.rows = 5;
        cap.u = [nape](float s01, float theta) {
            const float line = Hairline(theta, nape);
            return line + (0.66f - line) * s01;
        };
        cap.offset = 0.006f;
    } else {
        cap.u = [nape](float s01, float theta) {
            const float line = Hairline(theta, nape);
            return line + (1.0f - line) * s01;
        };
    }
    mesh.Add(cap);

    const float y = surface.HeadCentreY();
    if (style == "long") {
        // Falling down the back to below the shoulders.
        const float h = surface.body().height;
        SurfaceTube fall(glm::vec3(0, y + 0.03f * s, back * 0.55f),
                         glm::vec3(0, 0.765f * h, back - 0.045f * s), glm::vec3(0, 0, 1));
        const float width = 0.085f * s;
        fall.exponent = 3.0f;
        fall.profile = [=](float u) {
            const float round = SurfaceTube::Rounding(u, 0.1f, 0.12f);
            return TubeRing{width * (1.0f - 0.15f * u) * round, 0.035f * s * round, 0.0f, 0.0f};
        };
        // The whole length follows the head, including the part that hangs past the shoulders.
        fall.weights = [](float, glm::vec3) { return BoneWeights::One(Head); };
        mesh.Add(TubePatch::Band(fall, 0.0f, 1.0f, 12, 16, 0.0f));
    } else if (style == "ponytail") {
        SurfaceTube tail =
            Lump(glm::vec3(0, y + 0.02f * s, back + 0.01f * s),
                 glm::vec3(0, y - 0.11f * s, back - 0.07f * s), 0.022f * s, 0.022f * s, 0.5f);
        mesh.Add(TubePatch::Band(tail, 0.0f, 1.0f, 10, 10, 0.0f));
    } else if (style == "bun") {
        SurfaceTube bun =
            Lump(glm::vec3(0, y + 0.025f * s, back - 0.005f * s),
                 glm::vec3(0, y + 0.095f * s, back - 0.035f * s), 0.042f * s, 0.042f * s, 0.0f);
        mesh.Add(TubePatch::Band(bun, 0.0f, 1.0f, 10, 14, 0.0f));
    }
    (void)top;
    if (messy && style != "bald" && style != "buzz") {
        // Strands hanging down the forehead to the brows.
        for (float side : {-0.38f, -0.06f, 0.27f}) {
            const glm::vec3 root = head.Point(0.8f, kPi * 0.5f + side, 0.012f, true);
            // Tips stop at u 0.645, just above the brows' upper edge at 0.628, and spread 15
            // percent wider than the roots.
            const glm::vec3 tip = head.Point(0.645f, kPi * 0.5f + side * 1.15f, 0.007f, true);
            SurfaceTube strand(root, tip, glm::vec3(0, 0, 1));
            strand.profile = [s](float u) {
                const float round = SurfaceTube::Rounding(u, 0.15f, 0.3f);
                return TubeRing{0.012f * s * round * (1.0f - 0.6f * u), 0.004f * s * round, 0.0f,
                                0.0f};
            };
            strand.weights = [](float, glm::vec3) { return BoneWeights::One(Head); };
            mesh.Add(TubePatch::Band(strand, 0.0f, 1.0f, 6, 8, 0.0f));
        }
    }

    // Eyebrows, just over the brow ridge.
    for (float side : {-1.0f, 1.0f}) {
        TubePatch brow;
        brow.tube = &head;
        brow.rows = 2;
        brow.segments = 5;
        const float inner = kPi * 0.5f - side * 0.12f;
        const float outer = kPi * 0.5f - side * 0.62f;
        // The sign of side decides which end has the smaller angle, so the two are sorted: side 1
        // gives 1.45 and 0.95, and theta0 becomes 0.95.
        brow.theta0 = std::min(inner, outer);
        brow.theta1 = std::max(inner, outer);
        brow.u = [](float s01, float) { return 0.6f + 0.028f * s01; };
        brow.offset = 0.003f;
        brow.withBump = true;
        mesh.Add(brow);
    }
    if (beard) {
        TubePatch chin;
        chin.tube = &head;
        chin.rows = 8;
        chin.segments = 22;
        chin.theta0 = kPi * 0.5f - 1.6f;
        chin.theta1 = kPi * 0.5f + 1.6f;
        chin.u = [](float s01, float theta) {
            const float side = std::abs(FromFront(theta));
            const float upper =
                SurfaceTube::Interpolate({{0.0f, 0.33f}, {0.8f, 0.4f}, {1.6f, 0.5f}}, side);
            // Rises from a fixed lower edge to one that climbs toward the sides; straight ahead,
            // halfway up is 0.06 + 0.27 * 0.5 = 0.195.
            return 0.06f + (upper - 0.06f) * s01;
        };
        chin.offset = 0.007f;
        chin.withBump = true;
        mesh.Add(chin);
    }
    // Needs the complete index list. The pieces share no vertices, so shading is not blended where
    // one meets another.
    mesh.ComputeNormals();
    return mesh;
}
