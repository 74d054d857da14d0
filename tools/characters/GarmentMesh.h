// One piece of clothing as its own skinned mesh just outside the skin (shirt, jacket, hoodie,
// coat, overalls, hazmat suit, trousers, skirt, shoes, boots, gloves, scarf), and a coarser copy
// of the same surface for its collider, which lies on or just inside the drawn cloth. A torn cut
// has ragged hems and holes through which the skin shows.
#pragma once

#include "BodySurface.h"
#include "SkinnedMesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GarmentCut {
    std::string kind;
    std::string colour;
    std::string sleeves = "long"; // shirts: long, short or none
    std::string collar;           // shirts: "high" goes up the neck
    std::string length;           // coats: knee or thigh; trousers: ankle or shorts
    bool torn = false;
    std::uint32_t tearSeed = 0; // torn cuts: which tears, so two garments are not torn alike
};

class GarmentMesh {
public:
    // An empty string when the cut is good, else what is wrong with it.
    static std::string Check(const GarmentCut& cut);
    // Clothes worn over others stand further out: trousers under a shirt under a coat.
    static float Offset(const std::string& kind);

    GarmentMesh(const BodySurface& surface, const GarmentCut& cut);

    SkinnedMesh Render() const;
    SkinnedMesh Collider() const;

private:
    struct Piece {
        const SurfaceTube* tube;
        float u0, u1;
        float theta0 = 0.0f;
        float theta1 = 6.2831853f;
        int rows;
        int segments;
        float extra = 0.0f; // beyond the garment's own offset
        // Free edges (a cuff, a hem), where a torn cut frays; not where pieces of it meet.
        bool freeStart = false;
        bool freeEnd = false;
    };
    void AddBand(int part, float u0, float u1, float extra = 0.0f);
    // Marks the last piece's edges as free.
    void Free(bool start, bool end);
    void AddSleeves(float to);
    void AddLegs(float fromHeight, float toU);
    const SurfaceTube& AddSkirt(float topHeight, float bottomHeight);
    SkinnedMesh Build(bool coarse) const;
    void Tear(TubePatch& patch, const Piece& piece, std::uint32_t seed) const;

    const BodySurface& surface_;
    GarmentCut cut_;
    float offset_;
    std::vector<Piece> pieces_;
    std::vector<std::unique_ptr<SurfaceTube>> ownTubes_;
};
