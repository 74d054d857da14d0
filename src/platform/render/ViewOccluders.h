// The solid boxes a view sees (walls, crates), and whether a region lies wholly behind one of
// them from the eye: a figure behind a wall casts its shadow where the camera cannot see it.
#pragma once

#include <glm/glm.hpp>

#include <limits>
#include <vector>

class Mesh;

class ViewOccluders {
public:
    // At most this many boxes are kept a view, the first ones added.
    static constexpr int kMaxBoxes = 48;
    // Boxes with no two sides this long (in world units) hide too little to be worth a test.
    static constexpr float kLeastSide = 1.5f;

    ViewOccluders();
    // Whether the mesh is a closed box filling its bounds (twelve triangles, every vertex on a
    // corner), so that whatever lies behind it is hidden.
    static bool IsSolidBox(const Mesh& mesh);

    // Forgets the boxes of the last view.
    void Begin(glm::vec3 eye);
    // A box seen by this view: `model` takes [low, high] to the world. A small box, or one the
    // eye stands in, is left out.
    void Add(const glm::mat4& model, glm::vec3 low, glm::vec3 high);
    int count() const { return static_cast<int>(boxes_.size()); }
    // Whether every point within `radius` of the segment from `from` to `to`, and no lower than
    // `floor` (where no surface lies), is behind one of the boxes, seen from the eye.
    bool HideSweptSphere(glm::vec3 from, glm::vec3 to, float radius,
                         float floor = -std::numeric_limits<float>::infinity()) const;

private:
    struct Box {
        glm::mat4 toLocal;
        glm::vec3 low;
        glm::vec3 high;
        glm::vec3 eye; // in the box's own space
    };
    // Whether the line of sight from the eye to `point` passes through the box (or ends in it).
    static bool Hides(const Box& box, glm::vec3 point);

    glm::vec3 eye_{0.0f};
    std::vector<Box> boxes_;
};
