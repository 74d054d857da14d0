// Scenario scripts: text files that drive the headless game as a player would, one timed line
// each ("at 2.5s click Canvas/Menu/Play", "at f300 expect scene Level1"). This is the parser
// only; resolving addresses and applying the lines to the running game is the runner's job.
//
// Lexical rules:
// - `#` starts a comment when it begins a word (at the start of the line or after blanks) and
//   is not inside a quoted text, so `Canvas/Menu/#2` keeps its child index.
// - Blanks (spaces, tabs) separate words; CR line ends and a UTF-8 byte order mark are ignored.
// - A quoted text uses double quotes with the escapes \" \\ \n \t; every other byte, UTF-8
//   included, is kept as it is. A quoted text must stand as a word of its own.
//
// Times: `2.5s` (run time), `f120` (a frame), or a window `5s..20s` (either end in either form)
// in front of an expectation.
//
// Addresses:
// - `Canvas/Menu/Play`: object names from the scene root. An unquoted name is made of ASCII
//   letters, digits, `_`, `-`, `(` and `)`; anything else needs the quoted form.
// - `@Type`: the first object, in load order, with a component of that type.
// - `//Name`: the first object, in load order, with that name.
// - Any root may be followed by steps: `.field` (a reflected reference field), `[i]` (an array
//   or list element), `/Name` and `/#i` (a child by name or by position), `//Name` (the first
//   descendant so named). On a path the leading `/Name` parts are the path itself; a `/Name`
//   after any other step is a step.
// - `"Canvas/My Button.v2"`: a quoted address is a path only, split on `/` and nothing else.
// - The words `pref` and `timescale` after `set`, and `pref` after `expect`, always mean the
//   preference store and the time scale; root objects of those names are written quoted.
//
// The language is a table: one struct per action below, each with its keyword, its kind and
// its parser (and kBeyondAPlayer on those that do what no player's hands could); the runner gives
// each struct its Act, Check or Capture. A new action is a new struct added to ScriptAction, and
// the compiler points at every place that must handle it.
//
// Parse() stops at the first malformed line and throws ScenarioParseError naming it: a script
// with an error never runs at all, so collecting more lines than the first error buys nothing.
#pragma once

#include "platform/core/FieldCodec.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Thresholds the runner compares with; they belong to the script format.
inline constexpr double kScenarioFieldTolerance = 1e-4; // expect fill, expect field numbers
inline constexpr double kScenarioColorTolerance = 1e-3; // expect color channels

class ScenarioParseError : public std::runtime_error {
public:
    // `line` is 1-based; 0 for a failure that is not about one line (a file that cannot be read).
    ScenarioParseError(int line, const std::string& reason);
    // Same line and reason, with `prefix` (a file name) put in front of the message.
    ScenarioParseError(const std::string& prefix, const ScenarioParseError& inner);

    int line() const { return line_; }
    // The message without the "line N: " part.
    const std::string& reason() const { return reason_; }

private:
    int line_;
    std::string reason_;
};

struct ScriptTime {
    bool isFrame = false;
    long frame = 0;       // when isFrame; the first frame is 0
    double seconds = 0.0; // otherwise: run time, never negative
};

struct AddressStep {
    enum class Kind { Field, Index, ChildName, ChildIndex, Descendant };
    Kind kind = Kind::Field;
    std::string name; // Field, ChildName, Descendant
    int index = 0;    // Index, ChildIndex; never negative
};

struct Address {
    enum class Root { Path, Type, Name };
    Root root = Root::Path;
    std::string typeName;          // Type
    std::string name;              // Name
    std::vector<std::string> path; // Path: object names from the scene root, at least one
    std::vector<AddressStep> steps;
    std::string text; // as written, for messages
};

// `Transform.localPosition.x`: typeName "Transform", name "localPosition", members {"x"}.
// For a call target (`Type.Method`) members is always empty. Members are any identifiers
// (`.x .y .z .w .r .g .b .a` in practice); the field converter decides which ones a field
// has.
struct MemberPath {
    std::string typeName;
    std::string name;
    std::vector<std::string> members;
    std::string text; // as written
};

// A value as the parser reads it, and its words as written: the runner hands the words to the
// field converter, which reads them for the field's own kind.
struct ScriptValue {
    enum class Kind { Bool, Number, Text, Numbers };
    Kind kind = Kind::Number;
    bool boolean = false;
    double number = 0.0;
    bool isInteger = false; // a Number written without a point or an exponent
    std::string text;
    std::vector<double> numbers; // Numbers: two or more, for vectors and colours
    std::vector<ScriptWord> words;
};

