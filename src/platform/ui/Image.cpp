/*
 * Makes the built-in sprite textures, loads the others from PNG files, and turns an Image into
 * textured triangles on a draw list. A static initialiser registers LoadTexture as the loader for
 * textures, so sprite names from scene data arrive there. AppendMesh does the drawing: it cuts the
 * rectangle from DrawnRect into patches with texture coordinates, builds the fill as convex
 * pieces, clips each patch to each piece and fans the result into triangles. Geometry stays in the
 * element's own frame with y up, and counter-clockwise, until ScreenVertex maps it to the screen.
 * The triangles gather in one scratch buffer that all images share.
 */
#include "platform/ui/Image.h"

#include "platform/core/Asset.h"
#include "platform/core/AssetPath.h"
#include "platform/core/Reflection.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/backend/PngDecoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

std::vector<std::pair<std::string, int>> EnumNames<FillMethod>::Get() {
    return {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}};
}

// The tint and the moving fill are left out on purpose: they are run-time state, set through
// setTint and ShowMovingFill.
REFLECT_BEGIN(Image, Behaviour) {
    t.Field("color", &Image::color);
    t.Field("sprite", &Image::sprite);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("cornerRadius", &Image::cornerRadius);
    t.Field("raycastTarget", &Image::raycastTarget);
    t.Field("fitToLabel", &Image::fitToLabel);
    t.Field("labelPadding", &Image::labelPadding);
}

namespace {

// ---- sprites ----

constexpr int kCircleSize = 128;
constexpr int kRoundedRadius = 32; // texels; the sprite is this radius twice plus a 2-texel middle
// Both the name LoadTexture answers to and the one SliceBorder tests, so the sprite is made and
// sliced under the same name.
constexpr const char* kRoundedName = "rounded";

// Coverage of a texel by a shape `distance` texels outside its edge (negative inside): a
// one-texel ramp keeps the edge smooth when the sprite is scaled.
std::uint8_t Coverage(float distance) {
    // On the edge itself (distance 0) this gives 128; half a texel inside gives 255 and half a
    // texel outside gives 0.
    return static_cast<std::uint8_t>(std::lround(std::clamp(0.5f - distance, 0.0f, 1.0f) * 255));
}

// `distanceOutside` gets texel centres, counted from the top left. Colour is white even where
// alpha is 0, so filtering between neighbouring texels changes only the coverage and cannot darken
// the edge.
template <class Distance>
std::shared_ptr<Texture> MakeWhiteShape(int width, int height, Distance distanceOutside) {
    auto texture = std::make_shared<Texture>(width, height);
    std::vector<std::uint8_t>& pixels = texture->mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y * width + x) * 4;
            pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
            pixels[at + 3] = Coverage(
                distanceOutside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }
    return texture;
}

std::shared_ptr<Texture> MakeCircle() {
    const float centre = kCircleSize * 0.5f;
    return MakeWhiteShape(kCircleSize, kCircleSize, [centre](float x, float y) {
        // The radius is 63, one texel short of the half size, so the ramp ends before the
        // texture's border and the disc is not cut flat at its four extremes.
        return std::hypot(x - centre, y - centre) - (centre - 1.0f);
    });
}

// A magnifying glass: a ring with a handle running down to the right, white on clear, for
// labels whose font has no such pictograph.
std::shared_ptr<Texture> MakeMagnifier() {
    constexpr float kSize = 128.0f;
    const glm::vec2 lens(52.0f, 52.0f);
    constexpr float kLensRadius = 34.0f;
    constexpr float kRim = 9.0f;
    // 0.7071 is the cosine of 45 degrees: the handle starts on the rim's outer edge, 38.5 texels
    // from the lens centre, at about (79, 79).
    const glm::vec2 handleFrom = lens + glm::vec2(kLensRadius + kRim * 0.5f) * 0.7071f;
    const glm::vec2 handleTo(kSize - 14.0f, kSize - 14.0f);
    constexpr float kHandleHalfWidth = 10.0f;
    const int size = static_cast<int>(kSize);
    return MakeWhiteShape(size, size, [=](float x, float y) {
        const glm::vec2 p(x, y);
        // Distance to the lens circle less half the rim: negative between radii 29.5 and 38.5,
        // which makes a ring.
        const float ring = std::abs(glm::distance(p, lens) - kLensRadius) - kRim * 0.5f;
        const glm::vec2 along = handleTo - handleFrom;
        // The nearest point on the handle's axis, as a fraction of its length. Clamping it to the
        // ends gives the handle round caps.
        const float t =
            std::clamp(glm::dot(p - handleFrom, along) / glm::dot(along, along), 0.0f, 1.0f);
        const float handle = glm::distance(p, handleFrom + along * t) - kHandleHalfWidth;
        // The smaller of two distances is the distance to the union of the shapes.
        return std::min(ring, handle);
    });
}

