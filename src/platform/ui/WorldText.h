// A label floating in the world (a read-out over a machine): rich text sized in world units.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class DrawList;

// The text lies in its transform's right/up plane, anchored at the transform's position by
// `alignment` (MiddleCenter: centred on it), and reads correctly for a camera looking along the
// transform's forward, like a sign whose face looks back along -forward. With `billboard` it
// turns to the rendering camera instead. Lines break only at "\n".
class WorldText : public Behaviour {
    REFLECT_COMPONENT(WorldText)
public:
    std::string text;
    glm::vec4 color{1.0f};
    float fontSize = 0.25f; // world units per em
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    float lineSpacing = 1.0f;
    bool billboard = false;

    // Appends the label to a world list.
    void AppendMesh(DrawList& world);

    // The enabled labels of the running scene, in the order they were enabled.
    static const std::vector<WorldText*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;

private:
    bool LayoutIsCurrent() const;
    void Relayout();
    glm::mat4 TextToWorld() const;

    // What the cached layout was made from.
    std::string laidOutText_;
    glm::vec4 laidOutColor_{0.0f};
    float laidOutSize_ = -1.0f;
    FontStyle laidOutStyle_ = FontStyle::Normal;
    TextAnchor laidOutAlignment_ = TextAnchor::UpperLeft;
    bool laidOutRich_ = false;
    float laidOutSpacing_ = 0.0f;
    std::uint32_t laidOutGeneration_ = 0;

    std::vector<TextRun> runs_;
    std::vector<PlacedGlyph> glyphs_;
};
