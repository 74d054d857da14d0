#include "GarmentMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr float kPi = 3.14159265f;

// The layer decides how far out a garment sits, so clothes worn together need different layers
// where they overlap.
struct Kind {
    const char* name;
    int layer;
};
// Layer 0 lies on the skin; each layer above stands a little further out.
constexpr Kind kKinds[] = {{"trousers", 0}, {"shoes", 1},  {"shirt", 1},  {"skirt", 2},
                           {"overalls", 2}, {"hazmat", 2}, {"boots", 3},  {"jacket", 3},
                           {"hoodie", 3},   {"coat", 3},   {"gloves", 4}, {"scarf", 4}};

// Footwear, gloves and scarves stay whole on a torn cut: too small or too tough to tear.
bool Tears(const std::string& kind) {
    return kind != "shoes" && kind != "boots" && kind != "gloves" && kind != "scarf";
}

// A small seeded generator, so every build tears the same garment the same way.
class Dice {
public:
    // The multiplication spreads neighbouring seeds apart, which matters because the pieces of one
    // garment get consecutive seeds. Unsigned overflow is intended here and in Next().
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    float Next() { // 0 .. 1
        state_ = state_ * 1664525u + 1013904223u;
        // Keeps the upper 24 bits: the low bits of such a generator repeat quickly, and 24 bits
        // fit a float exactly, so the result stays below 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
    // Both ends are included: Whole(2, 4) with a draw of 0.5 gives 2 + 1 = 3. The remainder would
    // keep the result within hi even if the product rounded up to the count.
    int Whole(int lo, int hi) {
        return lo + static_cast<int>(Next() * static_cast<float>(hi - lo + 1)) % (hi - lo + 1);
    }

private:
    std::uint32_t state_;
};

// How far (metres) a frayed edge is torn back at an angle round the tube: a slow wave with
// sharp tongues of cloth hanging between the tears. Whole-number frequencies keep a closed
// ring seamless.
struct Fray {
    float depth = 0.0f;
    int wave = 3;
    int tongues = 7;
    float phase = 0.0f;
    float tonguePhase = 0.0f;
    float At(float theta) const {
        const float t = theta * static_cast<float>(tongues) / (2.0f * kPi) + tonguePhase;
        const float saw = std::abs(2.0f * (t - std::floor(t)) - 1.0f); // 0 at a tongue's tip
        // Ranges from 0.05 at a tongue's tip in the wave's trough to 1.0 between tongues on its
        // crest. A depth of 0.06 m therefore tears back between 3 and 60 mm.
        const float shape = 0.3f + 0.25f * std::sin(static_cast<float>(wave) * theta + phase) +
                            0.45f * std::pow(saw, 1.5f);
        return depth * std::clamp(shape, 0.0f, 1.0f);
    }
};

// A hole with a jagged outline, in the tube's u and theta.
struct Hole {
    float u = 0.0f;
    float theta = 0.0f;
    float radius = 0.0f; // metres
    float phase = 0.0f;
};
} // namespace

// Returns an empty string when the cut is fine. Values are checked whether or not the kind uses
// them, so a collar on trousers passes and has no effect.
std::string GarmentMesh::Check(const GarmentCut& cut) {
    bool known = false;
    for (const Kind& kind : kKinds) {
        known = known || cut.kind == kind.name;
    }
    if (!known) {
        return "unknown garment \"" + cut.kind + "\"";
    }
    if (cut.sleeves != "long" && cut.sleeves != "short" && cut.sleeves != "none") {
        return "sleeves must be long, short or none";
    }
    if (!cut.collar.empty() && cut.collar != "high") {
        return "collar can only be \"high\"";
    }
    if (!cut.length.empty() && cut.length != "knee" && cut.length != "thigh" &&
        cut.length != "ankle" && cut.length != "shorts") {
        return "length must be knee, thigh, ankle or shorts";
    }
    return {};
}

