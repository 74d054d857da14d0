/*
 * Tests the scenario script parser by feeding it short texts and comparing what comes back. For
 * valid input, ParseOne hands a single line to ScenarioScript::Parse, the Render overloads flatten
 * the resulting ScriptLine into a string, and a table states the string expected. For malformed
 * input, the tests catch ScenarioParseError and check its line number and wording. Other tests go
 * through whole scripts for comments, line numbering, the player-only mark and loading from disk,
 * and the last one checks the float range helpers directly. The tests share helpers but no state,
 * so they can run in any order.
 */
#include "scenario/ScenarioScript.h"

#include "platform/core/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Renders a parsed line into one unambiguous string, so that a table can state every field
// the parser filled in: names in <>, path segments and member parts split by |.
std::string Num(double v) {
    // The default stream format drops trailing zeros and turns to an exponent for large values,
    // and the tables are written to match: 1.0 gives "1", -4.5e2 gives "-450" and 3.4028235e38
    // gives "3.4028235e+38". Twelve significant digits keep the written decimals of the tables
    // while cutting off binary rounding noise.
    std::ostringstream out;
    out << std::setprecision(12) << v;
    return out.str();
}

// Writes the root first, then each step with a space in front, so the result shows where the
// parser stopped collecting path names and began making steps. `Canvas/List/#1/Icon` becomes
// `path(<Canvas>|<List>) /#1 /<Icon>`: the leading names belong to the path, but Icon comes after
// an index and is therefore a ChildName step.
std::string Render(const Address& a) {
    std::string out;
    // There is no default branch, so a root kind added to the enum would add nothing to the string
    // until it gets its own case here.
    switch (a.root) {
    case Address::Root::Type:
        out = "@" + a.typeName;
        break;
    case Address::Root::Name:
        out = "//<" + a.name + ">";
        break;
    case Address::Root::Path:
        out = "path(";
        for (size_t i = 0; i < a.path.size(); ++i) {
            // The inner parentheses matter: they make "<" + a.path[i] a std::string first. Without
            // them the expression would begin by adding two character pointers, which does not
            // compile.
            out += (i ? "|" : "") + ("<" + a.path[i] + ">");
        }
        out += ")";
        break;
    }
    for (const AddressStep& s : a.steps) {
        // The two numbered steps need different marks because they are different kinds: `list[12]`
        // is an Index and renders as ` [12]`, while `/#3` is a ChildIndex and renders as ` /#3`.
        // In the same way a single slash marks a direct ChildName and a double slash a Descendant.
        switch (s.kind) {
        case AddressStep::Kind::Field:
            out += " ." + s.name;
            break;
        case AddressStep::Kind::Index:
            out += " [" + std::to_string(s.index) + "]";
            break;
        case AddressStep::Kind::ChildName:
            out += " /<" + s.name + ">";
            break;
        case AddressStep::Kind::ChildIndex:
            out += " /#" + std::to_string(s.index);
            break;
        case AddressStep::Kind::Descendant:
            out += " //<" + s.name + ">";
            break;
        }
    }
    return out;
}

// The first name after the type goes to `name` and deeper ones to `members`, so
// `Transform.localPosition.x` gives `Transform|localPosition|x`. Call methods use the same type
// with no members, as in `GameManager|Restart`.
std::string Render(const MemberPath& m) {
    std::string out = m.typeName + "|" + m.name;
    for (const std::string& part : m.members) {
        out += "|" + part;
    }
    return out;
}

// The prefix shows which kind the parser chose, so the number 1 and the text "1" cannot be
// mistaken for one another in a table.
std::string Render(const ScriptValue& v) {
    switch (v.kind) {
    case ScriptValue::Kind::Bool:
        return v.boolean ? "bool:true" : "bool:false";
    case ScriptValue::Kind::Number:
        // isInteger follows how the number was written and not whether its value is whole:
        // `-4.5e2` renders as `num:-450`, while `-20` renders as `int:-20`.
        return (v.isInteger ? "int:" : "num:") + Num(v.number);
    case ScriptValue::Kind::Text:
        return "text<" + v.text + ">";
    // Lists carry no int or num mark on their elements, so `1 2 3` is `list(1,2,3)`. A single
    // number stays of kind Number: `Player.speed 4` gives `int:4` and not `list(4)`.
    case ScriptValue::Kind::Numbers: {
        std::string out = "list(";
        for (size_t i = 0; i < v.numbers.size(); ++i) {
            out += (i ? "," : "") + Num(v.numbers[i]);
        }
        return out + ")";
    }
    }
    // Reached only if kind holds a value outside the cases above. The switch alone does not end
    // the function for the compiler, and leaving a non-void function without a return is undefined
    // behaviour.
    return "?";
}

// Inherits from a set of lambdas and brings their call operators into one overload set, so
// std::visit can pick the lambda by the type of the active alternative. An alternative that none
// of the lambdas accepts stops the build, which is how a newly added action makes itself known in
// the Render below.
template <class... F> struct Overloaded : F... { using F::operator()...; };
// clang before 17 does not deduce an aggregate's template arguments by itself.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// isFrame decides which of the two fields counts, and the output keeps the script's own notation:
// frame 120 gives "f120", and `.25s` gives "0.25s".
std::string Render(const ScriptTime& t) {
    return t.isFrame ? "f" + std::to_string(t.frame) : Num(t.seconds) + "s";
}

// The brackets make blanks and empty strings visible: `axis Mouse X 0.5` shows `<Mouse X>`, and an
// expected text of "" shows `<>`. The leading space is included here, so callers append the result
// directly.
std::string Name(const std::string& name) {
    return " <" + name + ">";
}

// An absent argument gives an empty string, and a present one brings its own leading space, so the
// caller adds no separator. The raw source is shown next to the decoded value: `"hi there"` gives
// `arg["hi there"] text<hi there>`, which checks that raw keeps the quotes and the value loses
// them.
std::string Render(const std::optional<CallArgument>& argument) {
    if (!argument) {
        return "";
    }
    const CallArgument& arg = *argument;
    return " arg[" + arg.raw + "] " +
           (arg.kind == CallArgument::Kind::Object ? "obj " + Render(arg.object)
                                                   : Render(arg.value));
}

// Prints the three numbers even when they are zero, so a move written without an offset is seen to
// default to `0 0 0`, as in the row `place Gun Hand`.
std::string Render(const std::array<double, 3>& offset) {
    return " " + Num(offset[0]) + " " + Num(offset[1]) + " " + Num(offset[2]);
}

