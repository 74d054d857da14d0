/*
 * Turns styled text into textured quads. Layout decodes the runs into characters, breaks them into
 * lines, and places each visible glyph, baking its bitmap into one shared atlas the first time a
 * size is needed; Append later turns the placed glyphs into quads on a draw list. The atlas grows
 * in place when full, and at its largest size is emptied instead, which raises the generation
 * number. Glyphs placed before such a change of generation point at texels that may hold something
 * else, so they have to be laid out again.
 */
#include "platform/ui/Font.h"

#include "platform/core/Debug.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"
#include "platform/ui/backend/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>

// The numbers are row * 3 + column, and Layout takes them apart the same way: MiddleRight, 5,
// gives row 1 and column 2.
std::vector<std::pair<std::string, int>> EnumNames<TextAnchor>::Get() {
    return {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
            {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
            {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
}

std::vector<std::pair<std::string, int>> EnumNames<FontStyle>::Get() {
    return {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}};
}

namespace {

constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr int kInitialAtlasSize = 1024;
constexpr int kMaxAtlasSize = 4096;
// Empty texels kept between bitmaps and along the atlas border, so that sampling at a glyph's edge
// does not pick up its neighbour.
constexpr int kGlyphPadding = 1;
constexpr float kItalicSlant = 0.21f; // about 12 degrees
// Glyphs bake at a size close to the one on screen: exact up to here, then on a ladder of
// steps about 6% apart, so that a label that grows smoothly does not bake every size.
constexpr int kExactBakeUpTo = 24;
constexpr float kBakeLadderStep = 1.06f;
// Larger text reuses the bitmap of this size, stretched. The cap also keeps the size well inside
// the 16 bits it has in Bake's key.
constexpr int kMaxBakeSize = 200;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kBlackCircle = 0x25CF;
constexpr char32_t kBlackSquare = 0x25A0;
constexpr char32_t kWhiteSquare = 0x25A1;

// The next code point of UTF-8 text; malformed bytes read as U+FFFD, one byte at a time.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // A lead byte belongs to a form when its masked bits equal `lead`; the bits outside the mask
    // start the code point. `minimum` is the smallest value that needs this many bytes.
    struct Form {
        unsigned char mask, lead;
        int length;
        char32_t minimum;
    };
    static constexpr Form kForms[] = {
        {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const Form* form = nullptr;
    for (const Form& f : kForms) {
        if ((lead & f.mask) == f.lead) {
            form = &f;
        }
    }
    // A stray continuation byte, or a lead byte that fits no form.
    if (form == nullptr) {
        ++i;
        return kReplacement;
    }
    const int length = form->length;
    const char32_t minimum = form->minimum;
    // For the bytes C3 A9 the lead leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9, an e with
    // an acute accent.
    char32_t cp = lead & static_cast<unsigned char>(~form->mask);
    // Tested before the loop, so a sequence cut off at the end of the text is not read past it.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: E2
        // followed by "A" gives U+FFFD and then "A".
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 would decode to 0, below 0x80), values beyond Unicode, and the
    // surrogate halves, which are not characters.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

bool TakesNoRoom(char32_t cp) {
    return (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0000 && cp <= 0xE007F) ||
           (cp < 0x20 && cp != '\n' && cp != '\t');
}

bool IsPictograph(char32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF);
}

struct StandIn {
    char32_t cp;
    glm::vec4 color;
    bool keepsMeaning; // a coloured shape for a coloured-shape emoji, not a blank
};

// What to draw for a character the font lacks (see the class comment).
StandIn StandInFor(char32_t cp, glm::vec4 textColor) {
    struct ColouredEmoji {
        char32_t cp;
        char32_t shape;
        glm::vec3 color;
    };
    static constexpr ColouredEmoji kColoured[] = {
        {0x1F534, kBlackCircle, {0.87f, 0.18f, 0.15f}}, // red circle
        {0x1F535, kBlackCircle, {0.20f, 0.47f, 0.90f}}, // blue circle
        {0x1F7E0, kBlackCircle, {0.96f, 0.55f, 0.10f}}, // orange circle
        {0x1F7E1, kBlackCircle, {0.99f, 0.80f, 0.18f}}, // yellow circle
        {0x1F7E2, kBlackCircle, {0.45f, 0.72f, 0.27f}}, // green circle
        {0x1F7E3, kBlackCircle, {0.67f, 0.45f, 0.85f}}, // purple circle
        {0x1F7E4, kBlackCircle, {0.62f, 0.38f, 0.22f}}, // brown circle
        {0x26AA, kBlackCircle, {0.95f, 0.95f, 0.95f}},  // white circle
        {0x26AB, kBlackCircle, {0.10f, 0.10f, 0.10f}},  // black circle
        {0x1F7E5, kBlackSquare, {0.87f, 0.18f, 0.15f}}, // red square
        {0x1F7E6, kBlackSquare, {0.20f, 0.47f, 0.90f}}, // blue square
        {0x1F7E7, kBlackSquare, {0.96f, 0.55f, 0.10f}}, // orange square
        {0x1F7E8, kBlackSquare, {0.99f, 0.80f, 0.18f}}, // yellow square
        {0x1F7E9, kBlackSquare, {0.45f, 0.72f, 0.27f}}, // green square
        {0x1F7EA, kBlackSquare, {0.67f, 0.45f, 0.85f}}, // purple square
        {0x1F7EB, kBlackSquare, {0.62f, 0.38f, 0.22f}}, // brown square
    };
    for (const ColouredEmoji& e : kColoured) {
        if (e.cp == cp) {
            // The shape brings its own colour but takes the text's alpha, so it fades together
            // with the label.
            return {e.shape, glm::vec4(e.color, textColor.a), true};
        }
    }
    return {IsPictograph(cp) ? kBlackCircle : kWhiteSquare, textColor, false};
}

int BakeSizeFor(float pixelSize) {
    if (pixelSize <= static_cast<float>(kExactBakeUpTo)) {
        return std::max(1, static_cast<int>(std::lround(pixelSize)));
    }
    const float steps = std::round(std::log(pixelSize / static_cast<float>(kExactBakeUpTo)) /
                                   std::log(kBakeLadderStep));
    const float size = static_cast<float>(kExactBakeUpTo) * std::pow(kBakeLadderStep, steps);
    return std::min(kMaxBakeSize, static_cast<int>(std::lround(size)));
}

// An empty file counts as a failure, just like one that cannot be opened.
bool ReadFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

} // namespace

struct Font::Impl {
    struct Face {
        FontRasterizer rasterizer;
        float emScale = 0.0f; // ems per font unit
        float ascent = 0.0f;  // in ems, above the baseline
        float descent = 0.0f; // in ems, negative below the baseline
        float lineGap = 0.0f;

        // The metrics are stored in ems, so Layout only has to multiply them by a font size. On
        // failure they stay at zero.
        bool Load(const char* path) {
            std::vector<unsigned char> data;
            if (!ReadFile(path, data) || !rasterizer.Load(std::move(data))) {
                return false;
            }
            emScale = rasterizer.emScale();
            ascent = static_cast<float>(rasterizer.ascent()) * emScale;
            descent = static_cast<float>(rasterizer.descent()) * emScale;
            lineGap = static_cast<float>(rasterizer.lineGap()) * emScale;
            return true;
        }
    };

    struct Baked {
        // Position in the atlas, then width and height. A width of 0 marks a glyph without pixels,
        // which is cached all the same.
        glm::ivec4 texels{0};
        glm::ivec2 offset{0}; // the bitmap's top left from the pen, in baked pixels, y down
    };

    // A character ready to be placed.
    struct Char {
        int face = 0;
        int glyph = 0;
        float advance = 0.0f; // layout units, kerning with the next one included
        glm::vec4 color{1.0f};
        bool italic = false;
        bool space = false;
        bool newline = false;
    };

    // A range of indices into `chars`; it is valid until the next Flatten.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0; // past the last character drawn (trailing spaces left out)
        float width = 0.0f;
    };

    // Flatten picks the index from the run's bold flag, and the same index goes into the key of
    // the bitmap cache.
    Face faces[2]; // regular, bold
    // Says that loading was tried, while `ok` says that it worked. A missing font is therefore
    // looked for and reported once, not on each call.
    bool loaded = false;
    bool ok = false;
    Texture atlas{kInitialAtlasSize, kInitialAtlasSize};
    std::unordered_map<std::uint64_t, Baked> baked;
    // The atlas is filled in shelves from left to right, top to bottom. These two are where the
    // next bitmap goes, and shelfHeight is the tallest one on the current shelf.
    int shelfX = kGlyphPadding;
    int shelfY = kGlyphPadding;
    int shelfHeight = 0;
    // Counts how often the atlas was emptied. Growing leaves it alone, since texel positions
    // survive that.
    std::uint32_t generation = 0;
    // Scratch kept between calls so that steady frames do not allocate.
    std::vector<Char> chars;
    int standIns = 0; // characters of the last flattened text drawn as a blank stand-in
    std::vector<Line> lines;
    std::vector<unsigned char> bitmap;

    bool EnsureLoaded() {
        if (!loaded) {
            loaded = true;
            ok = faces[0].Load(kRegularPath);
            if (!ok) {
                Debug::LogError(std::string("cannot read the UI font ") + kRegularPath +
                                " (Debian package fonts-dejavu-core); texts will not show");
            } else if (!faces[1].Load(kBoldPath)) {
                Debug::LogWarning(std::string("cannot read the bold UI font ") + kBoldPath +
                                  "; bold text uses the regular face");
                // With a copy in its place, index 1 stays usable and no caller has to ask whether
                // the bold face exists.
                faces[1] = faces[0];
            }
        }
        return ok;
    }

    // Fills `chars` with one entry per character that takes part in the layout, with advances
    // already in layout units. Line breaking and placing work from these entries alone and do not
    // look at the runs again.
    void Flatten(const std::vector<TextRun>& runs, float fontSize) {
        chars.clear();
        standIns = 0;
        for (const TextRun& run : runs) {
            const int face = run.bold ? 1 : 0;
            const Face& f = faces[face];
            // NextCodePoint moves `i` on by at least one byte, so the loop ends even on malformed
            // text.
            for (std::size_t i = 0; i < run.text.size();) {
                char32_t cp = NextCodePoint(run.text, i);
                if (cp == '\r' || TakesNoRoom(cp)) {
                    continue;
                }
                Char c;
                c.face = face;
                c.color = run.color;
                c.italic = run.italic;
                c.newline = cp == '\n';
                // A newline stays in the list without glyph or advance, because BreakLines needs
                // it to end a line.
                if (c.newline) {
                    chars.push_back(c);
                    continue;
                }
                c.space = cp == ' ' || cp == '\t';
                // A tab is as wide as one space; there are no tab stops.
                if (cp == '\t') {
                    cp = ' ';
                }
                c.glyph = f.rasterizer.FindGlyph(cp);
                // Glyph 0 is the font's "missing" glyph. The replacement comes from the same face,
                // and the advance below is that of the replacement.
                if (c.glyph == 0) {
                    const StandIn standIn = StandInFor(cp, run.color);
                    standIns += standIn.keepsMeaning ? 0 : 1;
                    c.glyph = f.rasterizer.FindGlyph(standIn.cp);
                    c.color = standIn.color;
                }
                c.advance =
                    static_cast<float>(f.rasterizer.Advance(c.glyph)) * f.emScale * fontSize;
                // Kerning goes onto the previous character's advance, where it moves the pen
                // before this one is placed. It needs both glyphs from one face, as glyph numbers
                // of different fonts have nothing to do with each other, and it does not reach
                // across a newline.
                if (!chars.empty() && !chars.back().newline && chars.back().face == face) {
                    const int kern = f.rasterizer.Kerning(chars.back().glyph, c.glyph);
                    chars.back().advance += static_cast<float>(kern) * f.emScale * fontSize;
                }
                chars.push_back(c);
            }
        }
    }

    void PushLine(std::size_t begin, std::size_t end) {
        // Trailing spaces would otherwise push centred and right-aligned lines to the left.
        while (end > begin && chars[end - 1].space) {
            --end;
        }
        float width = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            width += chars[i].advance;
        }
        lines.push_back({begin, end, width});
    }

    // Greedy breaking: a line ends at "\n", or (when wrapping) at the last space before the
    // word that would overflow the box. A word wider than the box gets a line of its own.
    void BreakLines(bool wrap, float maxWidth) {
        lines.clear();
        std::size_t begin = 0;
        float width = 0.0f;
        // SIZE_MAX means that this line has no space to break at yet, which is why a single
        // overlong word is left whole.
        std::size_t lastSpace = SIZE_MAX;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const Char& c = chars[i];
            if (c.newline) {
                PushLine(begin, i);
                begin = i + 1;
                width = 0.0f;
                lastSpace = SIZE_MAX;
                continue;
            }
            // With advances of 10 and a box of 40, "aa bb" reaches width 40 before the last "b";
            // 50 is too wide, so the line ends at the space and the next one starts at the first
            // "b". A space never starts a break itself. The small tolerance keeps rounding from
            // wrapping text whose box is exactly as wide as the text.
            if (wrap && !c.space && lastSpace != SIZE_MAX && width + c.advance > maxWidth + 1e-3f) {
                PushLine(begin, lastSpace);
                begin = lastSpace + 1;
                while (begin < i && chars[begin].space) {
                    ++begin;
                }
                width = 0.0f;
                // The part of the word already read moves to the new line, so its width is counted
                // again from there.
                for (std::size_t k = begin; k < i; ++k) {
                    width += chars[k].advance;
                }
                lastSpace = SIZE_MAX;
            }
            if (c.space) {
                lastSpace = i;
            }
            width += c.advance;
        }
        // Runs even when nothing is left, so there is at least one line: empty text gives one
        // empty line, and a final newline adds one.
        PushLine(begin, chars.size());
    }

    // Room for a w x h bitmap in the atlas: grows the atlas, or as a last resort throws every
    // baked glyph away. Returns the top left.
    glm::ivec2 Reserve(int w, int h) {
        for (;;) {
            // On a 1024-wide atlas, a bitmap 30 wide at shelfX 1000 would need 1031, so a new
            // shelf opens below the tallest glyph of the current one. If the bitmap does not fit
            // there either, the atlas is enlarged or emptied and the loop tries again.
            if (shelfX + w + kGlyphPadding > atlas.width()) {
                shelfY += shelfHeight + kGlyphPadding;
                shelfX = kGlyphPadding;
                shelfHeight = 0;
            }
            if (shelfY + h + kGlyphPadding <= atlas.height() &&
                shelfX + w + kGlyphPadding <= atlas.width()) {
                const glm::ivec2 at(shelfX, shelfY);
                shelfX += w + kGlyphPadding;
                shelfHeight = std::max(shelfHeight, h);
                return at;
            }
            if (atlas.width() < kMaxAtlasSize) {
                Grow();
            } else {
                Clear();
            }
        }
    }

    // Doubles the atlas, keeping its glyphs where they are. Vertices already handed to this
    // frame's lists address the old size; their coordinates are scaled to the new one.
    void Grow() {
        const int oldWidth = atlas.width();
        const int oldHeight = atlas.height();
        // A copy, because the rows have to be put back into a buffer that Resize has laid out
        // anew.
        const std::vector<std::uint8_t> old = atlas.pixels();
        atlas.Resize(oldWidth * 2, oldHeight * 2);
        std::vector<std::uint8_t>& pixels = atlas.mutablePixels();
        const auto rowBytes = static_cast<std::size_t>(oldWidth) * 4;
        for (int y = 0; y < oldHeight; ++y) {
            // A row is now twice as long, so each one moves: with 1024 texels of 4 bytes, row 1
            // goes from byte 4096 to byte 8192. Texel coordinates, and with them the cached
            // glyphs, stay right.
            std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                        pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes * 2));
        }
        // Each ratio is one half: texel 512 was at 0.5 of 1024 and is at 0.25 of 2048.
        const glm::vec2 ratio(static_cast<float>(oldWidth) / static_cast<float>(atlas.width()),
                              static_cast<float>(oldHeight) / static_cast<float>(atlas.height()));
        FrameDrawLists& lists = FrameDrawLists::Current();
        for (DrawList* list : {&lists.world, &lists.ui, &lists.overlay}) {
            RescaleUvs(*list, ratio);
        }
        // shelfHeight is kept, so that Reserve steps below the glyphs of the current shelf.
        shelfX = atlas.width(); // the next glyph starts a new shelf across the whole width
    }

    void RescaleUvs(DrawList& list, glm::vec2 ratio) const {
        for (const DrawCommand& command : list.commands) {
            if (command.texture != &atlas || command.indexCount == 0) {
                continue;
            }
            const auto first = list.indices.begin() + command.firstIndex;
            // Walks the range of vertices and not the indices, because the triangles of a quad
            // share corners, and a shared corner must be scaled only once. This relies on the
            // vertices between the lowest and highest index belonging to this command alone.
            const auto [lo, hi] = std::minmax_element(first, first + command.indexCount);
            for (std::uint32_t v = *lo; v <= *hi; ++v) {
                list.vertices[v].uv *= ratio;
            }
        }
    }

    void Clear() {
        Debug::LogWarning("the text atlas is full; baking its glyphs again");
        baked.clear();
        atlas.Resize(atlas.width(), atlas.height());
        shelfX = shelfY = kGlyphPadding;
        shelfHeight = 0;
        // Tells Bake, and callers of generation(), that texel positions handed out earlier no
        // longer hold.
        ++generation;
    }

    // The returned reference points into the cache. It survives further insertions, but not a
    // Clear, so use it before baking again.
    const Baked& Bake(int face, int pixelSize, int glyph) {
        // The glyph fills the low 24 bits, the pixel size the next 16, and the face sits above
        // them, so different combinations cannot collide while each stays in its range.
        const std::uint64_t key = (static_cast<std::uint64_t>(face) << 40) |
                                  (static_cast<std::uint64_t>(pixelSize) << 24) |
                                  static_cast<std::uint64_t>(glyph);
        if (auto found = baked.find(key); found != baked.end()) {
            return found->second;
        }
        const FontRasterizer& rasterizer = faces[face].rasterizer;
        const float scale = rasterizer.ScaleForPixels(static_cast<float>(pixelSize));
        const FontRasterizer::Box box = rasterizer.BitmapBox(glyph, scale);
        Baked result;
        result.offset = {box.x0, box.y0};
        const int w = box.x1 - box.x0;
        const int h = box.y1 - box.y0;
        // A glyph with an empty box takes no room in the atlas and is stored with zero texels, so
        // it is not measured again.
        if (w > 0 && h > 0) {
            const std::uint32_t before = generation;
            const glm::ivec2 at = Reserve(w, h);
            if (generation != before) {
                return Bake(face, pixelSize, glyph); // the cache was emptied under us
            }
            bitmap.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            rasterizer.Rasterize(glyph, scale, w, h, bitmap.data());
            CopyToAtlas(at, w, h);
            result.texels = {at.x, at.y, w, h};
        }
        return baked.emplace(key, result).first->second;
    }

    void CopyToAtlas(glm::ivec2 at, int w, int h) {
        std::vector<std::uint8_t>& pixels = atlas.mutablePixels();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto texel =
                    (static_cast<std::size_t>(at.y + y) * static_cast<std::size_t>(atlas.width()) +
                     static_cast<std::size_t>(at.x + x)) *
                    4;
                // The colour is plain white and the glyph's coverage goes into alpha, so one
                // bitmap serves text of any colour through the colour on its vertices.
                pixels[texel] = pixels[texel + 1] = pixels[texel + 2] = 255;
                pixels[texel + 3] = bitmap[static_cast<std::size_t>(y * w + x)];
            }
        }
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {
    impl_->atlas.setName("font atlas");
}
Font::~Font() = default;