// The distance is measured from the 2-texel middle square (32 to 34 on each axis), so it is round
// at the corners and straight along the sides. The radius of 31 leaves the outermost texels clear
// for the ramp.
std::shared_ptr<Texture> MakeRounded() {
    const int size = kRoundedRadius * 2 + 2;
    const float inner0 = kRoundedRadius;
    const float inner1 = static_cast<float>(size - kRoundedRadius);
    return MakeWhiteShape(size, size, [=](float x, float y) {
        const float dx = std::max({inner0 - x, 0.0f, x - inner1});
        const float dy = std::max({inner0 - y, 0.0f, y - inner1});
        return std::hypot(dx, dy) - (kRoundedRadius - 1.0f);
    });
}

// A texture name from scene data only ever names a file under assets/textures/.
bool IsSafeTextureName(const std::string& name) {
    // Refuses absolute paths and ".." anywhere, even inside a file name such as "a..b".
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        return false;
    }
    // Backslashes and colons fail here too. The cast matters because isalnum is undefined for
    // negative char values.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               c == '/' || c == ' ';
    });
}

// Built-in names are matched first and exactly, so "circle" is the made disc while "circle.png" is
// looked up as a file. Failure returns null, with the reason in `error`.
std::shared_ptr<Asset> LoadTexture(const std::string& name, std::string& error) {
    if (name == "circle") {
        return MakeCircle();
    }
    if (name == kRoundedName) {
        return MakeRounded();
    }
    if (name == "magnifier") {
        return MakeMagnifier();
    }
    if (!IsSafeTextureName(name)) {
        error = "texture name '" + name + "' must be a path under assets/textures/";
        return nullptr;
    }
    std::string path;
    if (!AssetPath::Resolve(Assets::Root() + "/textures",
                            name + (name.ends_with(".png") ? "" : ".png"), path, error)) {
        return nullptr;
    }
    DecodedPng png;
    std::string why;
    if (!DecodePngFile(path, png, why)) {
        error = "cannot read texture '" + name + "' (" + path + "): " + why;
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(png.width, png.height);
    // Relies on the decoder giving four bytes per texel, width times height of them, to fill the
    // texture exactly.
    std::copy(png.rgba.begin(), png.rgba.end(), texture->mutablePixels().begin());
    return texture;
}

// The constant exists only so that the registration runs during static initialisation; its value
// carries nothing.
const bool kTextureLoaderRegistered = [] {
    Assets::RegisterLoader(Texture::kKind, LoadTexture);
    return true;
}();

// ---- meshes ----

// A piece of the picture: a local rectangle and the texture coordinates at its bottom-left
// and top-right corners (texture rows run from the top, so v falls as y rises).
struct Patch {
    glm::vec2 min, max;
    glm::vec2 uvAtMin, uvAtMax;

    // Linear across the patch: with v running from 1 at the bottom to 0 at the top, a point a
    // quarter of the way up gets v = 0.75. The lower limit on the size avoids dividing by zero in
    // a flat patch.
    glm::vec2 UvAt(glm::vec2 p) const {
        return glm::mix(uvAtMin, uvAtMax, (p - min) / glm::max(max - min, glm::vec2(1e-6f)));
    }
};

// A convex polygon, counter-clockwise.
struct Polygon {
    // Add does not check this capacity. A quad clipped by a fill piece gains at most one point per
    // clip edge, and pieces have about four edges, so 16 is ample; larger shapes would need more.
    std::array<glm::vec2, 16> points{};
    int count = 0;
    void Add(glm::vec2 p) { points[static_cast<std::size_t>(count++)] = p; }
};

// Returns how many patches were filled: one for a sprite that stretches whole or for no sprite, up
// to nine for a sliced one.
int BuildPatches(const Image& image, const UiRect& rect, std::array<Patch, 9>& patches) {
    const Texture* sprite = image.sprite.get();
    const int border = sprite != nullptr ? Image::SliceBorder(*sprite) : 0;
    if (border <= 0) {
        patches[0] = {rect.min, rect.max, {0.0f, 1.0f}, {1.0f, 0.0f}};
        return 1;
    }
    const glm::vec2 size = rect.size();
    // A 200 by 40 rectangle with cornerRadius 24 gets r = 20. The middle row then has no height
    // and is dropped below, leaving six patches that form a pill.
    const float r = std::clamp(image.cornerRadius, 0.0f, std::min(size.x, size.y) * 0.5f);
    // The border as a fraction of the texture: 32 of 66 texels, about 0.485. It stays fixed while
    // r sets the corner's size on screen.
    const float bu = static_cast<float>(border) / static_cast<float>(sprite->width());
    const float bv = static_cast<float>(border) / static_cast<float>(sprite->height());
    const float xs[4] = {rect.min.x, rect.min.x + r, rect.max.x - r, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + r, rect.max.y - r, rect.max.y};
    const float us[4] = {0.0f, bu, 1.0f - bu, 1.0f};
    const float vs[4] = {1.0f, 1.0f - bv, bv, 0.0f};
    int count = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Skips columns and rows without extent. With r = 0 only the centre patch is left,
            // which gives square corners.
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) {
                patches[static_cast<std::size_t>(count++)] = {
                    {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}};
            }
        }
    }
    return count;
}

