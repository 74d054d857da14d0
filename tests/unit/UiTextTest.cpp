// Rich-text markup, laying text out with the UI font, and immediate-mode overlay labels.
#include "platform/PlatformRuntime.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Font.h"
#include "platform/ui/GUI.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiRendering.h"
#include "platform/ui/WorldText.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows text from markup to vertices: markup is split into coloured, optionally bold runs, the
// shared font places their glyphs in a box, and finished labels end up in a frame's draw lists.
// The layout tests go through two helpers, one that parses and places in a single call and one
// that measures the glyphs it returns. The overlay and world-space tests start a scene in a
// runtime and step it before they look at vertices. Expected positions are worked out by hand from
// the box or screen size, with tolerances where the font's own shapes matter.
constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

// One stretch of text with a single style. Text and weight are compared exactly, the colour per
// channel with a small tolerance.
struct ExpectedRun {
    std::string text;
    glm::vec4 color;
    bool bold;
};

// An empty run list means the markup must give no run at all, not one run with empty text.
struct RichTextCase {
    const char* markup;
    std::vector<ExpectedRun> runs;
};

// Closing a colour returns to the one around it, so blue, red, blue comes out of the nested case.
// A malformed or unknown tag stays in the text as typed and does not split the run. Colour names
// match whatever their case, as "Orange" shows, and an eight-digit colour ends in its alpha: hex
// 80 is 128, so 128/255.
TEST(UiRichText, SplitsMarkupIntoStyledRuns) {
    const RichTextCase cases[] = {
        {"plain words", {{"plain words", kWhite, false}}},
        {"", {}},
        {"a<b>b</b>c", {{"a", kWhite, false}, {"b", kWhite, true}, {"c", kWhite, false}}},
        {"<color=#FF0000>red <b>both</b></color> x",
         {{"red ", kRed, false}, {"both", kRed, true}, {" x", kWhite, false}}},
        {"<color=blue>b<color=red>r</color>b</color>",
         {{"b", kBlue, false}, {"r", kRed, false}, {"b", kBlue, false}}},
        {"<color=#00ff0080>half</color>", {{"half", {0, 1, 0, 128.0f / 255.0f}, false}}},
        {"<color=Orange>o</color><color=grey>g</color><color=yellow>y</color>",
         {{"o", {1, 0.647f, 0, 1}, false},
          {"g", {0.5f, 0.5f, 0.5f, 1}, false},
          {"y", {1, 1, 0, 1}, false}}},
        // Not tags we know: shown as written.
        {"<u>x</u>", {{"<u>x</u>", kWhite, false}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", kWhite, false}}},
        {"<color=nocolor>x", {{"<color=nocolor>x", kWhite, false}}},
        {"</b>x", {{"</b>x", kWhite, false}}},
        {"a < b > c", {{"a < b > c", kWhite, false}}},
        {"<b", {{"<b", kWhite, false}}},
        // Left open: the style lasts to the end.
        {"<b>bold", {{"bold", kWhite, true}}},
        {"x<color=red>rest", {{"x", kWhite, false}, {"rest", kRed, false}}},
    };
    for (const RichTextCase& c : cases) {
        SCOPED_TRACE(c.markup);
        const std::vector<TextRun> runs = ParseRichText(c.markup, kWhite);
        // Must stop the case on a mismatch: the loop below indexes the expected runs by the parsed
        // count and could read past their end.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << "run " << i;
            for (int k = 0; k < 4; ++k) {
                // The tolerance covers rounded table values, such as 0.647 for a channel that is
                // really a fraction of 255.
                EXPECT_NEAR(runs[i].color[k], c.runs[i].color[k], 1e-3f) << "run " << i;
            }
        }
    }
}

TEST(UiRichText, TagColoursFadeWithTheLabel) {
    // The last argument makes the label bold as a whole, so the run is bold without a tag. The
    // tag's red is opaque, yet it comes out at the label's alpha of 0.25; otherwise tagged words
    // would stay solid while the rest of a label faded out.
    const auto runs = ParseRichText("<color=red>r</color>", {1, 1, 1, 0.25f}, true);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, glm::vec4(1, 0, 0, 0.25f));
    EXPECT_TRUE(runs[0].bold);
}

// ---- layout ----

struct UiRect3 {
    // The world-space counterpart of UiRect, needed because the depth of the vertices is checked
    // as well.
    glm::vec3 min, max;
};

