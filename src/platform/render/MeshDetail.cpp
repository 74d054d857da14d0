/*
 * Picks a mesh's coarse level by comparing cell widths with a size too small to see, and converts
 * pixels at a depth to that world size.
 */
#include "platform/render/MeshDetail.h"

int MeshDetail::Choose(float longestSide, float hiddenCell) {
    if (!(longestSide > 0.0f) || !(hiddenCell > 0.0f)) {
        return 0;
    }
    int level = 0;
    // Cells widen with k, so the last pass wins: side 2 with hiddenCell 0.07 passes 2/64 and 2/32
    // but not 2/16, giving level 2.
    for (std::size_t k = 0; k < kCellsAcross.size(); ++k) {
        if (longestSide / static_cast<float>(kCellsAcross[k]) <= hiddenCell) {
            level = static_cast<int>(k) + 1;
        }
    }
    return level;
}

float MeshDetail::WorldSizeOfPixels(float pixels, float depth, float projectionY, int height) {
    if (!(depth > 0.0f) || !(projectionY > 0.0f) || height <= 0) {
        return 0.0f;
    }
    // A world unit at `depth` spans projectionY / depth of the picture's half height.
    return pixels * 2.0f * depth / (projectionY * static_cast<float>(height));
}