// The one optional word after Type.Method: quoted is Text, true/false is Bool, a number is a
// Number (so an object whose name is all digits has to be passed by another address), anything
// else must be an address.
struct CallArgument {
    enum class Kind { Number, Bool, Text, Object };
    Kind kind = Kind::Number;
    std::string raw;   // the word as written, quotes included
    ScriptWord word;   // the word for the method binder
    ScriptValue value; // Number, Bool, Text
    Address object;    // Object
};

enum class PrefType { Int, Float };

// When a line does its work, and what it may carry.
enum class ActionKind {
    Act,     // at the start of its frame, before the frame's Start calls
    Expect,  // at the end of its frame, after a scene change; may be a window
    Capture, // at the end of its frame, after the frame is drawn
};

// The words of one line after its time, as the actions' parsers take them.
class ScriptWords;

namespace script {

struct Click {
    static constexpr std::string_view kKeyword = "click";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Click Parse(ScriptWords& words);
    Address target;
};

struct Key {
    static constexpr std::string_view kKeyword = "key";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Key Parse(ScriptWords& words);
    bool down = false;
    std::string key;
};

struct Button {
    static constexpr std::string_view kKeyword = "button";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Button Parse(ScriptWords& words);
    bool down = false;
    std::string button;
};

// Holds until changed.
struct Axis {
    static constexpr std::string_view kKeyword = "axis";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Axis Parse(ScriptWords& words);
    std::string axis;
    double value = 0.0;
};

// A game controller: `pad down|up BUTTON` ("A", "Start", "DPadUp", ...), or `pad AXIS VALUE`
// ("LeftX", "RightY": -1..1 with up positive; "LeftTrigger": 0..1), which holds until changed.
// The names are checked when the line runs, as key names are.
struct Pad {
    static constexpr std::string_view kKeyword = "pad";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Pad Parse(ScriptWords& words);
    bool isButton = false;
    bool down = false;   // a button's
    std::string control; // "A", "Start", "DPadUp", ... or "LeftX", "RightTrigger", ...
    double value = 0.0;  // an axis's
};

// One drag movement of dx on the target, and the end of the drag with the next frame.
struct Drag {
    static constexpr std::string_view kKeyword = "drag";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Drag Parse(ScriptWords& words);
    Address target;
    double dx = 0.0;
};

// A finger's tap at a point of the screen, in fractions of its width and height from the bottom
// left: it presses whatever a finger there would (or nothing), wherever the controls were put.
struct Tap {
    static constexpr std::string_view kKeyword = "tap";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Tap Parse(ScriptWords& words);
    double x = 0.0;
    double y = 0.0;
};

struct Scroll {
    static constexpr std::string_view kKeyword = "scroll";
    static constexpr ActionKind kKind = ActionKind::Act;
    static Scroll Parse(ScriptWords& words);
    double dy = 0.0;
};

struct Call {
    static constexpr std::string_view kKeyword = "call";
    static constexpr ActionKind kKind = ActionKind::Act;
    static constexpr bool kBeyondAPlayer = true;
    static Call Parse(ScriptWords& words);
    Address target;
    MemberPath method; // Type.Method
    std::optional<CallArgument> argument;
};

struct SetField {
    static constexpr std::string_view kKeyword = "set";
    static constexpr ActionKind kKind = ActionKind::Act;
    static constexpr bool kBeyondAPlayer = true;
    static SetField Parse(ScriptWords& words);
    Address target;
    MemberPath field; // Type.field[.member]
    ScriptValue value;
};

// An ordinary write to the preference store.
struct SetPref {
    static constexpr std::string_view kKeyword = "set pref";
    static constexpr ActionKind kKind = ActionKind::Act;
    static constexpr bool kBeyondAPlayer = true;
    static SetPref Parse(ScriptWords& words);
    std::string key;
    PrefType type = PrefType::Int;
    // A Number: isInteger and in 32-bit range for Int, within float range for Float.
    ScriptValue value;
};

struct SetTimeScale {
    static constexpr std::string_view kKeyword = "set timescale";
    static constexpr ActionKind kKind = ActionKind::Act;
    static constexpr bool kBeyondAPlayer = true;
    static SetTimeScale Parse(ScriptWords& words);
    double scale = 1.0; // zero or more
};

// Turns the subject's forward axis toward the target's position plus an offset in the
// target's local axes, keeping world up.
struct LookAt {
    static constexpr std::string_view kKeyword = "lookat";
    static constexpr ActionKind kKind = ActionKind::Act;
    static constexpr bool kBeyondAPlayer = true;
    static LookAt Parse(ScriptWords& words);
    Address subject;
    Address target;
    std::array<double, 3> offset{};
};

// Moves the subject to the target's world position plus an offset in the target's local axes
// (its rotation only, not its scale).
struct Place {
    static constexpr std::string_view kKeyword = "place";
    static constexpr ActionKind kKind = ActionKind::Act;
    static constexpr bool kBeyondAPlayer = true;
    static Place Parse(ScriptWords& words);
    Address subject;
    Address target;
    std::array<double, 3> offset{};
};

// This frame's picture as PNG.
struct Screenshot {
    static constexpr std::string_view kKeyword = "screenshot";
    static constexpr ActionKind kKind = ActionKind::Capture;
    static Screenshot Parse(ScriptWords& words);
    std::string file;
};

// The object's own active flag.
struct ExpectActive {
    static constexpr std::string_view kKeyword = "expect active";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectActive Parse(ScriptWords& words);
    Address target;
    bool active = false;
};

// A UI or world-space label's text, tags included.
struct ExpectText {
    static constexpr std::string_view kKeyword = "expect text";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectText Parse(ScriptWords& words);
    Address target;
    std::string text;
};

// An image's fill amount, within kScenarioFieldTolerance.
struct ExpectFill {
    static constexpr std::string_view kKeyword = "expect fill";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectFill Parse(ScriptWords& words);
    Address target;
    double amount = 0.0;
};

// An image's or label's colour, each channel within kScenarioColorTolerance.
struct ExpectColor {
    static constexpr std::string_view kKeyword = "expect color";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectColor Parse(ScriptWords& words);
    Address target;
    std::array<double, 4> rgba{};
};

struct ExpectField {
    static constexpr std::string_view kKeyword = "expect field";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectField Parse(ScriptWords& words);
    Address target;
    MemberPath field;
    ScriptValue value;
    double tolerance = kScenarioFieldTolerance; // `VALUE ~TOL`, for numbers
};

struct ExpectPref {
    static constexpr std::string_view kKeyword = "expect pref";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectPref Parse(ScriptWords& words);
    std::string key;
    ScriptValue value; // a Number
};

struct ExpectNoPref {
    static constexpr std::string_view kKeyword = "expect nopref";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectNoPref Parse(ScriptWords& words);
    std::string key;
};

struct ExpectScene {
    static constexpr std::string_view kKeyword = "expect scene";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectScene Parse(ScriptWords& words);
    std::string name;         // when not given by index
    std::optional<int> index; // a non-negative integer
};

// Some log line so far contains the text.
struct ExpectLog {
    static constexpr std::string_view kKeyword = "expect log";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectLog Parse(ScriptWords& words);
    std::string text;
};

struct ExpectNoLog {
    static constexpr std::string_view kKeyword = "expect nolog";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectNoLog Parse(ScriptWords& words);
    std::string text;
};

struct ExpectTimeScale {
    static constexpr std::string_view kKeyword = "expect timescale";
    static constexpr ActionKind kKind = ActionKind::Expect;
    static ExpectTimeScale Parse(ScriptWords& words);
    double scale = 1.0;
};

} // namespace script

