#include "GarmentMesh.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;

struct Kind {
    const char* name;
    int layer;
};
// Layer 0 lies on the skin; each layer above stands a little further out.
constexpr Kind kKinds[] = {{"trousers", 0}, {"shoes", 1},  {"shirt", 1},  {"skirt", 2},
                           {"overalls", 2}, {"hazmat", 2}, {"boots", 3},  {"jacket", 3},
                           {"hoodie", 3},   {"coat", 3},   {"gloves", 4}, {"scarf", 4}};
} // namespace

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

float GarmentMesh::Offset(const std::string& kind) {
    for (const Kind& k : kKinds) {
        if (kind == k.name) {
            return 0.006f + 0.007f * static_cast<float>(k.layer);
        }
    }
    return 0.006f;
}

void GarmentMesh::AddBand(int part, float u0, float u1, float extra) {
    const float fraction = std::max(u1 - u0, 0.05f);
    const int rows = std::max(3, static_cast<int>(std::ceil(surface_.Rows(part) * fraction)));
    pieces_.push_back(
        {&surface_.Part(part), u0, u1, 0.0f, 2.0f * kPi, rows, surface_.Segments(part), extra});
}

void GarmentMesh::AddSleeves(float to) {
    AddBand(LeftArm, 0.0f, surface_.ArmU(to));
    AddBand(RightArm, 0.0f, surface_.ArmU(to));
}

void GarmentMesh::AddLegs(float fromHeight, float toU) {
    AddBand(LeftLeg, surface_.LegU(fromHeight), toU);
    AddBand(RightLeg, surface_.LegU(fromHeight), toU);
}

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
    const BodySurface* surface = &surface_;
    tube->exponent = torso.exponent;
    tube->profile = [=](float u) {
        const float y = topHeight - span * u;
        const TubeRing legRing = leg.profile(surface->LegU(y));
        const float t = u * u * (3.0f - 2.0f * u);
        TubeRing ring;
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
        const float leg = 0.75f * toSide * std::clamp(u * 1.3f, 0.0f, 1.0f);
        return BoneWeights::One(Hips).Blend(
            BoneWeights::One(p.x < 0.0f ? LeftUpperLeg : RightUpperLeg), leg);
    };
    ownTubes_.push_back(std::move(tube));
    const SurfaceTube& skirt = *ownTubes_.back();
    const int rows = std::max(6, static_cast<int>(span * 60.0f));
    pieces_.push_back({&skirt, 0.0f, 1.0f, 0.0f, 2.0f * kPi, rows, surface_.Segments(Torso)});
    (void)h;
    return skirt;
}

GarmentMesh::GarmentMesh(const BodySurface& surface, const GarmentCut& cut)
    : surface_(surface), cut_(cut), offset_(Offset(cut.kind)) {
    const std::string& kind = cut.kind;
    const BodySurface& b = surface;
    if (kind == "shirt") {
        AddBand(Torso, b.TorsoU(0.545f), b.TorsoU(cut.collar == "high" ? 0.868f : 0.832f));
        if (cut.sleeves == "long") {
            AddSleeves(0.99f);
        } else if (cut.sleeves == "short") {
            AddSleeves(0.33f);
        }
    } else if (kind == "jacket" || kind == "hoodie") {
        AddBand(Torso, b.TorsoU(kind == "jacket" ? 0.515f : 0.525f),
                b.TorsoU(cut.collar == "high" || kind == "jacket" ? 0.85f : 0.835f));
        AddSleeves(1.0f);
        if (kind == "hoodie") {
            // The hood lies down behind the neck.
            const float h = b.body().height;
            const float s = b.body().scale;
            auto hood = std::make_unique<SurfaceTube>(glm::vec3(0, 0.785f * h, -0.05f * s),
                                                      glm::vec3(0, 0.875f * h, -0.06f * s),
                                                      glm::vec3(0, 0, 1));
            hood->profile = [s](float u) {
                const float round = SurfaceTube::Rounding(u, 0.35f, 0.35f);
                return TubeRing{0.11f * s * round, 0.06f * s * round, 0.0f, 0.0f};
            };
            hood->weights = [h](float, glm::vec3 p) {
                return BoneWeights::One(Chest).Blend(
                    BoneWeights::One(Neck), std::clamp((p.y / h - 0.8f) / 0.07f, 0.f, 1.f));
            };
            ownTubes_.push_back(std::move(hood));
            pieces_.push_back({ownTubes_.back().get(), 0.0f, 1.0f, 0.0f, 2.0f * kPi, 10, 20});
        }
    } else if (kind == "coat") {
        AddBand(Torso, b.TorsoU(0.545f), b.TorsoU(0.85f));
        AddSleeves(1.0f);
        AddSkirt(0.545f, cut.length == "thigh" ? 0.42f : 0.3f);
    } else if (kind == "overalls") {
        AddBand(Torso, 0.0f, b.TorsoU(0.76f));
        AddLegs(0.6f, b.LegU(0.055f));
    } else if (kind == "hazmat") {
        AddBand(Torso, 0.0f, b.TorsoU(0.875f));
        AddSleeves(1.0f);
        AddLegs(0.6f, b.LegU(0.05f));
        // The hood: chin strap, the sides and back round an open face, and the crown.
        const SurfaceTube& head = b.Part(HeadPart);
        const float over = 0.012f; // over the hair
        pieces_.push_back({&head, 0.0f, 0.16f, 0.0f, 2.0f * kPi, 5, 40, over});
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
            AddLegs(0.15f, 1.0f);
        }
    } else if (kind == "gloves") {
        for (int part : {LeftHandPart, RightHandPart, LeftThumb, RightThumb}) {
            AddBand(part, 0.0f, 1.0f);
        }
        AddBand(LeftArm, b.ArmU(0.93f), 1.0f);
        AddBand(RightArm, b.ArmU(0.93f), 1.0f);
    } else if (kind == "scarf") {
        AddBand(Torso, b.TorsoU(0.8f), b.TorsoU(0.872f), 0.004f);
    }
}

SkinnedMesh GarmentMesh::Build(bool coarse) const {
    SkinnedMesh mesh;
    for (const Piece& piece : pieces_) {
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
        }
        mesh.Add(patch);
    }
    mesh.ComputeNormals();
    return mesh;
}

SkinnedMesh GarmentMesh::Render() const {
    return Build(false);
}

SkinnedMesh GarmentMesh::Collider() const {
    return Build(true);
}
