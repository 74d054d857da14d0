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
// Addresses:
// - `Canvas/Menu/Play`: object names from the scene root. An unquoted name is made of ASCII
//   letters, digits, `_`, `-`, `(` and `)`; anything else needs the quoted form.
// - `@Type`: the first object, in load order, with a component of that type.
// - Either root may be followed by steps: `.field` (a reflected reference field), `[i]` (an
//   array or list element), `/Name` and `/#i` (a child by name or by position). On a path the
//   leading `/Name` parts are the path itself; a `/Name` after any other step is a step.
// - `"Canvas/My Button.v2"`: a quoted address is a path only, split on `/` and nothing else.
// - The word `pref` after `set` and `expect` always means the preference store; an object at
//   the root called `pref` is written `"pref"`.
//
// Parse() stops at the first malformed line and throws ScenarioParseError naming it: a script
// with an error never runs at all, so collecting more lines than the first error buys nothing.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
    enum class Kind { Field, Index, ChildName, ChildIndex };
    Kind kind = Kind::Field;
    std::string name; // Field, ChildName
    int index = 0;    // Index, ChildIndex; never negative
};

struct Address {
    bool byType = false;
    std::string typeName;          // when byType
    std::vector<std::string> path; // otherwise: object names from the scene root, at least one
    std::vector<AddressStep> steps;
    std::string text; // as written, for messages
};

// `Transform.localPosition.x`: typeName "Transform", name "localPosition", members {"x"}.
// For a call target (`Type.Method`) members is always empty. Members are any identifiers
// (`.x .y .z .w .r .g .b .a` in practice); the runner decides which ones a field has.
struct MemberPath {
    std::string typeName;
    std::string name;
    std::vector<std::string> members;
    std::string text; // as written
};

struct ScriptValue {
    enum class Kind { Bool, Number, Text, Numbers };
    Kind kind = Kind::Number;
    bool boolean = false;
    double number = 0.0;
    bool isInteger = false; // a Number written without a point or an exponent
    std::string text;
    std::vector<double> numbers; // Numbers: two or more, for vectors and colours
};

// The one optional word after Type.Method: quoted is Text, true/false is Bool, a number is a
// Number (so an object whose name is all digits has to be passed by another address), anything
// else must be an address.
struct CallArgument {
    enum class Kind { Number, Bool, Text, Object };
    Kind kind = Kind::Number;
    std::string raw;   // the word as written, quotes included
    ScriptValue value; // Number, Bool, Text
    Address object;    // Object
};

enum class ScriptAction {
    Click,
    Key,
    Button,
    Axis,
    Drag,
    Scroll,
    Call,
    SetField,
    SetPref,
    ExpectActive,
    ExpectText,
    ExpectFill,
    ExpectColor,
    ExpectField,
    ExpectPref,
    ExpectNoPref,
    ExpectScene,
    ExpectLog,
    ExpectNoLog,
};

// "click", "set pref", "expect nolog", ... as written in a script.
const char* ScriptActionName(ScriptAction action);

enum class PrefType { Int, Float };

// One action; only the fields its action uses are filled in.
struct ScriptLine {
    int lineNumber = 0;
    ScriptTime time;
    ScriptAction action = ScriptAction::Click;

    // Click, Drag, Call, SetField, ExpectActive, ExpectText, ExpectFill, ExpectColor, ExpectField.
    Address address;
    // Call (Type.Method), SetField and ExpectField (Type.field...).
    MemberPath member;
    // Key and Button: the key or button name. Axis: the axis name. SetPref, ExpectPref,
    // ExpectNoPref: the key. ExpectScene: the scene name when it is not given by index.
    std::string name;
    bool down = false;   // Key, Button
    bool active = false; // ExpectActive
    // Axis value, Drag DX, Scroll DY, ExpectFill amount.
    double amount = 0.0;
    // SetField, ExpectField: any value. SetPref: a Number, isInteger and in 32-bit range for
    // PrefType::Int, within float range for PrefType::Float. ExpectPref: a Number.
    ScriptValue value;
    PrefType prefType = PrefType::Int;    // SetPref
    std::optional<CallArgument> argument; // Call
    std::string text;                     // ExpectText, ExpectLog, ExpectNoLog
    std::array<double, 4> color{};        // ExpectColor: R G B A
    std::optional<int> sceneIndex;        // ExpectScene given as a non-negative integer

    std::string source; // the line as written, without its comment
};

struct ScenarioScript {
    std::vector<ScriptLine> lines; // in file order

    static ScenarioScript Parse(std::string_view text);
    // Parse() of a file's contents; errors name the file in front of the line.
    static ScenarioScript Load(const std::string& path);
    // One line; nullopt for a blank or comment-only line.
    static std::optional<ScriptLine> ParseLine(std::string_view line, int lineNumber);
};