// Skin clearance in metres: 6 mm plus 7 mm per layer, so a coat on layer 3 sits at 0.006 + 0.021 =
// 0.027.
float GarmentMesh::Offset(const std::string& kind) {
    for (const Kind& k : kKinds) {
        if (kind == k.name) {
            return 0.006f + 0.007f * static_cast<float>(k.layer);
        }
    }
    return 0.006f;
}

// Adds a full ring of the part from u0 to u1. Rows are shared out in proportion, so cloth bends
// about as finely as the skin under it: 0.3 of a part with 40 rows gets 12. Very short bands still
// get at least 3.
void GarmentMesh::AddBand(int part, float u0, float u1, float extra) {
    const float fraction = std::max(u1 - u0, 0.05f);
    const int rows = std::max(3, static_cast<int>(std::ceil(surface_.Rows(part) * fraction)));
    pieces_.push_back(
        {&surface_.Part(part), u0, u1, 0.0f, 2.0f * kPi, rows, surface_.Segments(part), extra});
}

// Marks which ends of the latest piece are open edges that may fray, so it must directly follow
// the call that added the piece. Ends that meet another piece stay unmarked, or a torn garment
// would come apart there.
void GarmentMesh::Free(bool start, bool end) {
    pieces_.back().freeStart = start;
    pieces_.back().freeEnd = end;
}

// `to` is a fraction from shoulder to wrist. The cuff is free, while the shoulder end stays whole
// where it meets the body of the garment.
void GarmentMesh::AddSleeves(float to) {
    AddBand(LeftArm, 0.0f, surface_.ArmU(to));
    Free(false, true);
    AddBand(RightArm, 0.0f, surface_.ArmU(to));
    Free(false, true);
}

void GarmentMesh::AddLegs(float fromHeight, float toU) {
    AddBand(LeftLeg, surface_.LegU(fromHeight), toU);
    Free(false, true);
    AddBand(RightLeg, surface_.LegU(fromHeight), toU);
    Free(false, true);
}

// Adds one tube round both legs, with heights as fractions of the body's height. It runs from top
// to bottom, so u is 0 at the waist and 1 at the hem.
const SurfaceTube& GarmentMesh::AddSkirt(float topHeight, float bottomHeight) {
    const float h = surface_.body().height;
    const float s = surface_.body().scale;
    const SurfaceTube& torso = surface_.Part(Torso);
    const SurfaceTube& leg = surface_.Part(RightLeg);
    const float legX = leg.start().x;
    auto tube = std::make_unique<SurfaceTube>(
        glm::vec3(0, topHeight * h, 0), glm::vec3(0, bottomHeight * h, 0), glm::vec3(0, 0, 1));
    // The top ring is the torso's ring there (so the two meet without a step); lower down it
    // flares out round both legs.
    const TubeRing waist = torso.profile(surface_.TorsoU(topHeight));
    const float span = topHeight - bottomHeight;
    // Captured as a pointer because naming surface_ inside the lambda would capture `this`
    // instead.
    const BodySurface* surface = &surface_;
    tube->exponent = torso.exponent;
    tube->profile = [=](float u) {
        const float y = topHeight - span * u;
        const TubeRing legRing = leg.profile(surface->LegU(y));
        // Smoothstep: it starts and ends flat, so the skirt leaves the waist without a kink.
        const float t = u * u * (3.0f - 2.0f * u);
        TubeRing ring;
        // The max keeps the cloth at least 12 mm (scaled) outside the outer edge of the leg,
        // however wide the legs are; the last term adds the flare, 35 mm at the hem.
        ring.ra =
            std::max(waist.ra + (legX + 0.11f * s - waist.ra) * t, legX + legRing.ra + 0.012f * s) +
            0.035f * s * u;
        ring.rb =
            std::max(waist.rb + (0.1f * s - waist.rb) * t, legRing.rb + 0.012f * s) + 0.03f * s * u;
        ring.cb = waist.cb * (1.0f - t);
        return ring;
    };
    // Mostly with the hips; toward the sides and the hem it goes part of the way with the leg
    // on that side, so a stride does not leave the knees far behind the cloth.
    tube->weights = [=](float u, glm::vec3 p) {
        const float toSide = std::clamp(std::abs(p.x) / (legX * 1.5f), 0.0f, 1.0f);
        // At most 0.75 goes to the leg, so the hips keep a quarter. At the hem straight below the
        // leg's centre, toSide is 1 / 1.5 = 0.67 and the leg gets 0.5; on the middle line it gets
        // 0, so left and right meet without a jump.
        const float leg = 0.75f * toSide * std::clamp(u * 1.3f, 0.0f, 1.0f);
        return BoneWeights::One(Hips).Blend(
            BoneWeights::One(p.x < 0.0f ? LeftUpperLeg : RightUpperLeg), leg);
    };
    // The tube lives on the heap, so the pointer in pieces_ stays valid when ownTubes_ grows.
    ownTubes_.push_back(std::move(tube));
    const SurfaceTube& skirt = *ownTubes_.back();
    // Sixty rows per body height: a coat skirt from 0.545 to 0.3 gets 14, a thigh-length one 7.
    const int rows = std::max(6, static_cast<int>(span * 60.0f));
    pieces_.push_back({&skirt, 0.0f, 1.0f, 0.0f, 2.0f * kPi, rows, surface_.Segments(Torso)});
    Free(false, true);
    (void)h;
    return skirt;
}

