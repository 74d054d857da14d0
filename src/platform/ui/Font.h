// Text for the UI, overlay labels and world-space labels: DejaVu Sans and DejaVu Sans Bold,
// glyphs baked on demand into one atlas texture, line breaking and alignment in a box.
#pragma once

#include "platform/core/ReflectionFwd.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class DrawList;
class Texture;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
template <> struct EnumNames<TextAnchor> { static std::vector<std::pair<std::string, int>> Get(); };

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
template <> struct EnumNames<FontStyle> { static std::vector<std::pair<std::string, int>> Get(); };

// One glyph placed by a layout, in layout units with y up.
struct PlacedGlyph {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::ivec4 texels{0}; // x, y, width, height in the atlas, from its top left
    glm::vec4 color{1.0f};
    float baseline = 0.0f; // its line's baseline: italic glyphs lean away from it
    bool italic = false;
};

// Where and how a text is laid out.
struct TextBlock {
    UiRect box;                 // layout units
    float fontSize = 32.0f;     // layout units per em
    float pixelsPerUnit = 1.0f; // screen pixels per layout unit: picks the size glyphs bake at
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false; // break lines at spaces to fit the box's width; a word is never split
    float lineSpacing = 1.0f;
};

struct TextExtent {
    int lines = 0;
    glm::vec2 size{0.0f}; // the widest line, and the lines' height, in layout units
    UiRect bounds;        // where the lines sit in the box (their advances, not their ink)
    int standIns = 0;     // characters the fonts lack, drawn as a blank (a dot or a square)
};

// Characters the fonts lack are drawn as a stand-in rather than dropped. The coloured circle
// and square emoji (U+1F534, U+1F535, U+1F7E0 to U+1F7EB, U+26AA, U+26AB) become a black
// circle or square (U+25CF, U+25A0) in the emoji's own colour, since the colour is what such a
// hint means ("tap the yellow-circle button"); other pictographs become a U+25CF and any other
// character a white square (U+25A1), both in the text's colour. Variation selectors and
// zero-width joiners take no room. Line breaks are "\n"; the text is UTF-8, and a malformed
// byte shows as U+FFFD.
class Font {
public:
    static Font& Shared();
    ~Font();

    // False when the font files could not be read (logged once); texts then draw nothing.
    bool available();

    // Replaces `out` with the glyphs of `runs` laid out in `block`.
    TextExtent Layout(const std::vector<TextRun>& runs, const TextBlock& block,
                      std::vector<PlacedGlyph>& out);

    // Appends glyphs as quads mapped by `toTarget` (layout units to the list's units). Screen
    // lists snap each glyph to whole pixels when `snapToPixels` and the mapping does not rotate.
    void Append(DrawList& list, const std::vector<PlacedGlyph>& glyphs, const glm::mat4& toTarget,
                glm::vec4 clip, bool snapToPixels) const;

    // White glyphs whose alpha is their coverage; vertices colour them.
    const Texture& atlas() const;
    // Changes when baked glyphs are thrown away (the atlas filled up): layouts made before are
    // stale.
    std::uint32_t generation() const;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