Font& Font::Shared() {
    // Built on first use. The font files are read later still, by the first call that needs them.
    static Font font;
    return font;
}

// Loads the fonts if that has not been tried yet. A missing bold face does not count against it.
bool Font::available() {
    return impl_->EnsureLoaded();
}

const Texture& Font::atlas() const {
    return impl_->atlas;
}

std::uint32_t Font::generation() const {
    return impl_->generation;
}

// Places the glyphs in the block's own units with y pointing up, and returns the measured extent.
// `out` is emptied first, so without a font or with a size of zero or less it comes back empty, as
// does the extent.
TextExtent Font::Layout(const std::vector<TextRun>& runs, const TextBlock& block,
                        std::vector<PlacedGlyph>& out) {
    out.clear();
    Impl& m = *impl_;
    if (!m.EnsureLoaded() || block.fontSize <= 0.0f) {
        return {};
    }
    m.Flatten(runs, block.fontSize);
    m.BreakLines(block.wrap, block.box.size().x);

    // The regular face sets the line metrics for bold text too, so that a bold word does not shift
    // the lines.
    const Impl::Face& metrics = m.faces[0];
    const float ascent = metrics.ascent * block.fontSize;
    const float descent = metrics.descent * block.fontSize;
    const float lineHeight =
        (metrics.ascent - metrics.descent + metrics.lineGap) * block.fontSize * block.lineSpacing;
    const auto lineCount = static_cast<int>(m.lines.size());
    // Reaches from the ascent of the first line to the descent of the last; descent is negative,
    // so subtracting it adds. With ascent 0.9, descent -0.2, no gap, size 20 and spacing 1, three
    // lines take 22 + 2 * 22 = 66.
    const float height = ascent - descent + lineHeight * static_cast<float>(lineCount - 1);

    const int column = static_cast<int>(block.alignment) % 3;
    const int row = static_cast<int>(block.alignment) / 3;
    const UiRect& box = block.box;
    // The top edge of the text block. Text taller than its box runs out at the bottom, evenly at
    // both ends, or at the top, depending on the row.
    const float top = row == 0   ? box.max.y
                      : row == 1 ? box.center().y + height * 0.5f
                                 : box.min.y + height;

    TextExtent extent{lineCount, {0.0f, height}, {}, m.standIns};
    // The horizontal bounds start the wrong way round, so that the first line sets both of them
    // and later lines only widen them.
    extent.bounds.min = {box.max.x, top - height};
    extent.bounds.max = {box.min.x, top};
    // Bitmaps are chosen by size on screen, then scaled back to layout units: size 20 at 2 pixels
    // per unit asks for 40, bakes at 41, and each baked pixel covers 20 / 41 units. The text keeps
    // its laid-out size whatever rung was picked.
    const int bakeSize = BakeSizeFor(block.fontSize * block.pixelsPerUnit);
    const float unitsPerPixel = block.fontSize / static_cast<float>(bakeSize);
    for (int l = 0; l < lineCount; ++l) {
        const Impl::Line& line = m.lines[static_cast<std::size_t>(l)];
        extent.size.x = std::max(extent.size.x, line.width);
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);
        float pen = column == 0   ? box.min.x
                    : column == 1 ? box.center().x - line.width * 0.5f
                                  : box.max.x - line.width;
        extent.bounds.min.x = std::min(extent.bounds.min.x, pen);
        extent.bounds.max.x = std::max(extent.bounds.max.x, pen + line.width);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Impl::Char& c = m.chars[i];
            if (!c.space) {
                const Impl::Baked& glyph = m.Bake(c.face, bakeSize, c.glyph);
                if (glyph.texels.z > 0) {
                    PlacedGlyph placed;
                    placed.min.x = pen + static_cast<float>(glyph.offset.x) * unitsPerPixel;
                    // Bitmap offsets count downwards and layout units upwards, hence the minus: an
                    // offset of -15 puts the top edge 15 baked pixels above the baseline.
                    placed.max.y = baseline - static_cast<float>(glyph.offset.y) * unitsPerPixel;
                    placed.max.x =
                        placed.min.x + static_cast<float>(glyph.texels.z) * unitsPerPixel;
                    placed.min.y =
                        placed.max.y - static_cast<float>(glyph.texels.w) * unitsPerPixel;
                    // Kept in texels and not as texture coordinates, so that the glyph stays
                    // usable when the atlas grows before Append.
                    placed.texels = glyph.texels;
                    placed.color = c.color;
                    placed.baseline = baseline;
                    placed.italic = c.italic;
                    out.push_back(placed);
                }
            }
            // Spaces and glyphs without pixels move the pen too; they just leave no quad.
            pen += c.advance;
        }
    }
    return extent;
}