// Picks the pieces for the kind; heights are fractions of the body's height. Later steps work on
// pieces_ alone, so a new kind needs a branch here as well as an entry in kKinds.
GarmentMesh::GarmentMesh(const BodySurface& surface, const GarmentCut& cut)
    : surface_(surface), cut_(cut), offset_(Offset(cut.kind)) {
    const std::string& kind = cut.kind;
    const BodySurface& b = surface;
    if (kind == "shirt") {
        AddBand(Torso, b.TorsoU(0.545f), b.TorsoU(cut.collar == "high" ? 0.868f : 0.832f));
        Free(true, false);
        if (cut.sleeves == "long") {
            AddSleeves(0.99f);
        } else if (cut.sleeves == "short") {
            AddSleeves(0.33f);
        }
    } else if (kind == "jacket" || kind == "hoodie") {
        AddBand(Torso, b.TorsoU(kind == "jacket" ? 0.515f : 0.525f),
                b.TorsoU(cut.collar == "high" || kind == "jacket" ? 0.85f : 0.835f));
        Free(true, false);
        AddSleeves(1.0f);
        if (kind == "hoodie") {
            // The hood lies down behind the neck.
            const float h = b.body().height;
            const float s = b.body().scale;
            auto hood = std::make_unique<SurfaceTube>(glm::vec3(0, 0.785f * h, -0.05f * s),
                                                      glm::vec3(0, 0.875f * h, -0.06f * s),
                                                      glm::vec3(0, 0, 1));
            // Rounding shrinks the rings toward both ends, which makes a soft roll rather than an
            // open pipe.
            hood->profile = [s](float u) {
                const float round = SurfaceTube::Rounding(u, 0.35f, 0.35f);
                return TubeRing{0.11f * s * round, 0.06f * s * round, 0.0f, 0.0f};
            };
            // Follows the chest up to 0.8 of the height and the neck from 0.87, with an even mix
            // at 0.835.
            hood->weights = [h](float, glm::vec3 p) {
                return BoneWeights::One(Chest).Blend(
                    BoneWeights::One(Neck), std::clamp((p.y / h - 0.8f) / 0.07f, 0.f, 1.f));
            };
            ownTubes_.push_back(std::move(hood));
            pieces_.push_back({ownTubes_.back().get(), 0.0f, 1.0f, 0.0f, 2.0f * kPi, 10, 20});
        }
    } else if (kind == "coat") {
        // The lower edge is not free because the skirt starts at this same 0.545; the two numbers
        // must stay equal or the coat splits at the waist.
        AddBand(Torso, b.TorsoU(0.545f), b.TorsoU(0.85f));
        AddSleeves(1.0f);
        AddSkirt(0.545f, cut.length == "thigh" ? 0.42f : 0.3f);
    } else if (kind == "overalls") {
        // The bib ends at 0.76 with a free edge and there are no sleeves, so a shirt underneath
        // stays visible.
        AddBand(Torso, 0.0f, b.TorsoU(0.76f));
        Free(false, true);
        AddLegs(0.6f, b.LegU(0.055f));
    } else if (kind == "hazmat") {
        AddBand(Torso, 0.0f, b.TorsoU(0.875f));
        AddSleeves(1.0f);
        AddLegs(0.6f, b.LegU(0.05f));
        // The hood: chin strap, the sides and back round an open face, and the crown.
        const SurfaceTube& head = b.Part(HeadPart);
        const float over = 0.012f; // over the hair
        pieces_.push_back({&head, 0.0f, 0.16f, 0.0f, 2.0f * kPi, 5, 40, over});
        // Leaves out 0.95 radians on either side of pi/2, the front, for an opening of about 109
        // degrees. It shares u = 0.16 and u = 0.8 with the closed rings below and above.
        pieces_.push_back(
            {&head, 0.16f, 0.8f, kPi * 0.5f + 0.95f, kPi * 2.5f - 0.95f, 18, 32, over});
        pieces_.push_back({&head, 0.8f, 1.0f, 0.0f, 2.0f * kPi, 6, 40, over});
    } else if (kind == "trousers") {
        AddBand(Torso, 0.0f, b.TorsoU(0.6f));
        AddLegs(0.6f, cut.length == "shorts" ? b.LegU(0.4f) : b.LegU(0.055f));
    } else if (kind == "skirt") {
        AddSkirt(0.6f, cut.length == "thigh" ? 0.42f : 0.3f);
    } else if (kind == "shoes" || kind == "boots") {
        AddBand(LeftFootPart, 0.0f, 1.0f);
        AddBand(RightFootPart, 0.0f, 1.0f);
        if (kind == "boots") {
            // The shaft runs from 0.15 of the height to the end of the leg tube, where the foot
            // takes over.
            AddLegs(0.15f, 1.0f);
        }
    } else if (kind == "gloves") {
        for (int part : {LeftHandPart, RightHandPart, LeftThumb, RightThumb}) {
            AddBand(part, 0.0f, 1.0f);
        }
        // A short cuff over the wrist. Gloves have a higher layer than coats and jackets, so it
        // closes over the sleeve's end.
        AddBand(LeftArm, b.ArmU(0.93f), 1.0f);
        AddBand(RightArm, b.ArmU(0.93f), 1.0f);
    } else if (kind == "scarf") {
        // The extra 4 mm bring the scarf to 0.034 + 0.004 = 0.038 m from the skin.
        AddBand(Torso, b.TorsoU(0.8f), b.TorsoU(0.872f), 0.004f);
    }
}

