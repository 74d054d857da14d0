/*
 * Lays a label out with the shared font and keeps the glyphs until something that shapes them
 * changes. LayOut compares the current fields and element with a stored key and calls Relayout on
 * a mismatch, which refreshes the key, the styled runs and the glyphs together. AppendMesh makes
 * sure of that layout before drawing it.
 */
#include "platform/ui/Text.h"

#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"

#include <cmath>

REFLECT_BEGIN(Text, Behaviour) {
    t.Field("text", &Text::text);
    t.Field("color", &Text::color);
    t.Field("fontSize", &Text::fontSize);
    t.Field("fontStyle", &Text::fontStyle);
    t.Field("alignment", &Text::alignment);
    t.Field("wrapping", &Text::wrapping);
    t.Field("richText", &Text::richText);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("raycastTarget", &Text::raycastTarget);
}

namespace {
int PixelSize(const Text& text, const UiElement& element) {
    // Rounded to whole pixels, so a tiny scale change need not force a new layout: 32 units at 1.5
    // or 1.51 pixels per unit both give 48.
    return static_cast<int>(std::lround(static_cast<float>(text.fontSize) * element.pixelsPerUnit));
}
} // namespace

// The fields are public and can change without notice, so each is compared here. A new field that
// shapes the text must be added both here and in Relayout, or the label would keep a stale layout.
bool Text::LayoutIsCurrent(const UiElement& element) const {
    return key_.text == text && key_.color == color && key_.fontSize == fontSize &&
           key_.fontStyle == fontStyle && key_.alignment == alignment &&
           key_.wrapping == wrapping && key_.richText == richText &&
           key_.lineSpacing == lineSpacing && key_.box.min == element.rect.min &&
           key_.box.max == element.rect.max && key_.pixelSize == PixelSize(*this, element) &&
           key_.fontGeneration == Font::Shared().generation();
}

void Text::Relayout(const UiElement& element) {
    key_.text = text; // the runs view this copy, which only changes here
    key_.color = color;
    key_.fontSize = fontSize;
    key_.fontStyle = fontStyle;
    key_.alignment = alignment;
    key_.wrapping = wrapping;
    key_.richText = richText;
    key_.lineSpacing = lineSpacing;
    key_.box = element.rect;
    key_.pixelSize = PixelSize(*this, element);

    // The label's own style is where the runs start; rich-text tags only add to it.
    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (richText) {
        ParseRichTextInto(key_.text, color, bold, italic, runs_);
    } else {
        runs_.clear();
        runs_.push_back({key_.text, color, bold, italic});
    }
    TextBlock block;
    block.box = element.rect;
    block.fontSize = static_cast<float>(fontSize);
    block.pixelsPerUnit = element.pixelsPerUnit;
    block.alignment = alignment;
    block.wrap = wrapping;
    block.lineSpacing = lineSpacing;
    extent_ = Font::Shared().Layout(runs_, block, glyphs_);
    // Read after the layout: baking may have started the atlas over.
    key_.fontGeneration = Font::Shared().generation();
}

const TextExtent& Text::LayOut(const UiElement& element) {
    if (!LayoutIsCurrent(element)) {
        Relayout(element);
    }
    return extent_;
}

void Text::AppendMesh(DrawList& list, const UiElement& element) {
    LayOut(element);
    // Screen transform and clip are passed at each draw and are not part of the key, so a label
    // that only moves keeps its glyphs.
    Font::Shared().Append(list, glyphs_, element.toScreen, element.clip, true);
}