// Parses with white as the base colour and places the runs with the shared font. The block is
// taken by value, so a test can keep changing its own copy between calls. Pass an extent to get
// line count, size and bounds as well as the glyphs.
std::vector<PlacedGlyph> LayOut(const std::string& text, TextBlock block,
                                TextExtent* extent = nullptr) {
    std::vector<PlacedGlyph> glyphs;
    const TextExtent e = Font::Shared().Layout(ParseRichText(text, kWhite), block, glyphs);
    if (extent != nullptr) {
        *extent = e;
    }
    return glyphs;
}

// Starts from an inverted rectangle, so the first glyph sets both corners. With no glyphs the
// inverted rectangle comes back as it is, so callers pass text that places at least one.
UiRect Bounds(const std::vector<PlacedGlyph>& glyphs) {
    UiRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const PlacedGlyph& g : glyphs) {
        r.min = glm::min(r.min, g.min);
        r.max = glm::max(r.max, g.max);
    }
    return r;
}

TEST(UiTextLayout, BreaksLinesAtSpacesOnlyWhenWrapping) {
    // Every count below depends on measured words, so there is no point in going on without the
    // font.
    ASSERT_TRUE(Font::Shared().available());
    TextBlock block;
    block.box = {{0, 0}, {1, 100}}; // narrower than any word
    block.fontSize = 20;
    // In a box this narrow each space becomes a break, so three words give three lines. A newline
    // breaks even with wrapping off, and two in a row leave an empty line that counts. A word
    // without spaces overflows instead of being cut, and empty text still reports one line.
    struct Case {
        const char* text;
        bool wrap;
        int lines;
    } cases[] = {
        {"one two three", true, 3}, {"one two three", false, 1}, {"one\ntwo", false, 2},
        {"one\n\ntwo", false, 3},   {"unbreakable", true, 1},    {"", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        block.wrap = c.wrap;
        TextExtent extent;
        LayOut(c.text, block, &extent);
        EXPECT_EQ(extent.lines, c.lines);
    }

    // Lines fill up to the box's width before they break.
    block.wrap = true;
    // At this size the box holds more than one word but not all four, so the count must fall
    // strictly between 1 and 4. The exact number is left open because it depends on the font's
    // widths.
    block.fontSize = 40;
    block.box = {{0, 0}, {200, 100}};
    TextExtent wrapped;
    LayOut("one two three four", block, &wrapped);
    EXPECT_GT(wrapped.lines, 1);
    EXPECT_LT(wrapped.lines, 4);
    EXPECT_LE(wrapped.size.x, 200.0f);
}

TEST(UiTextLayout, AlignsTheTextInItsBox) {
    TextBlock block;
    // The box is 400 by 200 with its centre at (300, 200). Here y grows upwards, so the upper edge
    // is 300 and the lower one is 100.
    block.box = {{100, 100}, {500, 300}};
    block.fontSize = 40;
    block.alignment = TextAnchor::MiddleCenter;
    const UiRect centred = Bounds(LayOut("Play", block));
    EXPECT_NEAR(centred.center().x, 300.0f, 4.0f);
    // The vertical tolerance is wider because the line is what gets centred, while these bounds
    // cover just the ink of the letters.
    EXPECT_NEAR(centred.center().y, 200.0f, 8.0f);

    block.alignment = TextAnchor::UpperLeft;
    const UiRect upperLeft = Bounds(LayOut("Play", block));
    EXPECT_NEAR(upperLeft.min.x, 100.0f, 6.0f);
    EXPECT_LT(upperLeft.max.y, 300.0f);
    // The ink starts a little below the top of its line, so it is expected within 20 units of the
    // box's edge, not on it.
    EXPECT_GT(upperLeft.max.y, 280.0f);

    block.alignment = TextAnchor::LowerRight;
    const UiRect lowerRight = Bounds(LayOut("Play", block));
    EXPECT_NEAR(lowerRight.max.x, 500.0f, 6.0f);
    EXPECT_GT(lowerRight.min.y, 100.0f);
    EXPECT_LT(lowerRight.min.y, 120.0f);
}

TEST(UiTextLayout, CharactersTheFontLacksShowAStandIn) {
    TextBlock block;
    block.box = {{0, 0}, {400, 100}};
    block.fontSize = 30;
    const std::vector<PlacedGlyph> emoji = LayOut("Tap \xF0\x9F\x9F\xA1", block); // 🟡
    ASSERT_EQ(emoji.size(), 4u);
    // Drawn in the emoji's own colour: a yellow disc.
    EXPECT_GT(emoji[3].color.r, 0.9f);
    // The base colour is white, which would pass the red and green checks too; the low blue is
    // what shows that the disc has its own colour.
    EXPECT_GT(emoji[3].color.g, 0.7f);
    EXPECT_LT(emoji[3].color.b, 0.3f);

    // Joiners and variation selectors take no room; bad bytes still show something.
    EXPECT_EQ(LayOut("a\xE2\x80\x8D"
                     "b\xEF\xB8\x8F",
                     block)
                  .size(),
              2u);
    // The byte FF cannot occur in valid UTF-8. The joiner's literal above is split before its b
    // because a hex escape swallows following hex digits, and b is one.
    EXPECT_EQ(LayOut("\xFF", block).size(), 1u);
}

// A layout says how many characters it could only draw as a blank, so a label whose glyph the
// font lacks can be caught; a coloured-shape emoji keeps its meaning and is not counted.
TEST(UiTextLayout, CountsTheCharactersDrawnAsABlank) {
    TextBlock block;
    block.box = {{0, 0}, {400, 100}};
    block.fontSize = 30;
    const struct {
        const char* text;
        int blanks;
    } cases[] = {
        {"SCAN FOR SYMPTOMS", 0},
        {"\xF0\x9F\x94\x8D SCAN", 1},         // 🔍, a pictograph: a plain dot
        {"\xF0\x9F\x9F\xA1 Yellow", 0},       // 🟡, a yellow disc
        {"\xEA\xB0\x80 \xF0\x9F\x94\x8D", 2}, // a Hangul syllable's square and the dot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextExtent extent;
        LayOut(c.text, block, &extent);
        // The count adds up over the text: in the last case the syllable and the pictograph give
        // one each, and the space between them none.
        EXPECT_EQ(extent.standIns, c.blanks);
    }
}

// Where the lines sit follows the alignment and spans the widest line, from the advances.
TEST(UiTextLayout, TheLinesBoundsFollowTheAlignment) {
    TextBlock block;
    block.box = {{100, 100}, {500, 300}};
    block.fontSize = 40;
    block.wrap = true;
    for (TextAnchor alignment :
         {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
        SCOPED_TRACE(static_cast<int>(alignment));
        block.alignment = alignment;
        TextExtent extent;
        const UiRect ink = Bounds(LayOut("Plumber. They called me in", block, &extent));
        // Two lines of different width are needed here; with a single line, the bounds would say
        // nothing about following the widest one.
        ASSERT_EQ(extent.lines, 2);
        // Alignment moves the bounds about the box but must not resize them, so their size equals
        // the measured size in all three cases.
        EXPECT_NEAR(extent.bounds.size().x, extent.size.x, 1e-3f);
        EXPECT_NEAR(extent.bounds.size().y, extent.size.y, 1e-3f);
        // The ink lies within the advances, give or take a bearing.
        EXPECT_GT(ink.min.x, extent.bounds.min.x - 3.0f);
        EXPECT_LT(ink.max.x, extent.bounds.max.x + 3.0f);
        EXPECT_GE(ink.min.y, extent.bounds.min.y);
        EXPECT_LE(ink.max.y, extent.bounds.max.y);
    }
    block.alignment = TextAnchor::UpperLeft;
    TextExtent upperLeft;
    LayOut("Plumber. They called me in", block, &upperLeft);
    // Bounds come from advances, not ink, so they sit flush with the box: UpperLeft touches x 100
    // and y 300, LowerRight x 500 and y 100.
    EXPECT_FLOAT_EQ(upperLeft.bounds.min.x, 100.0f);
    EXPECT_FLOAT_EQ(upperLeft.bounds.max.y, 300.0f);
    block.alignment = TextAnchor::LowerRight;
    TextExtent lowerRight;
    LayOut("Plumber. They called me in", block, &lowerRight);
    EXPECT_FLOAT_EQ(lowerRight.bounds.max.x, 500.0f);
    EXPECT_FLOAT_EQ(lowerRight.bounds.min.y, 100.0f);
}

// ---- overlay labels ----

class OverlayProbe : public Behaviour {
    REFLECT_COMPONENT(OverlayProbe)
public:
    // The label is issued again on each call and nothing keeps it, so a frame without this call
    // has no label.
    void OnGUI() override {
        GUIStyle style;
        style.fontSize = 24;
        style.alignment = TextAnchor::MiddleCenter;
        // The rectangle is x, y, width, height with y counted down from the top. It covers x 10 to
        // 310 and y 20 to 60, which is 660 to 700 counted up on a 720-high screen.
        GUI::Label({10, 20, 300, 40}, "Temperature 37", style);
    }
};

} // namespace

// Expanded at file scope, so the unnamed namespace is closed before it and opened again
// afterwards. The body is empty because the probe has no fields to register.
REFLECT_BEGIN(OverlayProbe, Behaviour) {}

namespace {

TEST(UiOverlayLabel, LandsInTheOverlayListForItsFrameOnly) {
    PlatformRuntime runtime;
    Screen::SetSize(1280, 720);
    auto scene = std::make_unique<Scene>("Overlay");
    // Taken before the scene is moved into the runtime; moving the owning pointer leaves the
    // objects where they are, so the probe can still be switched off later.
    auto* probe = scene->CreateGameObject("Probe")->AddComponent<OverlayProbe>();
    runtime.StartScene(std::move(scene));
    DrawList& overlay = FrameDrawLists::Current().overlay;

    runtime.Step(1.0 / 60);
    ASSERT_FALSE(overlay.empty());
    EXPECT_EQ(overlay.commands[0].texture, &Font::Shared().atlas());
    // Inside the label's rectangle, which is measured from the top of the screen.
    for (const DrawVertex& v : overlay.vertices) {
        EXPECT_GE(v.position.x, 10.0f);
        EXPECT_LE(v.position.x, 310.0f);
        EXPECT_GE(v.position.y, 720.0f - 60.0f);
        EXPECT_LE(v.position.y, 720.0f - 20.0f);
    }

    // Headless frames never render; each overlay pass still starts afresh.
    const std::size_t oneFrame = overlay.vertices.size();
    runtime.Step(1.0 / 60);
    // An equal count shows the list was emptied between frames; if vertices piled up, it would be
    // double.
    EXPECT_EQ(overlay.vertices.size(), oneFrame);
    probe->setEnabled(false);
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(overlay.empty());
}

// ---- world-space labels ----

TEST(UiWorldText, LiesInItsTransformsPlaneAroundItsPosition) {
    PlatformRuntime runtime;
    auto scene = std::make_unique<Scene>("World");
    GameObject* sign = scene->CreateGameObject("Sign");
    sign->transform()->setPosition({1, 2, 5});
    auto* label = sign->AddComponent<WorldText>();
    // The tag must not reach the screen: the width checked below is that of the six characters
    // "36.6 C".
    label->text = "<color=#4FC3F7>36.6</color> C";
    label->fontSize = 0.5f;
    runtime.StartScene(std::move(scene));
    runtime.Step(1.0 / 60);

    // Builds fresh lists on each call, so it sees the transform as it is now, without another
    // step. It also checks that world text stays out of the canvas list.
    const auto extentOf = [&] {
        FrameDrawLists lists;
        BuildUiDrawLists(lists);
        UiRect3 box{glm::vec3(1e9f), glm::vec3(-1e9f)};
        for (const DrawVertex& v : lists.world.vertices) {
            box.min = glm::min(box.min, v.position);
            box.max = glm::max(box.max, v.position);
        }
        EXPECT_TRUE(lists.ui.empty());
        return box;
    };
    const UiRect3 flat = extentOf();
    EXPECT_NEAR(flat.min.z, 5.0f, 1e-4f); // in the plane of the transform
    EXPECT_NEAR(flat.max.z, 5.0f, 1e-4f);
    EXPECT_NEAR((flat.min.x + flat.max.x) * 0.5f, 1.0f, 0.05f); // centred on it
    EXPECT_NEAR((flat.min.y + flat.max.y) * 0.5f, 2.0f, 0.1f);
    EXPECT_GT(flat.max.x - flat.min.x, 1.0f); // "36.6 C" at half a unit per em
    // The text is one line at 0.5 units per em, so its height stays near half a unit.
    EXPECT_LT(flat.max.y - flat.min.y, 0.6f);

    // Turned a quarter about the vertical, the line runs along the world's z.
    sign->transform()->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const UiRect3 turned = extentOf();
    // The quarter turn carries the local x axis onto the world's z: the x extent shrinks to
    // nothing and the old width shows up along z.
    EXPECT_NEAR(turned.max.x - turned.min.x, 0.0f, 1e-4f);
    EXPECT_NEAR(turned.max.z - turned.min.z, flat.max.x - flat.min.x, 1e-3f);
}

} // namespace
