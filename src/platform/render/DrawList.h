// Textured, coloured triangles the UI and world-space text hand to the renderer each frame.
// The UI builds them without knowing GL; the GL backend draws them in order.
#pragma once

#include "platform/core/RuntimeService.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class Texture;

struct DrawVertex {
    glm::vec3 position; // screen lists: pixels, origin bottom left, z 0; world lists: world units
    glm::vec2 uv;
    glm::vec4 color;
};

struct DrawCommand {
    const Texture* texture = nullptr; // nullptr: plain colour
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    // Screen lists: pixels to clip to (x, y, width, height), origin bottom left; width < 0: none.
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
};

class DrawList {
public:
    // A quad from its four corners (counter-clockwise from the bottom left).
    void AddQuad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const DrawVertex& d,
                 const Texture* texture, glm::vec4 clip = {0, 0, -1, -1});
    // An axis-aligned screen rectangle (x, y from the bottom left).
    void AddRect(glm::vec2 min, glm::vec2 max, glm::vec4 color, const Texture* texture = nullptr,
                 glm::vec2 uvMin = {0, 0}, glm::vec2 uvMax = {1, 1},
                 glm::vec4 clip = {0, 0, -1, -1});
    void AddTriangles(const std::vector<DrawVertex>& vertices,
                      const std::vector<std::uint32_t>& indices, const Texture* texture,
                      glm::vec4 clip = {0, 0, -1, -1});
    void Clear();
    bool empty() const { return commands.empty(); }

    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand> commands;
};

// The lists of the running frame, drawn in this order over the 3D scene.
struct FrameDrawLists : RuntimeService {
    // Fills the lists of a frame about to be drawn: the UI layer registers its canvases here.
    using Builder = void (*)(FrameDrawLists& lists);

    DrawList world;   // world-space text and markers, depth-tested against the scene
    DrawList ui;      // screen canvases
    DrawList overlay; // immediate-mode labels drawn during the overlay pass

    void Clear() {
        world.Clear();
        ui.Clear();
        overlay.Clear();
    }
    // Labels are redrawn every frame, so the overlay pass starts from an empty list (headless
    // runs, which never render, would otherwise pile them up).
    void BeforeOverlayPass() override { overlay.Clear(); }

    void AddBuilder(Builder builder) { builders_.push_back(builder); }
    // The renderer calls this once per drawn frame, before drawing the lists.
    void RunBuilders() {
        for (Builder b : builders_) {
            b(*this);
        }
    }

    // The lists of the current runtime.
    static FrameDrawLists& Current();

private:
    std::vector<Builder> builders_;
};