// Joins the time, the end of the window if there is one, the keyword and the operands. A line at a
// single moment leaves `until` empty and shows no `..`, so a window from f10 to f10 still differs
// from a plain f10.
std::string Render(const ScriptLine& l) {
    std::string out = Render(l.time) + (l.until ? ".." + Render(*l.until) : "") + " ";
    // KeywordOf supplies the words up to the operands, such as `set pref` or `expect active`, and
    // the lambdas below do not repeat them. The tables therefore check those keywords as well as
    // the parsed fields.
    out += KeywordOf(l.action);
    using namespace script;
    // std::visit needs the same return type from each lambda, here std::string. Each lambda begins
    // its output with a space, because the keyword before it ends without one.
    return out +
           std::visit(
               Overloaded{
                   [](const Click& a) { return " " + Render(a.target); },
                   [](const Key& a) { return (a.down ? " down" : " up") + Name(a.key); },
                   [](const Button& a) { return (a.down ? " down" : " up") + Name(a.button); },
                   [](const Axis& a) { return Name(a.axis) + " " + Num(a.value); },
                   [](const Pad& a) {
                       // One struct serves both forms of `pad`. For a button `down` counts and
                       // `value` is not shown; for an axis it is the other way round: `pad down A`
                       // gives ` down <A>`, and `pad LeftY -0.5` gives ` <LeftY> -0.5`.
                       return a.isButton ? (a.down ? " down" : " up") + Name(a.control)
                                         : Name(a.control) + " " + Num(a.value);
                   },
                   [](const Drag& a) { return " " + Render(a.target) + " " + Num(a.dx); },
                   [](const Tap& a) { return " " + Num(a.x) + " " + Num(a.y); },
                   [](const Scroll& a) { return " " + Num(a.dy); },
                   [](const Call& a) {
                       // No separator stands before the argument, because its Render overload adds
                       // one when there is something to show. A space here would leave a trailing
                       // blank on calls without an argument and break their rows.
                       return " " + Render(a.target) + " " + Render(a.method) + Render(a.argument);
                   },
                   [](const SetField& a) {
                       return " " + Render(a.target) + " " + Render(a.field) + " " +
                              Render(a.value);
                   },
                   [](const SetPref& a) {
                       // The type named in the script and the tag of the value are printed side by
                       // side because they are independent: `set pref Volume float 1` gives `float
                       // int:1`, a float preference whose value was written as an integer.
                       return Name(a.key) + (a.type == PrefType::Int ? " int " : " float ") +
                              Render(a.value);
                   },
                   [](const SetTimeScale& a) { return " " + Num(a.scale); },
                   [](const LookAt& a) {
                       return " " + Render(a.subject) + " " + Render(a.target) + Render(a.offset);
                   },
                   [](const Place& a) {
                       return " " + Render(a.subject) + " " + Render(a.target) + Render(a.offset);
                   },
                   [](const Screenshot& a) { return Name(a.file); },
                   [](const ExpectActive& a) {
                       return " " + Render(a.target) + (a.active ? " true" : " false");
                   },
                   [](const ExpectText& a) { return " " + Render(a.target) + Name(a.text); },
                   [](const ExpectFill& a) { return " " + Render(a.target) + " " + Num(a.amount); },
                   [](const ExpectColor& a) {
                       return " " + Render(a.target) + " " + Num(a.rgba[0]) + " " + Num(a.rgba[1]) +
                              " " + Num(a.rgba[2]) + " " + Num(a.rgba[3]);
                   },
                   [](const ExpectField& a) {
                       // The tolerance is shown only when it differs from the default, so rows
                       // that do not write one need not mention it. A row that wrote exactly the
                       // default would look the same as one without, so the tolerance rows use
                       // other values, among them `~0`.
                       const bool tolerance = a.tolerance != kScenarioFieldTolerance;
                       return " " + Render(a.target) + " " + Render(a.field) + " " +
                              Render(a.value) + (tolerance ? " ~" + Num(a.tolerance) : "");
                   },
                   [](const ExpectPref& a) { return Name(a.key) + " " + Render(a.value); },
                   [](const ExpectNoPref& a) { return Name(a.key); },
                   [](const ExpectScene& a) {
                       // An engaged index means the scene was given by number, otherwise by name,
                       // and the optional is dereferenced only in the first case. The `#` keeps
                       // `expect scene 3`, shown as ` #3`, apart from `expect scene "3"`, shown as
                       // ` <3>`.
                       return a.index ? " #" + std::to_string(*a.index) : Name(a.name);
                   },
                   [](const ExpectLog& a) { return Name(a.text); },
                   [](const ExpectNoLog& a) { return Name(a.text); },
                   [](const ExpectTimeScale& a) { return " " + Num(a.scale); },
               },
               l.action);
}

// Parses a text that must hold exactly one script line. A ScenarioParseError is not caught here:
// it passes to the caller, which may want to report it with the row at hand.
ScriptLine ParseOne(const std::string& text) {
    ScenarioScript script = ScenarioScript::Parse(text);
    if (script.lines.size() != 1) {
        // ADD_FAILURE records the failure and carries on. The ASSERT macros and FAIL return
        // without a value, so they cannot be used in a function that returns a ScriptLine. The
        // default line returned next keeps `lines[0]` from being read out of an empty vector.
        ADD_FAILURE() << "expected one line from: " << text;
        return {};
    }
    return script.lines[0];
}

// `line` is the script text and `parsed` is the exact output of Render for it, so a change to the
// Render notation means changing the rows too.
struct ValidCase {
    std::string line;
    std::string parsed;
};