// Bottom left, bottom right, top right, top left: counter-clockwise with y up, as ClipPolygon
// needs of its clip shape.
Polygon RectPolygon(glm::vec2 min, glm::vec2 max) {
    Polygon p;
    p.Add(min);
    p.Add({max.x, min.y});
    p.Add(max);
    p.Add({min.x, max.y});
    return p;
}

// Where a ray from the centre at `degrees` leaves the rectangle, measured in the rectangle's
// own square proportions so that a quarter of the fill is always a quarter of the picture.
glm::vec2 RadialPoint(const UiRect& rect, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const glm::vec2 d(std::cos(a), std::sin(a));
    // Scales the direction until its larger component is 1, which puts it on the edge of a 2 by 2
    // square. At 45 degrees that is (1, 1), so the ray meets the rectangle's corner whatever its
    // proportions.
    const glm::vec2 onSquare = d / std::max(std::abs(d.x), std::abs(d.y));
    return rect.center() + onSquare * rect.size() * 0.5f;
}

// The part of a fill from fraction `from` to `to` (0..1, from <= to) as convex pieces: a
// radial fill splits into wedges of at most 90 degrees. Returns the number of pieces.
int BuildFillPieces(const Image& image, const UiRect& rect, float from, float to,
                    std::array<Polygon, 4>& pieces) {
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    const glm::vec2 size = rect.size();
    // Also the usual way out for the changed stretch of a bar at rest, where both ends are equal.
    if (to <= from) {
        return 0;
    }
    switch (image.fillMethod) {
    case FillMethod::None:
        return 0;
    // Origin 1 measures back from the right edge: for a width of 200 starting at x = 0, the first
    // quarter covers x from 150 to 200. Any other origin measures from the left.
    case FillMethod::Horizontal:
        pieces[0] = image.fillOrigin == 1 ? RectPolygon({rect.max.x - size.x * to, rect.min.y},
                                                        {rect.max.x - size.x * from, rect.max.y})
                                          : RectPolygon({rect.min.x + size.x * from, rect.min.y},
                                                        {rect.min.x + size.x * to, rect.max.y});
        return 1;
    case FillMethod::Vertical:
        pieces[0] = image.fillOrigin == 1 ? RectPolygon({rect.min.x, rect.max.y - size.y * to},
                                                        {rect.max.x, rect.max.y - size.y * from})
                                          : RectPolygon({rect.min.x, rect.min.y + size.y * from},
                                                        {rect.max.x, rect.min.y + size.y * to});
        return 1;
    case FillMethod::Radial360:
        break;
    }
    static constexpr float kOriginAngles[4] = {270.0f, 0.0f, 90.0f,
                                               180.0f}; // bottom right top left
    const float start = kOriginAngles[std::clamp(image.fillOrigin, 0, 3)];
    const float sweep = 360.0f * (to - from);
    // Angles grow counter-clockwise, so a clockwise fill begins at its far end and sweeps up to
    // the origin, which keeps the wedges counter-clockwise. From the top (90), the first clockwise
    // quarter runs from 0 to 90 degrees, the top right of the picture.
    const float first = image.fillClockwise ? start - 360.0f * to : start + 360.0f * from;
    // The small tolerance keeps rounding from adding a sliver wedge when the sweep is a multiple
    // of 90. A sweep is at most 360, so the count fits the four pieces.
    const int count = static_cast<int>(std::ceil(sweep / 90.0f - 1e-4f));
    for (int k = 0; k < count; ++k) {
        const float lo = first + sweep * static_cast<float>(k) / static_cast<float>(count);
        const float hi = first + sweep * static_cast<float>(k + 1) / static_cast<float>(count);
        Polygon& piece = pieces[static_cast<std::size_t>(k)];
        piece = Polygon();
        piece.Add(rect.center());
        piece.Add(RadialPoint(rect, lo));
        // Adds the rectangle's corner where one lies strictly inside the wedge; without it the
        // wedge would cut straight across. The scan starts at -675, below the lowest possible `lo`
        // of -360.
        for (float corner = 45.0f - 360.0f * 2; corner < hi; corner += 90.0f) {
            if (corner > lo) {
                piece.Add(RadialPoint(rect, corner));
            }
        }
        piece.Add(RadialPoint(rect, hi));
    }
    return count;
}

