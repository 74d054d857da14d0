// How much of a figure's mesh is worth drawing where it stands: its own triangles, or one of the
// coarse copies that merge the vertices of a grid's cells, the coarsest whose cells are too
// small to show.
#pragma once

#include <array>

class MeshDetail {
public:
    // Cells across the mesh's longest side of each coarse copy, finest first; level 0 is the
    // mesh's own triangles, level k the copy of kCellsAcross[k - 1].
    static constexpr std::array<int, 3> kCellsAcross = {64, 32, 16};
    static constexpr int kLevels = 1 + static_cast<int>(kCellsAcross.size());

    // The coarsest level whose cells are no wider than `hiddenCell` (world units: detail that
    // fine does not show) on a mesh whose longest side is `longestSide`; 0 when even the finest
    // copy would show.
    static int Choose(float longestSide, float hiddenCell);
    // The world size that covers `pixels` pixels at `depth` ahead of a perspective eye, whose
    // projection scales y by `projectionY`, in a picture `height` pixels high. Infinite detail
    // (0) for an eye on or inside the point, or for a picture without size.
    static float WorldSizeOfPixels(float pixels, float depth, float projectionY, int height);
};