using ScriptAction =
    std::variant<script::Click, script::Key, script::Button, script::Axis, script::Pad,
                 script::Drag, script::Tap, script::Scroll, script::Call, script::SetField,
                 script::SetPref, script::SetTimeScale, script::LookAt, script::Place,
                 script::Screenshot, script::ExpectActive, script::ExpectText, script::ExpectFill,
                 script::ExpectColor, script::ExpectField, script::ExpectPref, script::ExpectNoPref,
                 script::ExpectScene, script::ExpectLog, script::ExpectNoLog,
                 script::ExpectTimeScale>;

// "click", "set pref", "expect nolog", ... as written in a script.
std::string_view KeywordOf(const ScriptAction& action);
ActionKind KindOf(const ScriptAction& action);
// Whether the action does what no player's hands could: refused in a player-only script.
bool BeyondAPlayer(const ScriptAction& action);

struct ScriptLine {
    int lineNumber = 0;
    ScriptTime time;
    // A window `at A..B`: the line is checked at the end of every frame from `time` to `until`.
    std::optional<ScriptTime> until;
    ScriptAction action;
    std::string source; // the line as written, without its comment
};

// A script with the line `# player` among its first five lines plays as a person would: lines
// that do what no player's hands could (kBeyondAPlayer: set, call, place, lookat) are refused
// as it is parsed, and the runner lets clicks and drags act only on what a pointer could reach.
inline constexpr std::string_view kPlayerOnlyMark = "# player";
inline constexpr int kPlayerOnlyMarkLines = 5;

struct ScenarioScript {
    std::vector<ScriptLine> lines; // in file order
    bool playerOnly = false;

    static ScenarioScript Parse(std::string_view text);
    // Parse() of a file's contents; errors name the file in front of the line. A file that
    // cannot be read (missing, a directory) throws with line 0.
    static ScenarioScript Load(const std::string& path);
    // One line; nullopt for a blank or comment-only line.
    static std::optional<ScriptLine> ParseLine(std::string_view line, int lineNumber);
};