// Positive when `b` points counter-clockwise of `a`.
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Sutherland-Hodgman: the part of `subject` inside the convex `clip`.
Polygon ClipPolygon(const Polygon& subject, const Polygon& clip) {
    Polygon out = subject;
    for (int e = 0; e < clip.count && out.count > 0; ++e) {
        const glm::vec2 a = clip.points[static_cast<std::size_t>(e)];
        const glm::vec2 b = clip.points[static_cast<std::size_t>((e + 1) % clip.count)];
        // Zero or more on the left of the edge from a to b, which is the inside of a
        // counter-clockwise clip.
        const auto side = [&](glm::vec2 p) { return Cross(b - a, p - a); };
        // A copy, since `out` is rewritten while its previous points are read.
        const Polygon in = out;
        out.count = 0;
        for (int i = 0; i < in.count; ++i) {
            const glm::vec2 p = in.points[static_cast<std::size_t>(i)];
            const glm::vec2 q = in.points[static_cast<std::size_t>((i + 1) % in.count)];
            const float sp = side(p);
            const float sq = side(q);
            if (sp >= 0.0f) {
                out.Add(p);
            }
            if ((sp >= 0.0f) != (sq >= 0.0f)) {
                // The signs differ here, so the divisor cannot be zero. With sp = 3 and sq = -1
                // the crossing lies 0.75 of the way from p to q.
                out.Add(p + (q - p) * (sp / (sp - sq)));
            }
        }
    }
    return out;
}

struct MeshScratch {
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Kept between calls so the vectors hold on to their memory. Meshes must therefore be built one at
// a time, and each build has to clear it first.
MeshScratch& Scratch() {
    static MeshScratch scratch;
    return scratch;
}

// Texture coordinates are taken from the point before it is mapped, because the patch is in the
// element's frame.
DrawVertex ScreenVertex(const UiElement& e, const Patch& patch, glm::vec2 p, glm::vec4 color) {
    return {glm::vec3(glm::vec2(e.toScreen * glm::vec4(p, 0.0f, 1.0f)), 0.0f), patch.UvAt(p),
            color};
}

void AppendPolygon(MeshScratch& mesh, const UiElement& e, const Patch& patch, const Polygon& poly,
                   glm::vec4 color) {
    // Clipping leaves fewer than three points where a patch and a fill piece do not meet.
    if (poly.count < 3) {
        return;
    }
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i < poly.count; ++i) {
        mesh.vertices.push_back(
            ScreenVertex(e, patch, poly.points[static_cast<std::size_t>(i)], color));
    }
    // A fan from the first point, valid because the polygon is convex: five points give three
    // triangles. Indices start from `base`, as earlier polygons are already in the mesh.
    for (int i = 1; i + 1 < poly.count; ++i) {
        mesh.indices.insert(mesh.indices.end(), {base, base + static_cast<std::uint32_t>(i),
                                                 base + static_cast<std::uint32_t>(i + 1)});
    }
}

} // namespace

