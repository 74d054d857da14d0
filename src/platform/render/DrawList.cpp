/*
 * Gathers geometry into shared vertex and index arrays, plus commands that each cover a run of
 * consecutive indices with one texture and clip. New geometry extends the last command when both
 * match and otherwise starts another. Earlier commands are not searched, so the order of adding is
 * kept, and alternating textures cost a command each time.
 */
#include "platform/render/DrawList.h"

#include "platform/core/Runtime.h"

namespace {
bool SameBatch(const DrawCommand& last, const Texture* texture, glm::vec4 clip) {
    return last.texture == texture && last.clip == clip;
}
} // namespace

void DrawList::AddQuad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                       const DrawVertex& d, const Texture* texture, glm::vec4 clip) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    vertices.push_back(d);
    // Two triangles share the a-c diagonal, so the corners must go around the edge. With 4
    // vertices already stored, this gives 4, 5, 6, 4, 6, 7.
    const std::uint32_t quad[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    if (commands.empty() || !SameBatch(commands.back(), texture, clip)) {
        // The start offset is the index count so far, so this must run before the new indices go
        // in.
        commands.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0, clip});
    }
    indices.insert(indices.end(), std::begin(quad), std::end(quad));
    commands.back().indexCount += 6;
}

void DrawList::AddRect(glm::vec2 min, glm::vec2 max, glm::vec4 color, const Texture* texture,
                       glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 clip) {
    AddQuad({{min.x, min.y, 0}, {uvMin.x, uvMin.y}, color},
            {{max.x, min.y, 0}, {uvMax.x, uvMin.y}, color},
            {{max.x, max.y, 0}, {uvMax.x, uvMax.y}, color},
            {{min.x, max.y, 0}, {uvMin.x, uvMax.y}, color}, texture, clip);
}

void DrawList::AddTriangles(const std::vector<DrawVertex>& vs, const std::vector<std::uint32_t>& is,
                            const Texture* texture, glm::vec4 clip) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), vs.begin(), vs.end());
    if (commands.empty() || !SameBatch(commands.back(), texture, clip)) {
        commands.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0, clip});
    }
    for (std::uint32_t i : is) {
        // Incoming indices count from the start of vs; with base 8, index 2 becomes 10.
        indices.push_back(base + i);
    }
    commands.back().indexCount += static_cast<std::uint32_t>(is.size());
}

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

FrameDrawLists& FrameDrawLists::Current() {
    return Runtime::Current().Get<FrameDrawLists>();
}
