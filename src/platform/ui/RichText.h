// Rich-text markup of labels: <color=...>, <b> and <i> tags split a string into styled runs.
#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string_view>
#include <vector>

// A stretch of text in one style. `text` views the parsed string, so the runs are only valid
// while that string lives and is unchanged.
struct TextRun {
    std::string_view text;
    glm::vec4 color{1.0f};
    bool bold = false;
    bool italic = false;

    bool operator==(const TextRun&) const = default;
};

// Splits `text` at its tags:
// - `<color=#RRGGBB>`, `<color=#RRGGBBAA>` and `<color=name>` (white, black, red, green, blue,
//   yellow, orange, cyan, magenta, grey/gray, purple, brown, lime, pink; any letter case) up to
//   `</color>`; a tag colour's alpha is multiplied by the default colour's, so fading a label
//   fades its coloured words too;
// - `<b>`...`</b>` and `<i>`...`</i>`.
// Tags nest. A tag left open styles the rest of the text. Anything else that looks like a tag
// (an unknown name, a bad colour, a closing tag with nothing open, a missing `>`) is ordinary
// text. Empty runs are left out.
std::vector<TextRun> ParseRichText(std::string_view text, glm::vec4 defaultColor,
                                   bool defaultBold = false, bool defaultItalic = false);
// The same into `out` (cleared first), reusing its storage: labels parse every frame they change.
void ParseRichTextInto(std::string_view text, glm::vec4 defaultColor, bool defaultBold,
                       bool defaultItalic, std::vector<TextRun>& out);

// "#RRGGBB", "#RRGGBBAA" or a colour name as the color tag takes them.
std::optional<glm::vec4> ParseRichTextColor(std::string_view value);