// Compares the whole rendered line, so a field that is filled in wrongly shows up even if the row
// was written to check something else. To cover new syntax, add a row here and, for a new action
// type, a lambda in Render.
TEST(ScenarioScriptTest, ParsesEveryKindOfLine) {
    // Rows that differ in little more than quotes or a slash pin down how words are read. Quotes
    // turn special words and signs into plain names: `set timescale 0` writes the time scale,
    // while `set "timescale" T.f 1` writes a field on an object named timescale, and `"@Not a
    // type"` is a path. Names may contain blanks where the end is clear: in `axis Mouse X 0.5` the
    // last word is the value and the rest is the name. The preference rows use both ends of the
    // 32-bit integer range.
    const std::vector<ValidCase> cases = {
        // Times.
        {"at 2.5s click Play", "2.5s click path(<Play>)"},
        {"at 0s click Play", "0s click path(<Play>)"},
        {"at 10s click Play", "10s click path(<Play>)"},
        {"at .25s click Play", "0.25s click path(<Play>)"},
        {"at f0 click Play", "f0 click path(<Play>)"},
        {"at f120 click Play", "f120 click path(<Play>)"},
        {"\t at   f7\tclick   Play  ", "f7 click path(<Play>)"},

        // Addresses: paths, @Type, every step kind, quoted paths.
        {"at 1s click Canvas/Menu/Play", "1s click path(<Canvas>|<Menu>|<Play>)"},
        {"at 1s click Canvas/Menu/#2", "1s click path(<Canvas>|<Menu>) /#2"},
        {"at 1s click Panel_2/Button-(1)", "1s click path(<Panel_2>|<Button-(1)>)"},
        {"at 1s click @QueueManager.ZoneSelect", "1s click @QueueManager .ZoneSelect"},
        {"at 1s click @QueueManager.characters[0]", "1s click @QueueManager .characters [0]"},
        {"at 1s click @MainMenuManager.highButton/#0", "1s click @MainMenuManager .highButton /#0"},
        {"at 1s click @GameManager", "1s click @GameManager"},
        {"at 1s click @A.list[12]/Label/#3.next", "1s click @A .list [12] /<Label> /#3 .next"},
        {"at 1s click Canvas/List/#1/Icon", "1s click path(<Canvas>|<List>) /#1 /<Icon>"},
        {"at 1s click Canvas.menu[2]", "1s click path(<Canvas>) .menu [2]"},
        {"at 1s click @T/Child", "1s click @T /<Child>"},
        {"at 1s click \"Canvas/My Button.v2\"", "1s click path(<Canvas>|<My Button.v2>)"},
        {"at 1s click \"@Not a type\"", "1s click path(<@Not a type>)"},
        {"at 1s click \"pref\"", "1s click path(<pref>)"},
        // `//Name`: as a root, and as a step after any other (a path's `//` is a step too).
        {"at 1s click //DeskThermometer", "1s click //<DeskThermometer>"},
        {"at 1s click @QueueManager.currentInsideCharacter//VirusMark1",
         "1s click @QueueManager .currentInsideCharacter //<VirusMark1>"},
        {"at 1s click Canvas//Play", "1s click path(<Canvas>) //<Play>"},
        {"at 1s click //Room/Door//Leaf/#0", "1s click //<Room> /<Door> //<Leaf> /#0"},

        // Keys and buttons.
        {"at f3 key down P", "f3 key down <P>"},
        {"at f4 key up LeftShift", "f4 key up <LeftShift>"},
        {"at 1s button down Jump", "1s button down <Jump>"},
        {"at 1s button up Fire1", "1s button up <Fire1>"},
        {"at 1s button down \"Fire 2\"", "1s button down <Fire 2>"},
        {"at 1s button down Left Trigger", "1s button down <Left Trigger>"},

        // Axes: the value is the last word, the name everything before it.
        {"at 1s axis Horizontal -1", "1s axis <Horizontal> -1"},
        {"at 1s axis Mouse X 0.5", "1s axis <Mouse X> 0.5"},
        {"at 1s axis \"Mouse Y\" -2.5e-1", "1s axis <Mouse Y> -0.25"},
        {"at 1s axis Vertical +1", "1s axis <Vertical> 1"},
        {"at 1s pad down A", "1s pad down <A>"},
        {"at 1s pad up DPadLeft", "1s pad up <DPadLeft>"},
        {"at 1s pad LeftY -0.5", "1s pad <LeftY> -0.5"},
        {"at 1s pad RightTrigger 1", "1s pad <RightTrigger> 1"},

        // Drag, scroll.
        {"at 2s drag @Slider/#0 40", "2s drag @Slider /#0 40"},
        {"at 2s drag Canvas/Scroll -12.5", "2s drag path(<Canvas>|<Scroll>) -12.5"},
        {"at 2s scroll -3", "2s scroll -3"},
        {"at 2s tap 0.85 0.25", "2s tap 0.85 0.25"},

        // Calls, with each kind of argument.
        {"at 2s call @GameManager GameManager.Restart", "2s call @GameManager GameManager|Restart"},
        {"at 2s call @Shop Shop.Buy 3", "2s call @Shop Shop|Buy arg[3] int:3"},
        {"at 2s call @Shop Shop.SetVolume 0.75", "2s call @Shop Shop|SetVolume arg[0.75] num:0.75"},
        {"at 2s call @Shop Shop.Toggle false", "2s call @Shop Shop|Toggle arg[false] bool:false"},
        {"at 2s call @Shop Shop.Say \"hi there\"",
         "2s call @Shop Shop|Say arg[\"hi there\"] text<hi there>"},
        {"at 2s call @Shop Shop.Pick @QueueManager.characters[1]",
         "2s call @Shop Shop|Pick arg[@QueueManager.characters[1]] obj @QueueManager .characters "
         "[1]"},
        {"at 2s call @Shop Shop.Pick Canvas/Menu", "2s call @Shop Shop|Pick arg[Canvas/Menu] obj "
                                                   "path(<Canvas>|<Menu>)"},

        // Field writes with every value shape.
        {"at 0s set @Player Player.speed 4", "0s set @Player Player|speed int:4"},
        {"at 0s set @Player Player.speed -4.5e2", "0s set @Player Player|speed num:-450"},
        {"at 0s set @Player Player.alive true", "0s set @Player Player|alive bool:true"},
        {"at 0s set @Player Player.title \"Boss #1\"", "0s set @Player Player|title text<Boss #1>"},
        {"at 0s set Player Transform.localPosition 1 2 3",
         "0s set path(<Player>) Transform|localPosition list(1,2,3)"},
        {"at 0s set Player Transform.localPosition.x 1.5",
         "0s set path(<Player>) Transform|localPosition|x num:1.5"},
        {"at 0s set Canvas/Hud RectTransform.anchoredPosition.y -20",
         "0s set path(<Canvas>|<Hud>) RectTransform|anchoredPosition|y int:-20"},
        {"at 0s set @Bar Image.color.a 0.5", "0s set @Bar Image|color|a num:0.5"},

        // Preference writes.
        {"at 0s set pref HighScore int 120", "0s set pref <HighScore> int int:120"},
        {"at 0s set pref \"music volume\" float 0.5", "0s set pref <music volume> float num:0.5"},
        {"at 0s set pref Volume float 1", "0s set pref <Volume> float int:1"},
        {"at 0s set pref Min int -2147483648", "0s set pref <Min> int int:-2147483648"},
        {"at 0s set pref Max int 2147483647", "0s set pref <Max> int int:2147483647"},
        {"at 0s set pref Top float 3.4028235e38", "0s set pref <Top> float num:3.4028235e+38"},
        {"at 0s set pref Low float -3.4028235e38", "0s set pref <Low> float num:-3.4028235e+38"},

        // Time scale, moves and pictures.
        {"at 0s set timescale 0.5", "0s set timescale 0.5"},
        {"at 0s set timescale 0", "0s set timescale 0"},
        {"at 0s set \"timescale\" T.f 1", "0s set path(<timescale>) T|f int:1"},
        {"at 8s lookat @Gun.firePoint //Chest", "8s lookat @Gun .firePoint //<Chest> 0 0 0"},
        {"at 8s lookat Camera @Zombie 0 1.7 -0.5", "8s lookat path(<Camera>) @Zombie 0 1.7 -0.5"},
        {"at 8s place @GunShootCloth.firePoint @QueueManager.currentInsideCharacter 0 1.2 0.6",
         "8s place @GunShootCloth .firePoint @QueueManager .currentInsideCharacter 0 1.2 0.6"},
        {"at 8s place Gun Hand", "8s place path(<Gun>) path(<Hand>) 0 0 0"},
        {"at 8s screenshot shots/desk.png", "8s screenshot <shots/desk.png>"},
        {"at 8s screenshot \"my shots/desk 1.png\"", "8s screenshot <my shots/desk 1.png>"},

        // Expectations.
        {"at 6s expect active Canvas/Menu true", "6s expect active path(<Canvas>|<Menu>) true"},
        {"at 6s expect active @Pause false", "6s expect active @Pause false"},
        {"at 6s expect text @GameManager.BalanceText \"<b>$ 20</b>\"",
         "6s expect text @GameManager .BalanceText <<b>$ 20</b>>"},
        {"at 6s expect text Canvas/Title \"\"", "6s expect text path(<Canvas>|<Title>) <>"},
        {"at 6s expect fill @Health.bar 0.25", "6s expect fill @Health .bar 0.25"},
        {"at 6s expect color @Health.bar 1 0 0 0.5", "6s expect color @Health .bar 1 0 0 0.5"},
        {"at 6s expect field @Player Player.lives 3", "6s expect field @Player Player|lives int:3"},
        {"at 6s expect field Player Transform.localScale 1 1 1",
         "6s expect field path(<Player>) Transform|localScale list(1,1,1)"},
        {"at 6s expect field @Player Player.name \"Zed\"",
         "6s expect field @Player Player|name text<Zed>"},
        {"at 6s expect pref HighScore 120", "6s expect pref <HighScore> int:120"},
        {"at 6s expect pref \"Volume\" 0.5", "6s expect pref <Volume> num:0.5"},
        {"at 6s expect nopref Tutorial", "6s expect nopref <Tutorial>"},
        {"at 6s expect scene 2", "6s expect scene #2"},
        {"at 6s expect scene Level1", "6s expect scene <Level1>"},
        {"at 6s expect scene \"3\"", "6s expect scene <3>"},
        {"at 6s expect log \"Game over\"", "6s expect log <Game over>"},
        {"at 6s expect nolog \"NullReference\"", "6s expect nolog <NullReference>"},
        {"at 6s expect timescale 1", "6s expect timescale 1"},

        // Tolerances on expect field numbers.
        {"at 6s expect field @P Transform.position.x 2 ~0.05",
         "6s expect field @P Transform|position|x int:2 ~0.05"},
        {"at 6s expect field @P Transform.position 1 2 3 ~1e-2",
         "6s expect field @P Transform|position list(1,2,3) ~0.01"},
        {"at 6s expect field @P P.lives 3 ~0", "6s expect field @P P|lives int:3 ~0"},

        // Windows: either end in either form.
        {"at 5s..20s expect active @Door true", "5s..20s expect active @Door true"},
        {"at f10..f10 expect scene 1", "f10..f10 expect scene #1"},
        {"at 0.5s..f90 expect log \"x\"", "0.5s..f90 expect log <x>"},
        {"at 1s..2s expect field @P P.speed 3 ~0.5", "1s..2s expect field @P P|speed int:3 ~0.5"},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Catching here keeps one rejected row from ending the test. An exception that left the
        // loop would be reported by GoogleTest as a single failure, and the rows after it would go
        // unchecked.
        try {
            EXPECT_EQ(Render(ParseOne(c.line)), c.parsed);
        } catch (const ScenarioParseError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Checks that quoted text reaches the action byte for byte, including multi-byte UTF-8, with only
// the escapes decoded. A `#` and outer blanks inside the quotes are kept as text.
TEST(ScenarioScriptTest, QuotedTextsKeepBytesAndEscapes) {
    struct Case {
        std::string line;
        std::string text;
    };
    // The raw string literals hand backslashes to the parser untouched: in `"one\ntwo"` the parser
    // sees a backslash and an n and must itself turn them into a line feed. Rows with UTF-8 bytes
    // use ordinary literals because there the C++ compiler has to produce the bytes.
    const std::vector<Case> cases = {
        {"at 1s expect log \"Party \xF0\x9F\x8E\x89 time\"", "Party \xF0\x9F\x8E\x89 time"},
        {"at 1s expect log \"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {R"(at 1s expect log "say \"hi\"")", "say \"hi\""},
        {R"(at 1s expect log "a\\b")", "a\\b"},
        {R"(at 1s expect log "one\ntwo\tthree")", "one\ntwo\tthree"},
        {R"(at 1s expect log "# not a comment")", "# not a comment"},
        {R"(at 1s expect log "  padded  ")", "  padded  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // std::get throws std::bad_variant_access if the line was parsed into another action, so a
        // wrong action also fails the test.
        EXPECT_EQ(std::get<script::ExpectLog>(ParseOne(c.line).action).text, c.text);
    }

    ScriptLine name = ParseOne("at 1s click \"Canvas/\xF0\x9F\x9A\x80 Launch\"");
    const Address& address = std::get<script::Click>(name.action).target;
    // A quoted path is still split at its slashes, and the blank after the emoji stays in the
    // second name.
    EXPECT_EQ(address.path, (std::vector<std::string>{"Canvas", "\xF0\x9F\x9A\x80 Launch"}));
    // `text` keeps the address as it was typed, with its quotes, unlike `path`, which holds the
    // decoded names.
    EXPECT_EQ(address.text, "\"Canvas/\xF0\x9F\x9A\x80 Launch\"");
}

// A `#` opens a comment only where a new word would begin. In `Menu/#2` it stands inside a word
// and is a child index, and in `"#1"` it is quoted text. In `@T/#0 #1` the second one follows a
// blank, so `#1` is dropped as a comment although it looks like an index.
TEST(ScenarioScriptTest, CommentsStartOnlyAtTheBeginningOfAWord) {
    ScenarioScript script = ScenarioScript::Parse("# run: --scene Level1 --frames 600\n"
                                                  "   # indented comment\n"
                                                  "\n"
                                                  "at 1s click Canvas/Menu/#2   # the third child\n"
                                                  "at 3s expect text Title \"#1\" # trailing\n"
                                                  "at 4s click @T/#0 #1\n");
    // ASSERT and not EXPECT, because the checks below index the vector and must not run if lines
    // are missing.
    ASSERT_EQ(script.lines.size(), 3u);
    EXPECT_EQ(Render(script.lines[0]), "1s click path(<Canvas>|<Menu>) /#2");
    // `source` is the line without its trailing comment and without the blanks before that
    // comment.
    EXPECT_EQ(script.lines[0].source, "at 1s click Canvas/Menu/#2");
    EXPECT_EQ(std::get<script::ExpectText>(script.lines[1].action).text, "#1");
    EXPECT_EQ(script.lines[1].source, "at 3s expect text Title \"#1\"");
    EXPECT_EQ(Render(script.lines[2]), "4s click @T /#0");
    EXPECT_EQ(script.lines[2].lineNumber, 6);
}

// `reason` is a fragment searched for in the message, not the whole of it, so a row may state just
// the part that matters to it.
struct BadCase {
    std::string line;
    std::string reason;
};

// Each row breaks a single line and expects an error that names the line and says what was wrong.
// The fragments quote the messages literally, so rewording a parser message means changing the
// rows that mention it.
TEST(ScenarioScriptTest, MalformedLinesNameTheLineAndTheReason) {
    // Neighbouring rows mark the edges of a rule. For numbers, `1e999` does not fit a double and
    // is "out of range", while `1e39` fits a double but is "out of float range". A tolerance
    // counts only as the last word, so in `1 ~0.1 2` it is refused as a list element. A window is
    // split at its first `..`, so `1s..2s..3s` leaves `2s..3s` as the end time and that is what
    // the message quotes. Keywords are case sensitive, as `Click` and `True` show.
    const std::vector<BadCase> cases = {
        // Line shape and times.
        {"click Play", "a line must start with 'at TIME', found 'click'"},
        {"at", "missing time after 'at'"},
        {"at 1s", "missing action after the time"},
        {"at 2,5 click Play", "time must be like 2.5s or f120, found '2,5'"},
        {"at 2.5 click Play", "time must be like 2.5s or f120, found '2.5'"},
        {"at -1s click Play", "time must be like 2.5s or f120, found '-1s'"},
        {"at 1e3s click Play", "time must be like 2.5s or f120, found '1e3s'"},
        {"at 1.2.3s click Play", "time must be like 2.5s or f120"},
        {"at f-1 click Play", "time must be like 2.5s or f120, found 'f-1'"},
        {"at f click Play", "time must be like 2.5s or f120, found 'f'"},
        {"at 12 click Play", "time must be like 2.5s or f120, found '12'"},
        {"at \"1s\" click Play", "time must be like 2.5s or f120"},
        {"at f99999999999999999999999 click Play", "is too large"},
        {"at 1s clik Play", "unknown action 'clik'"},
        {"at 1s Click Play", "unknown action 'Click'"},

        // Quoting.
        {"at 1s expect log \"open", "unterminated quoted text '\"open'"},
        {"at 1s expect log \"a\\q\"", "unknown escape '\\q'"},
        {"at 1s expect log \"a\"b", "a quoted text must be followed by a blank"},
        {"at 1s expect log \"a\"# no blank", "a quoted text must be followed by a blank"},
        {"at 1s click Can\"vas\"", "unexpected '\"'"},

        // Addresses.
        {"at 1s click", "click needs an address"},
        {"at 1s click Canvas///Play", "bad address 'Canvas///Play': '//' must be followed by an "
                                      "object name"},
        {"at 1s click //", "'//' must be followed by an object name"},
        {"at 1s click //#2", "'//' must be followed by an object name"},
        {"at 1s click /Canvas", "a path starts with an object name"},
        {"at 1s click Canvas/", "'/' must be followed by a child name or #index"},
        {"at 1s click @", "'@' must be followed by a type name"},
        {"at 1s click @1Type", "'@' must be followed by a type name"},
        {"at 1s click @T.", "'.' must be followed by a field name"},
        {"at 1s click @T.list[", "an index must be a non-negative integer"},
        {"at 1s click @T.list[-1]", "an index must be a non-negative integer"},
        {"at 1s click @T.list[1", "missing ']'"},
        {"at 1s click @T.list[99999999999]", "index 99999999999 is too large"},
        {"at 1s click @T/#", "an index must be a non-negative integer"},
        {"at 1s click @T/#x", "an index must be a non-negative integer"},
        {"at 1s click Menu.Play Button", "unexpected 'Button' after the end of click"},
        {"at 1s click Play#1", "(a comment needs a blank before '#')"},
        {"at 1s click Pl@y", "unexpected '@'"},
        {"at 1s click \"Canvas//Play\"", "empty object name"},
        {"at 1s click \"\"", "an address cannot be empty"},

        // Keys, buttons, axes.
        {"at 1s key press P", "key needs down or up, found 'press'"},
        {"at 1s key down", "key needs a key name"},
        {"at 1s key down P Q", "unexpected 'Q' after the end of key"},
        {"at 1s button down", "button needs a button name"},
        {"at 1s button Jump", "button needs down or up, found 'Jump'"},
        {"at 1s button down \"Fire\" 2", "a quoted name must be the only word of the name"},
        {"at 1s axis Horizontal", "axis needs a name and a value"},
        {"at 1s pad", "pad needs down or up and a button, or an axis and a value"},
        {"at 1s pad down", "pad needs a button name"},
        {"at 1s pad down A B", "unexpected 'B' after the end of pad"},
        {"at 1s pad LeftX", "pad needs a value"},
        {"at 1s pad LeftX far", "pad axis value must be a number, found 'far'"},
        {"at 1s axis Mouse X fast", "axis value must be a number, found 'fast'"},
        {"at 1s axis Horizontal \"1\"", "axis value must be a number"},
        {"at 1s axis Horizontal 1e999", "axis value '1e999' is out of range"},
        {"at 1s axis Horizontal 1e39", "axis value '1e39' is out of float range"},

        // Drag, scroll, call.
        {"at 1s drag Slider", "drag needs a distance DX"},
        {"at 1s drag Slider 1,5", "drag distance must be a number, found '1,5'"},
        {"at 1s scroll", "scroll needs a distance DY"},
        {"at 1s tap 0.5", "tap needs a point X Y, fractions of the screen"},
        {"at 1s tap left 0.5", "tap x must be a number, found 'left'"},
        {"at 1s scroll up", "scroll distance must be a number, found 'up'"},
        {"at 1s scroll 0x10", "scroll distance must be a number"},
        {"at 1s scroll inf", "scroll distance must be a number"},
        {"at 1s scroll nan", "scroll distance must be a number"},
        {"at 1s scroll 1e", "scroll distance must be a number"},
        {"at 1s scroll .", "scroll distance must be a number"},
        {"at 1s call @Shop", "call needs Type.Method"},
        {"at 1s call @Shop Buy", "expected Type.Method, found 'Buy'"},
        {"at 1s call @Shop Shop.Buy.Now", "expected Type.Method, found 'Shop.Buy.Now'"},
        {"at 1s call @Shop Shop.Buy 1 2", "unexpected '2' after the end of call"},
        {"at 1s call @Shop Shop.Buy a.b!", "call argument 'a.b!' is not a number"},

        // Field and preference writes.
        {"at 1s set", "set needs an address or 'pref'"},
        {"at 1s set @P", "set needs Type.field"},
        {"at 1s set @P speed 1", "expected Type.field, found 'speed'"},
        {"at 1s set @P Player. 1", "expected Type.field, found 'Player.'"},
        {"at 1s set @P Player.1x 1", "expected Type.field"},
        {"at 1s set @P Player..x 1", "expected Type.field"},
        {"at 1s set @P Player.speed", "set needs a value"},
        {"at 1s set @P Player.speed fast",
         "a value must be a number, true, false or a quoted text, found 'fast'"},
        {"at 1s set @P Player.speed True", "a value must be a number, true, false"},
        {"at 1s set @P Transform.localPosition 1 \"2\" 3",
         "a list value may hold numbers only, found '\"2\"'"},
        {"at 1s set @P Player.on true false", "a list value may hold numbers only"},
        {"at 1s set pref", "set pref needs a key"},
        {"at 1s set pref K", "set pref needs a type, int or float"},
        {"at 1s set pref K double 1", "pref type must be int or float, found 'double'"},
        {"at 1s set pref K int", "set pref needs a value"},
        {"at 1s set pref K int 1.5", "int pref value must be an integer in 32-bit range"},
        {"at 1s set pref K int 1e3", "int pref value must be an integer in 32-bit range"},
        {"at 1s set pref K int 2147483648", "int pref value must be an integer in 32-bit range"},
        {"at 1s set pref K int -2147483649", "int pref value must be an integer in 32-bit range"},
        {"at 1s set pref K float 1e39", "out of float range"},
        {"at 1s set pref K float 3.4028236e38", "out of float range"},
        {"at 1s set pref K float \"1\"", "pref value must be a number"},
        {"at 1s set pref K int 1 2", "unexpected '2' after the end of set pref"},

        // Expectations.
        {"at 1s expect", "expect needs what to check"},
        {"at 1s expect colour @A 1 1 1 1", "unknown expectation 'colour'"},
        {"at 1s expect active @A", "expect active needs true or false"},
        {"at 1s expect active @A yes", "expect active needs true or false, found 'yes'"},
        {"at 1s expect text @A Hello", "expect text needs a quoted text, found 'Hello'"},
        {"at 1s expect text @A \"Hello\" \"World\"", "unexpected '\"World\"'"},
        {"at 1s expect fill @A", "expect fill needs a fill amount"},
        {"at 1s expect fill @A half", "fill amount must be a number, found 'half'"},
        {"at 1s expect color @A 1 0 0", "expect color needs 4 numbers R G B A"},
        {"at 1s expect color @A 1 0 0 1 1", "expect color needs 4 numbers R G B A"},
        {"at 1s expect color @A 1 0 red 1", "colour channel must be a number, found 'red'"},
        {"at 1s expect field @A A.b", "expect field needs a value"},
        {"at 1s expect pref K", "expect pref needs a value"},
        {"at 1s expect pref K high", "pref value must be a number, found 'high'"},
        {"at 1s expect nopref", "expect nopref needs a key"},
        {"at 1s expect nopref K L", "unexpected 'L' after the end of expect nopref"},
        {"at 1s expect scene", "expect scene needs a scene name or index"},
        {"at 1s expect scene -1", "scene index must be a non-negative integer, found '-1'"},
        {"at 1s expect scene 99999999999", "scene index must be a non-negative integer"},
        // An integer beyond any double is still an index, not a scene's name.
        {"at 1s expect scene " + std::string(400, '9'),
         "scene index must be a non-negative integer"},
        {"at 1s expect log Game over", "expect log needs a quoted text, found 'Game'"},
        {"at 1s expect nolog", "expect nolog needs a quoted text"},
        {"at 1s expect timescale", "expect timescale needs a time scale"},
        {"at 1s expect timescale x", "time scale must be a number, found 'x'"},

        // Tolerances.
        {"at 1s expect field @A A.b 1 ~", "a tolerance must be a number of zero or more"},
        {"at 1s expect field @A A.b 1 ~-1", "a tolerance must be a number of zero or more after "
                                            "'~', found '~-1'"},
        {"at 1s expect field @A A.b 1 ~x", "found '~x'"},
        {"at 1s expect field @A A.b ~0.1", "expect field needs a value"},
        {"at 1s expect field @A A.b true ~0.1", "a tolerance '~' goes with numbers only"},
        {"at 1s expect field @A A.b \"x\" ~0.1", "a tolerance '~' goes with numbers only"},
        {"at 1s expect field @A A.b 1 ~0.1 2", "a list value may hold numbers only, found '~0.1'"},
        {"at 1s set @A A.b 1 ~0.1", "a list value may hold numbers only, found '~0.1'"},

        // Time scale, moves, pictures.
        {"at 1s set timescale", "set timescale needs a time scale"},
        {"at 1s set timescale -1", "time scale must be zero or more, found '-1'"},
        {"at 1s set timescale fast", "time scale must be a number, found 'fast'"},
        {"at 1s set timescale 1e39", "time scale '1e39' is out of float range"},
        {"at 1s set timescale 1 2", "unexpected '2' after the end of set timescale"},
        {"at 1s lookat Camera", "lookat needs a target address"},
        {"at 1s lookat Camera Door 1 2",
         "lookat takes no offset or three numbers DX DY DZ, found 2"},
        {"at 1s place Gun Hand 1 2 3 4",
         "place takes no offset or three numbers DX DY DZ, found 4"},
        {"at 1s place Gun Hand 1 up 3", "offset must be a number, found 'up'"},
        {"at 1s place Gun Hand//", "bad address 'Hand//'"},
        {"at 1s screenshot", "screenshot needs a file name"},
        {"at 1s screenshot \"\"", "screenshot file name cannot be empty"},
        {"at 1s screenshot a.png b.png", "unexpected 'b.png' after the end of screenshot"},

        // Windows.
        {"at 1s..2s click Play", "a window 'at A..B' is for expectations, not for click"},
        {"at 1s..2s screenshot a.png", "a window 'at A..B' is for expectations"},
        {"at 1s..x expect scene 1", "time must be like 2.5s or f120, found 'x'"},
        {"at 1s.. expect scene 1", "time must be like 2.5s or f120, found ''"},
        {"at ..2s expect scene 1", "time must be like 2.5s or f120, found ''"},
        {"at 1s..2s..3s expect scene 1", "time must be like 2.5s or f120, found '2s..3s'"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Two lines in front, so the reported number is not the default of 1.
        const std::string script = "# setup\n\n" + c.line + "\n";
        try {
            ScenarioScript::Parse(script);
            // Reached when Parse accepts a line it should refuse. The failure is not fatal, so the
            // remaining rows are still checked.
            ADD_FAILURE() << "parsed without an error";
        } catch (const ScenarioParseError& e) {
            // The row stands after a comment line and a blank line, which both count, so the
            // parser has to report 3.
            EXPECT_EQ(e.line(), 3);
            const std::string what = e.what();
            // rfind with a start position of 0 can match only at the very beginning, so this is a
            // prefix test that does not search the rest of the message.
            EXPECT_EQ(what.rfind("line 3: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
            // Ties the two accessors together: reason() is the bare message, and what() is the
            // same message with the line prefix in front.
            EXPECT_EQ("line 3: " + e.reason(), what);
        }
    }
}

// The order mark stands in a literal of its own because a hex escape takes as many hex digits as
// follow: joined to the next text, \xBF would swallow the a of "at". The times 5s, f2 and 0.5s go
// backwards on purpose, since the parser must keep the order of the file and not sort by time.
TEST(ScenarioScriptTest, ScriptKeepsFileOrderAndLineNumbers) {
    // A byte order mark, CR line ends, times out of order and no newline at the end.
    ScenarioScript script = ScenarioScript::Parse("\xEF\xBB\xBF"
                                                  "at 5s click B\r\n"
                                                  "\r\n"
                                                  "at f2 click A\r\n"
                                                  "# note\n"
                                                  "at 0.5s expect scene 0");
    ASSERT_EQ(script.lines.size(), 3u);
    // The order mark must neither count as a line nor cling to the first word, or `at` would not
    // be recognised.
    EXPECT_EQ(script.lines[0].lineNumber, 1);
    EXPECT_EQ(std::get<script::Click>(script.lines[0].action).target.path,
              std::vector<std::string>{"B"});
    // The carriage return belongs to the line end and must not stay in the source text.
    EXPECT_EQ(script.lines[0].source, "at 5s click B");
    EXPECT_EQ(script.lines[1].lineNumber, 3);
    EXPECT_TRUE(script.lines[1].time.isFrame);
    EXPECT_EQ(script.lines[1].time.frame, 2);
    EXPECT_EQ(script.lines[2].lineNumber, 5);
    EXPECT_FALSE(script.lines[2].time.isFrame);
    EXPECT_EQ(script.lines[2].time.seconds, 0.5);
    // Comparing the optional with 0 checks two things at once, because an empty optional is not
    // equal to any value: the index must be set, and it must be 0.
    EXPECT_EQ(std::get<script::ExpectScene>(script.lines[2].action).index, 0);

    // A script with nothing to do is valid: it gives an empty list of lines and no error.
    EXPECT_TRUE(ScenarioScript::Parse("").lines.empty());
    EXPECT_TRUE(ScenarioScript::Parse("\n\n   \n# only comments\n").lines.empty());
}

TEST(ScenarioScriptTest, ParseStopsAtTheFirstError) {
    try {
        ScenarioScript::Parse("at 1s click A\nat 1s clik A\nat x click A\n");
        FAIL() << "parsed without an error";
    } catch (const ScenarioParseError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_STREQ(e.what(), "line 2: unknown action 'clik'");
    }
}

// Seven lines: the options line first, `# player` (when `markLine` is 1..6) on its line, other
// comments around it, and `action` on line 7.
std::string PlayerScript(int markLine, const std::string& action) {
    std::string text;
    for (int line = 1; line <= 6; ++line) {
        text += line == markLine ? "# player\n"
                : line == 1      ? "# run: --scene Level3\n"
                                 : "# note\n";
    }
    return text + action + "\n";
}

// A script marked `# player` may use input, screenshots and expectations, but not actions that
// reach into the scene directly. The refused actions are tried with the mark in each position
// where it counts and once where it does not.
TEST(ScenarioScriptTest, PlayerOnlyScriptsRefuseWhatNoPlayerCouldDo) {
    // The second member is the keyword as the message quotes it. The three forms of `set` have to
    // be named apart: 'set', 'set pref' and 'set timescale'.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"at 1s set Boss Recorder.speed 2", "'set'"},
        {"at 1s set pref Balance int 120", "'set pref'"},
        {"at 1s set timescale 0.5", "'set timescale'"},
        {"at 1s call @QueueManager QueueManager.AllowEntry", "'call'"},
        {"at 1s place @GunShootCloth.firePoint //VirusMark1 0 0 0.1", "'place'"},
        {"at 1s lookat PlayerRig/Camera //VirusMark1", "'lookat'"},
    };
    for (const auto& [action, keyword] : refused) {
        for (int markLine = 1; markLine <= 5; ++markLine) {
            SCOPED_TRACE(action + ", mark on line " + std::to_string(markLine));
            try {
                ScenarioScript::Parse(PlayerScript(markLine, action));
                ADD_FAILURE() << "parsed without an error";
            } catch (const ScenarioParseError& e) {
                EXPECT_EQ(e.line(), 7);
                // Compares the complete reason, unlike the table of malformed lines, so the
                // wording of this message is fixed except for the keyword.
                EXPECT_EQ(e.reason(), keyword +
                                          " is refused in a player-only script: no player could "
                                          "do it with the keys, a pad or a pointer");
            }
        }
        SCOPED_TRACE(action + ": a mark on line 6 is too late, and the script is an ordinary one");
        const ScenarioScript late = ScenarioScript::Parse(PlayerScript(6, action));
        // With the late mark the same action parses, which shows that the refusals above came from
        // the mark and not from a mistake in the action itself.
        EXPECT_FALSE(late.playerOnly);
        EXPECT_EQ(late.lines.size(), 1u);
    }

    // The expectations on a field and a preference are allowed, at a moment or over a window,
    // although writing the same things with `set` is refused.
    const std::vector<std::string> allowed = {
        "at 1s click Canvas/Main/Play",
        "at 1s drag @FirstPersonMovement.touchJoystick 40",
        "at 1s key down N",
        "at 1s button down Fire1",
        "at 1s axis Horizontal 1",
        "at 1s pad down A",
        "at 1s scroll -2",
        "at 1s tap 0.9 0.2",
        "at 1s screenshot shot.png",
        "at 1s expect field @QueueManager QueueManager.balance 120",
        "at 1s..2s expect pref Balance 120",
    };
    for (const std::string& action : allowed) {
        SCOPED_TRACE(action);
        const ScenarioScript script = ScenarioScript::Parse(PlayerScript(3, action));
        EXPECT_TRUE(script.playerOnly);
        EXPECT_EQ(script.lines.size(), 1u);
    }
}

// Blanks around the mark, a carriage return and a leading order mark are ignored, but the rest
// must be exactly `# player`. A missing blank after the `#` or further text makes it an ordinary
// comment, so a note such as `# the player waits` cannot switch the mode on by accident.
TEST(ScenarioScriptTest, OnlyTheWholeLineMarksAPlayerOnlyScript) {
    const std::vector<std::pair<std::string, bool>> marks = {
        {"# player", true},
        {"  # player\t\r", true},
        {"\xEF\xBB\xBF# player", true},
        {"#player", false},
        {"# players", false},
        {"# player-only", false},
        {"# the player waits", false},
    };
    for (const auto& [mark, playerOnly] : marks) {
        SCOPED_TRACE(mark);
        // A click is accepted in both modes, so Parse succeeds for all the rows and the flag alone
        // tells them apart.
        EXPECT_EQ(ScenarioScript::Parse(mark + "\nat 1s click A\n").playerOnly, playerOnly);
    }
}

// ParseLine returns an empty optional for a line with nothing to run, which keeps "nothing here"
// apart from a parse error, reported by exception. The caller supplies the line number and finds
// it again in the result: 4 goes in and 4 comes out.
TEST(ScenarioScriptTest, ParseLineSkipsBlankAndCommentLines) {
    EXPECT_FALSE(ScenarioScript::ParseLine("", 4).has_value());
    EXPECT_FALSE(ScenarioScript::ParseLine("  # at 1s click A", 4).has_value());
    std::optional<ScriptLine> line = ScenarioScript::ParseLine("at f1 scroll 2", 4);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->lineNumber, 4);
    EXPECT_TRUE(std::holds_alternative<script::Scroll>(line->action));
}

TEST(ScenarioScriptTest, LoadReadsAFileAndNamesItInErrors) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string good = (dir / "scenario_script_test_good.scn").string();
    const std::string bad = (dir / "scenario_script_test_bad.scn").string();
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before Load opens it. Opening for output also empties a file left by an
    // earlier run, and binary mode keeps the line feeds as written on Windows.
    std::ofstream(good, std::ios::binary) << "at 1s click A\nat 2s expect log \"ok\"\n";
    std::ofstream(bad, std::ios::binary) << "at 1s click A\n\nat 1s axis X\n";

    ScenarioScript script = ScenarioScript::Load(good);
    ASSERT_EQ(script.lines.size(), 2u);
    EXPECT_EQ(std::get<script::ExpectLog>(script.lines[1].action).text, "ok");

    try {
        ScenarioScript::Load(bad);
        ADD_FAILURE() << "loaded without an error";
    } catch (const ScenarioParseError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(std::string(e.what()), bad + ": line 3: " + e.reason());
    }

    // This name is not created by the test, so Load must fail on it. The check looks for the path
    // somewhere in the message and leaves the rest of the wording open.
    const std::string missing = (dir / "scenario_script_test_missing.scn").string();
    try {
        ScenarioScript::Load(missing);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const ScenarioParseError& e) {
        // Zero cannot be a real position, since lines are numbered from 1, so it tells the reader
        // that no single line is at fault.
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    // A directory reads as an empty file on some systems; it must not pass for an empty script.
    try {
        ScenarioScript::Load(dir.string());
        ADD_FAILURE() << "loaded a directory";
    } catch (const ScenarioParseError& e) {
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(std::string(e.what()),
                  "cannot read scenario file '" + dir.string() + "': it is a directory");
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(ScenarioScriptTest, FloatRangeEndsWhereRoundingReachesInfinity) {
    struct Case {
        double value;
        bool fits;
    };
    // The rows close in on the limit from both sides, with zero and negative values to show that
    // the magnitude decides. HUGE_VAL is infinity on IEEE systems and must be refused like a
    // finite value that is too large.
    const Case cases[] = {
        {3.4028235e38, true}, {-3.4028235e38, true}, {FLT_MAX, true},
        {0.0, true},          {3.40282356e38, true}, {3.4028236e38, false},
        {1e39, false},        {-1e39, false},        {HUGE_VAL, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitsFloat(c.value), c.fits) << c.value;
    }
    // The exact comparison is intended: the value must land on FLT_MAX itself and not on infinity,
    // and the next check asks the same of the negative end.
    EXPECT_EQ(NarrowToFloat(3.4028235e38), FLT_MAX);
    EXPECT_EQ(NarrowToFloat(-3.4028235e38), -FLT_MAX);
    // An ordinary value must narrow to the nearest float, the same one the compiler picks for the
    // literal 0.1f, so equality holds without a tolerance.
    EXPECT_EQ(NarrowToFloat(0.1), 0.1f);
}

} // namespace
