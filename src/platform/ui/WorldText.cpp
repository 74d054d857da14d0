/*
 * Caches a label's glyph layout and places it in the world afresh on each append. AppendMesh lays
 * the text out again only when a field differs from its laidOut copy or the shared font's
 * generation has changed. The transform is not part of that check, so a label that only moves or
 * turns keeps its glyphs.
 */
#include "platform/ui/WorldText.h"

#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiState.h"

#include <glm/gtc/matrix_transform.hpp>

REFLECT_BEGIN(WorldText, Behaviour) {
    t.Field("text", &WorldText::text);
    t.Field("color", &WorldText::color);
    t.Field("fontSize", &WorldText::fontSize);
    t.Field("fontStyle", &WorldText::fontStyle);
    t.Field("alignment", &WorldText::alignment);
    t.Field("richText", &WorldText::richText);
    t.Field("lineSpacing", &WorldText::lineSpacing);
    t.Field("billboard", &WorldText::billboard);
}

namespace {
// World text is seen at any distance; it bakes at one generous size and scales.
constexpr float kBakePixelsPerEm = 64.0f;
} // namespace

const std::vector<WorldText*>& WorldText::Enabled() {
    return UiState::Current().worldLabels;
}

void WorldText::OnEnable() {
    UiState::Current().worldLabels.push_back(this);
}

void WorldText::OnDisable() {
    // Removal keeps the other labels in the order they were enabled.
    std::erase(UiState::Current().worldLabels, this);
}

bool WorldText::LayoutIsCurrent() const {
    // A new label has laidOutSize_ at -1, so with the default fontSize of 0.25 its first append
    // lays it out.
    return laidOutText_ == text && laidOutColor_ == color && laidOutSize_ == fontSize &&
           laidOutStyle_ == fontStyle && laidOutAlignment_ == alignment &&
           laidOutRich_ == richText && laidOutSpacing_ == lineSpacing &&
           laidOutGeneration_ == Font::Shared().generation();
}

void WorldText::Relayout() {
    laidOutText_ = text; // the runs view this copy
    laidOutColor_ = color;
    laidOutSize_ = fontSize;
    laidOutStyle_ = fontStyle;
    laidOutAlignment_ = alignment;
    laidOutRich_ = richText;
    laidOutSpacing_ = lineSpacing;

    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (richText) {
        ParseRichTextInto(laidOutText_, color, bold, italic, runs_);
    } else {
        runs_.clear();
        runs_.push_back({laidOutText_, color, bold, italic});
    }
    TextBlock block; // an empty box at the origin: the alignment places the text around it
    block.fontSize = fontSize;
    // An em bakes at 64 pixels whatever its world size: a fontSize of 0.25 gives 64 / 0.25 = 256
    // pixels per unit. Zero or less takes 1, which avoids a division by zero.
    block.pixelsPerUnit = fontSize > 0.0f ? kBakePixelsPerEm / fontSize : 1.0f;
    block.alignment = alignment;
    block.lineSpacing = lineSpacing;
    Font::Shared().Layout(runs_, block, glyphs_);
    laidOutGeneration_ = Font::Shared().generation();
}

glm::mat4 WorldText::TextToWorld() const {
    const Transform& t = *transform();
    const Camera* camera = billboard ? Camera::Rendering() : nullptr;
    if (camera == nullptr) {
        return t.localToWorldMatrix();
    }
    // The label takes the camera's rotation in place of its own but keeps its position and lossy
    // scale. Scale applies first and translation last, so the text turns about its anchor.
    return glm::translate(glm::mat4(1.0f), t.position()) *
           glm::mat4_cast(camera->transform()->rotation()) *
           glm::scale(glm::mat4(1.0f), t.lossyScale());
}

void WorldText::AppendMesh(DrawList& world) {
    if (!LayoutIsCurrent()) {
        Relayout();
    }
    Font::Shared().Append(world, glyphs_, TextToWorld(), {0, 0, -1, -1}, false);
}
