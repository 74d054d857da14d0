// A coarse copy of a mesh's triangles for drawing its shadow: vertices that share a small cell
// of a grid become one, so a figure's shadow costs a fraction of its triangles.
#pragma once

#include <cstdint>
#include <vector>

class Mesh;

class ShadowMeshSimplifier {
public:
    // The mesh's triangles with every vertex moved onto one chosen vertex of its grid cell (a
    // cube `cellsAcross` times smaller than the mesh's longest side), dropping the triangles
    // that collapse. The indices keep naming the mesh's own vertices, so its skin still bends
    // them; a mesh too coarse to gain keeps its own triangles.
    static std::vector<std::uint32_t> Simplify(const Mesh& mesh, int cellsAcross);
};