void Font::Append(DrawList& list, const std::vector<PlacedGlyph>& glyphs, const glm::mat4& toTarget,
                  glm::vec4 clip, bool snapToPixels) const {
    // The atlas size is read here and not at layout time, as it may have grown in between.
    const Texture& texture = impl_->atlas;
    const glm::vec2 texelSize(1.0f / static_cast<float>(texture.width()),
                              1.0f / static_cast<float>(texture.height()));
    // These two entries are zero when the matrix neither rotates nor shears in the plane. For
    // tilted text, rounding would make the letters jump against each other.
    const bool snap = snapToPixels && toTarget[0][1] == 0.0f && toTarget[1][0] == 0.0f;
    for (const PlacedGlyph& g : glyphs) {
        // Italics are the upright bitmap sheared about the baseline: a corner 10 units above it
        // moves 2.1 to the right, one below it moves left.
        const float lean = g.italic ? kItalicSlant : 0.0f;
        const auto at = [&](float x, float y) {
            return glm::vec3(toTarget * glm::vec4(x + lean * (y - g.baseline), y, 0.0f, 1.0f));
        };
        glm::vec3 corners[4] = {at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y),
                                at(g.min.x, g.max.y)};
        if (snap) {
            // All four corners move by the same amount, so the glyph keeps its size. A top left
            // corner at (10.3, 20.6) goes to (10, 21), and the others follow by (-0.3, 0.4).
            const glm::vec3 shift(glm::round(glm::vec2(corners[3])) - glm::vec2(corners[3]), 0.0f);
            for (glm::vec3& corner : corners) {
                corner += shift;
            }
        }
        const glm::vec2 uvMin = glm::vec2(g.texels.x, g.texels.y) * texelSize;
        const glm::vec2 uvMax =
            glm::vec2(g.texels.x + g.texels.z, g.texels.y + g.texels.w) * texelSize;
        // Texture rows run from the top: v grows downwards.
        list.AddQuad({corners[0], {uvMin.x, uvMax.y}, g.color},
                     {corners[1], {uvMax.x, uvMax.y}, g.color},
                     {corners[2], {uvMax.x, uvMin.y}, g.color},
                     {corners[3], {uvMin.x, uvMin.y}, g.color}, &texture, clip);
    }
}