int Image::SliceBorder(const Texture& sprite) {
    return sprite.name() == kRoundedName ? kRoundedRadius : 0;
}

// Stays in force until StopMovingFill, so an animation calls this again with each new `shown`.
void Image::ShowMovingFill(float shown, glm::vec4 changeColor) {
    moving_ = true;
    shown_ = shown;
    changeColor_ = changeColor;
}

UiRect Image::DrawnRect(const UiElement& element) const {
    if (!fitToLabel) {
        return element.rect;
    }
    Text* label = element.text;
    // A label of only spaces and line breaks counts as empty, as does a disabled one; the empty
    // rectangle then makes AppendMesh draw nothing.
    const bool shown = label != nullptr && label->isActiveAndEnabled() &&
                       label->text.find_first_not_of(" \n") != std::string::npos;
    if (!shown) {
        return {};
    }
    const UiRect lines = label->LayOut(element).bounds;
    return {lines.min - labelPadding, lines.max + labelPadding};
}

void Image::AppendMesh(DrawList& list, const UiElement& element) const {
    const glm::vec4 drawn = color * tint_;
    const UiRect rect = DrawnRect(element);
    // Tests the fill colour's alpha alone, so a clear image also hides its changed stretch.
    if (drawn.a <= 0.0f || rect.size().x <= 0.0f || rect.size().y <= 0.0f) {
        return;
    }
    std::array<Patch, 9> patches;
    const int patchCount = BuildPatches(*this, rect, patches);
    // The fill in the colour up to the lower of the shown and the written value; while the
    // bar moves, the stretch between the two in the change colour.
    const float written = fillAmount;
    // A bar falling from 0.8 to a written 0.3 draws 0 to 0.3 in its colour and 0.3 to 0.8 in the
    // change colour; one rising from 0.2 to 0.6 changes colour at 0.2. At rest both ends are equal
    // and no stretch is drawn.
    const float low = moving_ ? std::min(shown_, written) : written;
    const float high = moving_ ? std::max(shown_, written) : written;
    std::array<Polygon, 4> pieces;
    const int pieceCount = BuildFillPieces(*this, rect, 0.0f, low, pieces);
    std::array<Polygon, 4> changed;
    const int changedCount = BuildFillPieces(*this, rect, low, high, changed);
    const glm::vec4 changeDrawn = changeColor_ * tint_;
    // Needs no clipping: there is no fill method, or the fill is complete. Without a fill method a
    // moving value has no effect.
    const bool whole = fillMethod == FillMethod::None || low >= 1.0f;
    if (!whole && pieceCount == 0 && changedCount == 0) {
        return; // nothing of the fill shows
    }
    MeshScratch& mesh = Scratch();
    mesh.vertices.clear();
    mesh.indices.clear();
    for (int i = 0; i < patchCount; ++i) {
        const Patch& patch = patches[static_cast<std::size_t>(i)];
        // Clipping the patch, rather than resizing it, keeps the texture in place, so a growing
        // fill uncovers the picture instead of stretching it.
        const Polygon quad = RectPolygon(patch.min, patch.max);
        if (whole) {
            AppendPolygon(mesh, element, patch, quad, drawn);
            continue;
        }
        for (int k = 0; k < pieceCount; ++k) {
            AppendPolygon(mesh, element, patch,
                          ClipPolygon(quad, pieces[static_cast<std::size_t>(k)]), drawn);
        }
        for (int k = 0; k < changedCount; ++k) {
            AppendPolygon(mesh, element, patch,
                          ClipPolygon(quad, changed[static_cast<std::size_t>(k)]), changeDrawn);
        }
    }
    if (!mesh.indices.empty()) {
        list.AddTriangles(mesh.vertices, mesh.indices, sprite.get(), element.clip);
    }
}
