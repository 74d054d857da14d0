/*
 * Reads glyph metrics and bitmaps from a font held in memory, through stb_truetype. Load must
 * succeed before any other call, since the rest use face_ unchecked. Metrics come in unscaled font
 * units, which emScale or ScaleForPixels converts.
 */
#include "platform/ui/backend/FontRasterizer.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

// The bytes and stb's view of them, which points into them: neither changes once loaded, so
// copies of a rasteriser share one.
struct FontRasterizer::Face {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

FontRasterizer::FontRasterizer() = default;
FontRasterizer::~FontRasterizer() = default;
FontRasterizer::FontRasterizer(const FontRasterizer&) = default;
FontRasterizer& FontRasterizer::operator=(const FontRasterizer&) = default;

// The new face replaces the old one only at the end, so a failed load leaves the earlier font in
// use.
bool FontRasterizer::Load(std::vector<unsigned char> bytes) {
    auto face = std::make_shared<Face>();
    face->bytes = std::move(bytes);
    if (face->bytes.empty()) {
        return false;
    }
    const unsigned char* data = face->bytes.data();
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, data, offset)) {
        return false;
    }
    face_ = std::move(face);
    return true;
}

float FontRasterizer::emScale() const {
    return stbtt_ScaleForMappingEmToPixels(&face_->info, 1.0f);
}

int FontRasterizer::ascent() const {
    int a = 0;
    stbtt_GetFontVMetrics(&face_->info, &a, nullptr, nullptr);
    return a;
}

int FontRasterizer::descent() const {
    // Normally negative, being below the baseline, so line height is ascent - descent + lineGap:
    // 800, -200 and 90 make 1090.
    int d = 0;
    stbtt_GetFontVMetrics(&face_->info, nullptr, &d, nullptr);
    return d;
}

int FontRasterizer::lineGap() const {
    int g = 0;
    stbtt_GetFontVMetrics(&face_->info, nullptr, nullptr, &g);
    return g;
}

int FontRasterizer::FindGlyph(char32_t codePoint) const {
    // Gives 0, the font's missing-glyph entry, for a code point it lacks.
    return stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codePoint));
}

int FontRasterizer::Advance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face_->info, glyph, &advance, &bearing);
    return advance;
}

int FontRasterizer::Kerning(int glyph, int next) const {
    return stbtt_GetGlyphKernAdvance(&face_->info, glyph, next);
}

float FontRasterizer::ScaleForPixels(float pixelsPerEm) const {
    // At 2048 units per em, 64 pixels gives 64 / 2048 = 0.03125.
    return stbtt_ScaleForMappingEmToPixels(&face_->info, pixelsPerEm);
}

FontRasterizer::Box FontRasterizer::BitmapBox(int glyph, float scale) const {
    Box box;
    // Relative to the glyph's origin with y growing downwards, so y0 is negative for parts above
    // the baseline.
    stbtt_GetGlyphBitmapBox(&face_->info, glyph, scale, scale, &box.x0, &box.y0, &box.x1, &box.y1);
    return box;
}

void FontRasterizer::Rasterize(int glyph, float scale, int width, int height,
                               unsigned char* out) const {
    // The second width is the row stride: rows are packed, so `out` needs width * height bytes.
    // Use the scale given to BitmapBox, or the glyph will not fit its box.
    stbtt_MakeGlyphBitmap(&face_->info, out, width, height, width, scale, scale, glyph);
}
