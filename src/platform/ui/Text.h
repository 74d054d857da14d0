// A UI label: a string (with rich-text tags when richText is on) in a RectTransform's box.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class DrawList;
struct UiElement;

// `text` is kept exactly as set, tags included. fontSize is in canvas units per em. With
// wrapping on, lines break at spaces to fit the box's width; text that does not fit the box's
// height overflows it rather than being cut.
class Text : public Behaviour {
    REFLECT_COMPONENT(Text)
public:
    std::string text;
    glm::vec4 color{1.0f};
    std::int32_t fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrapping = true;
    bool richText = true;
    float lineSpacing = 1.0f;
    bool raycastTarget = true;

    // Appends the label, laid out as `element`, to a screen list. The layout is kept between
    // frames and redone only when something that shapes it changes.
    void AppendMesh(DrawList& list, const UiElement& element);
    // The lines and size of the last layout, in canvas units.
    const TextExtent& extent() const { return extent_; }
    // Lays the label out as `element` when anything that shapes it has changed since the last
    // layout, and returns that layout's extent.
    const TextExtent& LayOut(const UiElement& element);

private:
    // What the cached layout was made from.
    struct LayoutKey {
        std::string text;
        glm::vec4 color{0.0f};
        std::int32_t fontSize = 0;
        FontStyle fontStyle = FontStyle::Normal;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrapping = false;
        bool richText = false;
        float lineSpacing = 0.0f;
        UiRect box;
        int pixelSize = -1;
        std::uint32_t fontGeneration = 0;
    };

    bool LayoutIsCurrent(const UiElement& element) const;
    void Relayout(const UiElement& element);

    LayoutKey key_;
    std::vector<TextRun> runs_;
    std::vector<PlacedGlyph> glyphs_;
    TextExtent extent_;
};
