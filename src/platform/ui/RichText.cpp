/*
 * Splits marked-up text into styled runs in one pass from left to right. At a '<', ReadTag judges
 * the spelling alone and StyleStack then judges whether the tag can apply at that point. Only if
 * both agree is the text before it emitted and the style changed; otherwise the characters stay in
 * the current run. Runs are views into the input, so no text is copied.
 */
#include "platform/ui/RichText.h"

#include <array>
#include <cctype>

namespace {

struct NamedColor {
    std::string_view name;
    glm::vec4 color;
};

// Names must be lower case, since matching lowers only the text looked up. The array size must
// equal the number of entries: a spare entry would have an empty name and match an empty colour
// value.
constexpr std::array<NamedColor, 15> kNamedColors{{
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"green", {0.0f, 0.5f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
    {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
    {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
    {"purple", {0.5f, 0.0f, 0.5f, 1.0f}},
    {"brown", {0.647f, 0.165f, 0.165f, 1.0f}},
    {"lime", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"pink", {1.0f, 0.753f, 0.796f, 1.0f}},
}};

// Deeper colour nesting than this is treated as text rather than growing a stack per label.
constexpr std::size_t kMaxColorDepth = 16;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<glm::vec4> ParseHex(std::string_view digits) {
    // An even length also guarantees that digits[i + 1] below exists.
    if (digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 1, so six digits give an opaque colour: "FF8000" becomes (1, 128/255, 0, 1).
    glm::vec4 color{1.0f};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        color[static_cast<int>(i / 2)] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return color;
}

// `b` must already be lower case; only `a` is converted.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters for bytes above 127: std::tolower is undefined for negative values
        // other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) {
            return false;
        }
    }
    return true;
}

enum class TagKind { OpenColor, CloseColor, OpenBold, CloseBold, OpenItalic, CloseItalic };

// The colour has meaning for OpenColor only.
struct Tag {
    TagKind kind;
    glm::vec4 color{1.0f};
    std::size_t length = 0; // from '<' to '>' inclusive
};

// The tag starting at text[0] == '<', if it is one we understand.
std::optional<Tag> ReadTag(std::string_view text) {
    // The first '>' ends the body. After a stray '<' the body swallows the next real tag and
    // matches nothing, but the scan then moves on by one character and still finds that tag.
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(1, close - 1);
    const std::size_t length = close + 1;
    // Tag names match exactly, so upper case or extra spaces make the tag plain text. Only colour
    // names ignore case.
    if (body == "b") {
        return Tag{TagKind::OpenBold, {}, length};
    }
    if (body == "/b") {
        return Tag{TagKind::CloseBold, {}, length};
    }
    if (body == "i") {
        return Tag{TagKind::OpenItalic, {}, length};
    }
    if (body == "/i") {
        return Tag{TagKind::CloseItalic, {}, length};
    }
    if (body == "/color") {
        return Tag{TagKind::CloseColor, {}, length};
    }
    constexpr std::string_view kColorPrefix = "color=";
    if (body.starts_with(kColorPrefix)) {
        if (auto color = ParseRichTextColor(body.substr(kColorPrefix.size()))) {
            return Tag{TagKind::OpenColor, *color, length};
        }
    }
    return std::nullopt;
}

// The styles open at a point of the text.
class StyleStack {
public:
    // Whether the tag can apply here: a closing tag needs its opening one.
    bool Accepts(const Tag& tag) const {
        switch (tag.kind) {
        case TagKind::OpenColor:
            return colorDepth_ < kMaxColorDepth;
        case TagKind::CloseColor:
            return colorDepth_ > 0;
        case TagKind::CloseBold:
            return boldDepth_ > 0;
        case TagKind::CloseItalic:
            return italicDepth_ > 0;
        default:
            return true;
        }
    }

    // Call only after Accepts has said yes for the same tag: a close at depth 0 would wrap the
    // unsigned colour depth, and an open at full depth would write past the array.
    void Apply(const Tag& tag) {
        switch (tag.kind) {
        case TagKind::OpenColor:
            colors_[colorDepth_++] = tag.color;
            break;
        case TagKind::CloseColor:
            --colorDepth_;
            break;
        case TagKind::OpenBold:
            ++boldDepth_;
            break;
        case TagKind::CloseBold:
            --boldDepth_;
            break;
        case TagKind::OpenItalic:
            ++italicDepth_;
            break;
        case TagKind::CloseItalic:
            --italicDepth_;
            break;
        }
    }

    TextRun RunOf(std::string_view text, glm::vec4 defaultColor, bool bold, bool italic) const {
        glm::vec4 color = defaultColor;
        if (colorDepth_ > 0) {
            // The innermost colour replaces the outer ones, without blending. A tag alpha of 0.5
            // under a default alpha of 0.5 gives 0.25.
            color = colors_[colorDepth_ - 1];
            color.a *= defaultColor.a;
        }
        // A default of bold or italic cannot be switched off by a closing tag, which only lowers
        // the counter.
        return {text, color, bold || boldDepth_ > 0, italic || italicDepth_ > 0};
    }

private:
    // Only entries below colorDepth_ are live; those above are leftovers of closed tags.
    std::array<glm::vec4, kMaxColorDepth> colors_{};
    std::size_t colorDepth_ = 0;
    // Colour, bold and italic are tracked apart, so tags of different kinds may overlap and close
    // in any order.
    int boldDepth_ = 0;
    int italicDepth_ = 0;
};

} // namespace

std::optional<glm::vec4> ParseRichTextColor(std::string_view value) {
    if (value.starts_with('#')) {
        // A value with '#' is never tried as a name, so bad digits give no colour at all.
        return ParseHex(value.substr(1));
    }
    for (const NamedColor& named : kNamedColors) {
        if (EqualsIgnoringCase(value, named.name)) {
            return named.color;
        }
    }
    return std::nullopt;
}

void ParseRichTextInto(std::string_view text, glm::vec4 defaultColor, bool defaultBold,
                       bool defaultItalic, std::vector<TextRun>& out) {
    out.clear();
    StyleStack styles;
    const auto emit = [&](std::string_view run) {
        if (!run.empty()) {
            out.push_back(styles.RunOf(run, defaultColor, defaultBold, defaultItalic));
        }
    };
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::optional<Tag> tag = ReadTag(text.substr(i));
            if (tag && styles.Accepts(*tag)) {
                // Emitted before Apply, because emit reads the style stack as it stands and this
                // text belongs to the old style.
                emit(text.substr(runStart, i - runStart));
                styles.Apply(*tag);
                // Lands on the first character after the tag, and `continue` skips the increment
                // so that a tag directly behind it is seen. A tag at 1 with length 3 moves both
                // `i` and `runStart` to 4.
                i += tag->length;
                runStart = i;
                continue;
            }
        }
        ++i;
    }
    // The rest takes whatever styles are still open. Text without tags comes out here as a single
    // run, and empty text as none.
    emit(text.substr(runStart));
}

std::vector<TextRun> ParseRichText(std::string_view text, glm::vec4 defaultColor, bool defaultBold,
                                   bool defaultItalic) {
    std::vector<TextRun> runs;
    ParseRichTextInto(text, defaultColor, defaultBold, defaultItalic, runs);
    return runs;
}