// Replaces the patch's straight edges with frayed ones and may cut holes. The draws come from one
// sequence, so adding, removing or reordering a dice call changes the look of torn garments.
void GarmentMesh::Tear(TubePatch& patch, const Piece& piece, std::uint32_t seed) const {
    Dice dice(seed);
    const SurfaceTube& tube = *piece.tube;
    const float length = tube.length();
    const float span = (piece.u1 - piece.u0) * length; // metres along the tube
    auto fray = [&](bool free) {
        Fray f;
        // Limited to 0.3 of the piece's length, so two free ends together take at most 0.6 and the
        // edges cannot cross. A span of 0.2 m allows 0.06.
        f.depth = free ? std::min(dice.Range(0.04f, 0.08f), 0.3f * span) : 0.0f;
        f.wave = dice.Whole(2, 4);
        f.tongues = dice.Whole(5, 9);
        f.phase = dice.Range(0.0f, 2.0f * kPi);
        f.tonguePhase = dice.Next();
        return f;
    };
    const Fray start = fray(piece.freeStart);
    const Fray end = fray(piece.freeEnd);
    const float u0 = piece.u0;
    const float u1 = piece.u1;
    // Maps s from 0 to 1 between the two torn edges at this angle, so the rows squeeze together
    // rather than being cut off. Depths are in metres and are divided by the tube's length to give
    // u. The values are copied because the lambda outlives this call.
    patch.u = [=](float s, float theta) {
        const float a = u0 + start.At(theta) / length;
        const float b = u1 - end.At(theta) / length;
        return a + (b - a) * s;
    };
    // Holes by the piece's size: a few in a shirt's body, one or two in a sleeve.
    const TubeRing ring = tube.profile(0.5f * (u0 + u1));
    // Half the angle times the sum of the radii approximates the girth: radii of 0.18 and 0.12
    // give about 0.94 m. Over a 0.5 m span that is 0.47 square metres, enough for 5 holes at one
    // per 0.09, so the limit of 3 applies.
    const float around = 0.5f * (piece.theta1 - piece.theta0) * (ring.ra + ring.rb);
    const int count = std::min(3, static_cast<int>(span * around / 0.09f));
    std::vector<Hole> holes;
    for (int i = 0; i < count; ++i) {
        Hole hole;
        // Holes are centred in the middle 60 percent, which keeps them away from the frayed edges.
        hole.u = u0 + (u1 - u0) * dice.Range(0.2f, 0.8f);
        hole.theta = dice.Range(piece.theta0, piece.theta1);
        hole.radius = dice.Range(0.025f, 0.05f);
        hole.phase = dice.Range(0.0f, 2.0f * kPi);
        holes.push_back(hole);
    }
    if (holes.empty()) {
        return;
    }
    const float radius = 0.5f * (ring.ra + ring.rb);
    patch.hole = [holes, length, radius](float u, float theta) {
        for (const Hole& hole : holes) {
            const float along = (u - hole.u) * length;
            // remainder takes the short way round the seam: angles 6.2 and 0.1 differ by about
            // -0.18, not 6.1. Without it a hole at the seam would be cut in half.
            const float round = std::remainder(theta - hole.theta, 2.0f * kPi) * radius;
            const float angle = std::atan2(along, round);
            // The edge varies between 0.45 and 1.05 of the radius. Whole-number frequencies make
            // the outline close on itself.
            const float edge = hole.radius * (0.75f + 0.2f * std::sin(3.0f * angle + hole.phase) +
                                              0.1f * std::sin(7.0f * angle + 2.0f * hole.phase));
            if (along * along + round * round < edge * edge) {
                return true;
            }
        }
        return false;
    };
}

