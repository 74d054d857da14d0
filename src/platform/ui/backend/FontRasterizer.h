// One TrueType face read with stb_truetype, compiled in this backend only: its metrics, its
// glyphs, and their coverage bitmaps.
#pragma once

#include <memory>
#include <vector>

class FontRasterizer {
public:
    // The box of a glyph's bitmap from the pen, in pixels, y down.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    FontRasterizer();
    ~FontRasterizer();
    // A copy reads the same bytes as the original.
    FontRasterizer(const FontRasterizer&);
    FontRasterizer& operator=(const FontRasterizer&);

    // The first face of a TrueType file's bytes; false when they are none.
    bool Load(std::vector<unsigned char> bytes);

    // Font units to ems.
    float emScale() const;
    // In font units: above the baseline, below it (negative), between lines.
    int ascent() const;
    int descent() const;
    int lineGap() const;

    // The glyph of a code point; 0 (the missing glyph) when the face has none.
    int FindGlyph(char32_t codePoint) const;
    // In font units.
    int Advance(int glyph) const;
    int Kerning(int glyph, int next) const;

    // Pixels per font unit for glyphs `pixelsPerEm` pixels to the em.
    float ScaleForPixels(float pixelsPerEm) const;
    Box BitmapBox(int glyph, float scale) const;
    // Writes the glyph's coverage, one byte a pixel, rows `width` apart, into `out`, which
    // holds the glyph's BitmapBox.
    void Rasterize(int glyph, float scale, int width, int height, unsigned char* out) const;

private:
    struct Face;
    std::shared_ptr<const Face> face_;
};