SkinnedMesh GarmentMesh::Build(bool coarse) const {
    SkinnedMesh mesh;
    std::uint32_t pieceNumber = 0;
    for (const Piece& piece : pieces_) {
        ++pieceNumber;
        const bool full = piece.theta1 - piece.theta0 >= 2.0f * kPi - 1e-4f;
        TubePatch patch;
        patch.tube = piece.tube;
        patch.theta0 = piece.theta0;
        patch.theta1 = piece.theta1;
        const float u0 = piece.u0;
        const float u1 = piece.u1;
        patch.u = [u0, u1](float s, float) { return u0 + (u1 - u0) * s; };
        patch.offset = offset_ + piece.extra;
        if (coarse) {
            patch.rows = std::max(3, piece.rows / 3);
            patch.segments = full ? 12 : std::max(4, piece.segments / 3);
        } else {
            patch.rows = piece.rows;
            patch.segments = piece.segments;
            patch.hemStart = !piece.tube->IsPole(u0);
            patch.hemEnd = !piece.tube->IsPole(u1);
            if (cut_.torn && Tears(cut_.kind)) {
                // Finer round the tube, so that frayed edges get their tongues and holes ragged
                // outlines. Not along it: a fray moves whole columns, and twice the rows would
                // make a torn figure cost four times its whole one for a finer hole rim only.
                patch.segments *= 2;
                Tear(patch, piece, cut_.tearSeed * 31u + pieceNumber);
            }
        }
        mesh.Add(patch);
    }
    mesh.ComputeNormals();
    return mesh;
}

SkinnedMesh GarmentMesh::Render() const {
    return Build(false);
}

// Marks are placed against this whole shape, so one lying under a hole in the drawn cloth still
// counts as covered.
SkinnedMesh GarmentMesh::Collider() const {
    return Build(true);
}
