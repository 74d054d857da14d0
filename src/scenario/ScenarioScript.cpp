#include "scenario/ScenarioScript.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

std::string WithLine(int line, const std::string& reason) {
    if (line <= 0) {
        return reason;
    }
    return "line " + std::to_string(line) + ": " + reason;
}

// Character classes are ASCII on purpose: <cctype> depends on the locale and is undefined for
// the negative chars that UTF-8 bytes become.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsIdentStart(char c) {
    return IsLetter(c) || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || IsDigit(c);
}
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '(' || c == ')';
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) {
        return false;
    }
    for (char c : s) {
        if (!IsIdentChar(c)) {
            return false;
        }
    }
    return true;
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

enum class NumberStatus { Ok, NotANumber, OutOfRange };

// [+-]digits[.digits][e[+-]digits], with digits on at least one side of the point. The grammar
// is checked here because from_chars also takes "inf", "nan" and hex forms.
NumberStatus ScanNumber(std::string_view s, double& value, bool& isInteger) {
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < n && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    bool point = false;
    if (i < n && s[i] == '.') {
        point = true;
        ++i;
        while (i < n && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return NumberStatus::NotANumber;
    }
    bool exponent = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        size_t expDigits = 0;
        while (i < n && IsDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return NumberStatus::NotANumber;
        }
    }
    if (i != n) {
        return NumberStatus::NotANumber;
    }
    // from_chars refuses a leading '+'.
    std::string_view body = s[0] == '+' ? s.substr(1) : s;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return NumberStatus::OutOfRange;
    }
    if (ec != std::errc() || end != body.data() + body.size()) {
        return NumberStatus::NotANumber;
    }
    isInteger = !point && !exponent;
    return NumberStatus::Ok;
}

struct Word {
    std::string text; // unescaped for a quoted word
    bool quoted = false;
    size_t begin = 0; // in the line, quotes included
    size_t end = 0;
};

class LineParser {
public:
    LineParser(std::string_view line, int lineNumber) : line_(line), lineNumber_(lineNumber) {}

    std::optional<ScriptLine> Run() {
        size_t contentEnd = Split();
        if (words_.empty()) {
            return std::nullopt;
        }
        out_.lineNumber = lineNumber_;
        out_.source = std::string(Trim(line_.substr(0, contentEnd)));

        const Word& at = Next("'at'");
        if (at.quoted || at.text != "at") {
            Fail("a line must start with 'at TIME', found " + Raw(at));
        }
        if (AtEnd()) {
            Fail("missing time after 'at'");
        }
        out_.time = ParseTime(Next("a time"));
        if (AtEnd()) {
            Fail("missing action after the time");
        }
        const Word& action = Next("an action");
        const std::string name = action.quoted ? std::string() : action.text;
        if (name == "click") {
            ParseClick();
        } else if (name == "key") {
            ParseKey();
        } else if (name == "button") {
            ParseButton();
        } else if (name == "axis") {
            ParseAxis();
        } else if (name == "drag") {
            ParseDrag();
        } else if (name == "scroll") {
            ParseScroll();
        } else if (name == "call") {
            ParseCall();
        } else if (name == "set") {
            ParseSet();
        } else if (name == "expect") {
            ParseExpect();
        } else {
            Fail("unknown action " + Raw(action));
        }
        return std::move(out_);
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const {
        throw ScenarioParseError(lineNumber_, reason);
    }

    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && IsBlank(s.front())) {
            s.remove_prefix(1);
        }
        while (!s.empty() && IsBlank(s.back())) {
            s.remove_suffix(1);
        }
        return s;
    }

    // Splits the line into words and returns where the content ends (the comment's start).
    size_t Split() {
        const size_t n = line_.size();
        size_t i = 0;
        while (true) {
            while (i < n && IsBlank(line_[i])) {
                ++i;
            }
            if (i >= n) {
                return n;
            }
            if (line_[i] == '#') {
                return i;
            }
            Word word;
            word.begin = i;
            if (line_[i] == '"') {
                word.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    char c = line_[i];
                    if (c == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    if (c == '\\' && i + 1 < n) {
                        char e = line_[i + 1];
                        switch (e) {
                        case '"':
                        case '\\':
                            word.text += e;
                            break;
                        case 'n':
                            word.text += '\n';
                            break;
                        case 't':
                            word.text += '\t';
                            break;
                        default:
                            Fail("unknown escape '\\" + std::string(1, e) +
                                 "' in a quoted text (use \\\" \\\\ \\n or \\t)");
                        }
                        i += 2;
                        continue;
                    }
                    word.text += c;
                    ++i;
                }
                if (!closed) {
                    Fail("unterminated quoted text " + Quote(line_.substr(word.begin)));
                }
                if (i < n && !IsBlank(line_[i])) {
                    Fail("a quoted text must be followed by a blank, found " +
                         Quote(line_.substr(word.begin, i + 1 - word.begin)));
                }
            } else {
                while (i < n && !IsBlank(line_[i])) {
                    if (line_[i] == '"') {
                        Fail("unexpected '\"' in " +
                             Quote(line_.substr(word.begin, i + 1 - word.begin)) +
                             "; a quoted text must stand as a word of its own");
                    }
                    ++i;
                }
                word.text = std::string(line_.substr(word.begin, i - word.begin));
            }
            word.end = i;
            words_.push_back(std::move(word));
        }
    }

    std::string Raw(const Word& word) const {
        return Quote(line_.substr(word.begin, word.end - word.begin));
    }

    bool AtEnd() const { return next_ >= words_.size(); }
    size_t Remaining() const { return words_.size() - next_; }

    const Word& Next(const std::string& what) {
        if (AtEnd()) {
            Fail(std::string(ScriptActionName(out_.action)) + " needs " + what);
        }
        return words_[next_++];
    }

    void End() {
        if (!AtEnd()) {
            Fail("unexpected " + Raw(words_[next_]) + " after the end of " +
                 ScriptActionName(out_.action));
        }
    }

    ScriptTime ParseTime(const Word& word) const {
        const std::string& s = word.text;
        ScriptTime time;
        bool ok = false;
        if (!word.quoted && s.size() >= 2 && s[0] == 'f') {
            ok = true;
            for (size_t i = 1; i < s.size(); ++i) {
                ok = ok && IsDigit(s[i]);
            }
            if (ok) {
                auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), time.frame);
                if (ec != std::errc()) {
                    Fail("frame number " + Raw(word) + " is too large");
                }
                time.isFrame = true;
            }
        } else if (!word.quoted && s.size() >= 2 && s.back() == 's') {
            std::string_view body(s.data(), s.size() - 1);
            ok = body.find_first_not_of("0123456789.") == std::string_view::npos;
            bool isInteger = false;
            // ScanNumber's sign and exponent are excluded by the character check above.
            if (ok) {
                NumberStatus status = ScanNumber(body, time.seconds, isInteger);
                if (status == NumberStatus::OutOfRange) {
                    Fail("time " + Raw(word) + " is too large");
                }
                ok = status == NumberStatus::Ok;
            }
        }
        if (!ok) {
            Fail("time must be like 2.5s or f120, found " + Raw(word));
        }
        return time;
    }

    // Returns an empty string on success, else why the word is not an address.
    std::string TryAddress(const Word& word, Address& address) const {
        address = Address();
        address.text = std::string(line_.substr(word.begin, word.end - word.begin));
        const std::string& s = word.text;
        if (s.empty()) {
            return "an address cannot be empty";
        }
        if (word.quoted) {
            size_t start = 0;
            while (true) {
                size_t slash = s.find('/', start);
                std::string part = s.substr(start, slash - start);
                if (part.empty()) {
                    return "empty object name";
                }
                address.path.push_back(std::move(part));
                if (slash == std::string::npos) {
                    return {};
                }
                start = slash + 1;
            }
        }

        const size_t n = s.size();
        size_t i = 0;
        auto readWhile = [&](bool (*pred)(char)) {
            size_t from = i;
            while (i < n && pred(s[i])) {
                ++i;
            }
            return s.substr(from, i - from);
        };
        auto readIndex = [&](int& index) -> std::string {
            std::string digits = readWhile(IsDigit);
            if (digits.empty()) {
                return "an index must be a non-negative integer";
            }
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (ec != std::errc()) {
                return "index " + digits + " is too large";
            }
            return {};
        };
        auto unexpected = [&]() {
            std::string reason = "unexpected " + Quote(s.substr(i, 1));
            if (s[i] == '#') {
                reason += " (a comment needs a blank before '#')";
            }
            return reason;
        };

        if (s[0] == '@') {
            ++i;
            if (i >= n || !IsIdentStart(s[i])) {
                return "'@' must be followed by a type name";
            }
            address.byType = true;
            address.typeName = readWhile(IsIdentChar);
        } else {
            std::string first = readWhile(IsNameChar);
            if (first.empty()) {
                return s[0] == '/' ? "a path starts with an object name, not '/'" : unexpected();
            }
            address.path.push_back(std::move(first));
            while (i + 1 < n && s[i] == '/' && IsNameChar(s[i + 1])) {
                ++i;
                address.path.push_back(readWhile(IsNameChar));
            }
        }

        while (i < n) {
            AddressStep step;
            const char c = s[i];
            if (c == '.') {
                ++i;
                if (i >= n || !IsIdentStart(s[i])) {
                    return "'.' must be followed by a field name";
                }
                step.kind = AddressStep::Kind::Field;
                step.name = readWhile(IsIdentChar);
            } else if (c == '[') {
                ++i;
                step.kind = AddressStep::Kind::Index;
                if (std::string reason = readIndex(step.index); !reason.empty()) {
                    return reason;
                }
                if (i >= n || s[i] != ']') {
                    return "missing ']' after the index";
                }
                ++i;
            } else if (c == '/') {
                ++i;
                if (i < n && s[i] == '#') {
                    ++i;
                    step.kind = AddressStep::Kind::ChildIndex;
                    if (std::string reason = readIndex(step.index); !reason.empty()) {
                        return reason;
                    }
                } else {
                    step.kind = AddressStep::Kind::ChildName;
                    step.name = readWhile(IsNameChar);
                    if (step.name.empty()) {
                        return "'/' must be followed by a child name or #index";
                    }
                }
            } else {
                return unexpected();
            }
            address.steps.push_back(std::move(step));
        }
        return {};
    }

    Address ParseAddress(const Word& word) const {
        Address address;
        if (std::string reason = TryAddress(word, address); !reason.empty()) {
            Fail("bad address " + Raw(word) + ": " + reason);
        }
        return address;
    }

    MemberPath ParseMember(const Word& word, bool method) const {
        MemberPath member;
        member.text = std::string(line_.substr(word.begin, word.end - word.begin));
        std::vector<std::string> parts;
        bool ok = !word.quoted;
        size_t start = 0;
        while (ok) {
            size_t dot = word.text.find('.', start);
            std::string part = word.text.substr(start, dot - start);
            ok = IsIdentifier(part);
            parts.push_back(std::move(part));
            if (dot == std::string::npos) {
                break;
            }
            start = dot + 1;
        }
        if (!ok || parts.size() < 2 || (method && parts.size() != 2)) {
            Fail(std::string("expected ") + (method ? "Type.Method" : "Type.field") + ", found " +
                 Raw(word));
        }
        member.typeName = std::move(parts[0]);
        member.name = std::move(parts[1]);
        member.members.assign(parts.begin() + 2, parts.end());
        return member;
    }

    double ParseNumber(const Word& word, const std::string& what, bool* isInteger = nullptr) const {
        double value = 0.0;
        bool integer = false;
        NumberStatus status =
            word.quoted ? NumberStatus::NotANumber : ScanNumber(word.text, value, integer);
        if (status == NumberStatus::OutOfRange) {
            Fail(what + " " + Raw(word) + " is out of range");
        }
        if (status != NumberStatus::Ok) {
            Fail(what + " must be a number, found " + Raw(word));
        }
        if (isInteger != nullptr) {
            *isInteger = integer;
        }
        return value;
    }

    // A value is the rest of the line: one quoted text, true/false, or one or more numbers.
    ScriptValue ParseValue() {
        if (AtEnd()) {
            Fail(std::string(ScriptActionName(out_.action)) + " needs a value");
        }
        ScriptValue value;
        const Word& first = words_[next_];
        if (Remaining() == 1 && first.quoted) {
            value.kind = ScriptValue::Kind::Text;
            value.text = first.text;
            ++next_;
            return value;
        }
        if (Remaining() == 1 && (first.text == "true" || first.text == "false")) {
            value.kind = ScriptValue::Kind::Bool;
            value.boolean = first.text == "true";
            ++next_;
            return value;
        }
        const bool single = Remaining() == 1;
        while (!AtEnd()) {
            const Word& word = words_[next_++];
            double number = 0.0;
            bool isInteger = false;
            NumberStatus status =
                word.quoted ? NumberStatus::NotANumber : ScanNumber(word.text, number, isInteger);
            if (status == NumberStatus::OutOfRange) {
                Fail("value " + Raw(word) + " is out of range");
            }
            if (status != NumberStatus::Ok) {
                Fail(single ? "a value must be a number, true, false or a quoted text, found " +
                                  Raw(word)
                            : "a list value may hold numbers only, found " + Raw(word));
            }
            value.number = number;
            value.isInteger = isInteger;
            value.numbers.push_back(number);
        }
        if (single) {
            value.kind = ScriptValue::Kind::Number;
            value.numbers.clear();
        } else {
            value.kind = ScriptValue::Kind::Numbers;
            value.number = 0.0;
            value.isInteger = false;
        }
        return value;
    }

    bool ParseDirection(const Word& word) const {
        if (!word.quoted && word.text == "down") {
            return true;
        }
        if (!word.quoted && word.text == "up") {
            return false;
        }
        Fail(std::string(ScriptActionName(out_.action)) + " needs down or up, found " + Raw(word));
    }

    // A name of several words ("Mouse X") is taken from the line as written; a quoted name
    // must be the only word.
    std::string ParseName(size_t from, size_t to) const {
        if (to - from == 1) {
            return words_[from].text;
        }
        for (size_t i = from; i < to; ++i) {
            if (words_[i].quoted) {
                Fail("a quoted name must be the only word of the name, found " + Raw(words_[i]));
            }
        }
        return std::string(
            line_.substr(words_[from].begin, words_[to - 1].end - words_[from].begin));
    }

    void ParseClick() {
        out_.action = ScriptAction::Click;
        out_.address = ParseAddress(Next("an address"));
        End();
    }

    void ParseKey() {
        out_.action = ScriptAction::Key;
        out_.down = ParseDirection(Next("down or up"));
        const Word& key = Next("a key name");
        if (key.text.empty()) {
            Fail("key name cannot be empty");
        }
        out_.name = key.text;
        End();
    }

    void ParseButton() {
        out_.action = ScriptAction::Button;
        out_.down = ParseDirection(Next("down or up"));
        if (AtEnd()) {
            Fail("button needs a button name");
        }
        out_.name = ParseName(next_, words_.size());
        next_ = words_.size();
        if (out_.name.empty()) {
            Fail("button name cannot be empty");
        }
    }

    void ParseAxis() {
        out_.action = ScriptAction::Axis;
        if (Remaining() < 2) {
            Fail("axis needs a name and a value, like 'axis Horizontal 1'");
        }
        out_.amount = ParseNumber(words_.back(), "axis value");
        out_.name = ParseName(next_, words_.size() - 1);
        next_ = words_.size();
        if (out_.name.empty()) {
            Fail("axis name cannot be empty");
        }
    }

    void ParseDrag() {
        out_.action = ScriptAction::Drag;
        out_.address = ParseAddress(Next("an address"));
        out_.amount = ParseNumber(Next("a distance DX"), "drag distance");
        End();
    }

    void ParseScroll() {
        out_.action = ScriptAction::Scroll;
        out_.amount = ParseNumber(Next("a distance DY"), "scroll distance");
        End();
    }

    void ParseCall() {
        out_.action = ScriptAction::Call;
        out_.address = ParseAddress(Next("an address"));
        out_.member = ParseMember(Next("Type.Method"), true);
        if (!AtEnd()) {
            const Word& word = words_[next_++];
            CallArgument arg;
            arg.raw = std::string(line_.substr(word.begin, word.end - word.begin));
            double number = 0.0;
            bool isInteger = false;
            if (word.quoted) {
                arg.kind = CallArgument::Kind::Text;
                arg.value.kind = ScriptValue::Kind::Text;
                arg.value.text = word.text;
            } else if (word.text == "true" || word.text == "false") {
                arg.kind = CallArgument::Kind::Bool;
                arg.value.kind = ScriptValue::Kind::Bool;
                arg.value.boolean = word.text == "true";
            } else if (NumberStatus status = ScanNumber(word.text, number, isInteger);
                       status != NumberStatus::NotANumber) {
                if (status == NumberStatus::OutOfRange) {
                    Fail("call argument " + Raw(word) + " is out of range");
                }
                arg.kind = CallArgument::Kind::Number;
                arg.value.kind = ScriptValue::Kind::Number;
                arg.value.number = number;
                arg.value.isInteger = isInteger;
            } else {
                arg.kind = CallArgument::Kind::Object;
                if (std::string reason = TryAddress(word, arg.object); !reason.empty()) {
                    Fail("call argument " + Raw(word) +
                         " is not a number, true, false, a quoted text or an address: " + reason);
                }
            }
            out_.argument = std::move(arg);
        }
        End();
    }

    void ParseSet() {
        out_.action = ScriptAction::SetField;
        const Word& target = Next("an address or 'pref'");
        if (!target.quoted && target.text == "pref") {
            out_.action = ScriptAction::SetPref;
            out_.name = Next("a key").text;
            const Word& type = Next("a type, int or float");
            if (!type.quoted && type.text == "int") {
                out_.prefType = PrefType::Int;
            } else if (!type.quoted && type.text == "float") {
                out_.prefType = PrefType::Float;
            } else {
                Fail("pref type must be int or float, found " + Raw(type));
            }
            const Word& word = Next("a value");
            out_.value.kind = ScriptValue::Kind::Number;
            out_.value.number = ParseNumber(word, "pref value", &out_.value.isInteger);
            const double v = out_.value.number;
            if (out_.prefType == PrefType::Int &&
                (!out_.value.isInteger || v < INT32_MIN || v > INT32_MAX)) {
                Fail("int pref value must be an integer in 32-bit range, found " + Raw(word));
            }
            if (out_.prefType == PrefType::Float && std::abs(v) > FLT_MAX) {
                Fail("float pref value " + Raw(word) + " is out of float range");
            }
            End();
            return;
        }
        out_.address = ParseAddress(target);
        out_.member = ParseMember(Next("Type.field"), false);
        out_.value = ParseValue();
    }

    const Word& NextQuoted(const std::string& what) {
        const Word& word = Next("a quoted " + what);
        if (!word.quoted) {
            Fail(std::string(ScriptActionName(out_.action)) + " needs a quoted " + what +
                 ", found " + Raw(word));
        }
        return word;
    }

    void ParseExpect() {
        if (AtEnd()) {
            Fail("expect needs what to check: active, text, fill, color, field, pref, nopref, "
                 "scene, log or nolog");
        }
        const Word& kindWord = words_[next_++];
        const std::string kind = kindWord.quoted ? std::string() : kindWord.text;
        if (kind == "active") {
            out_.action = ScriptAction::ExpectActive;
            out_.address = ParseAddress(Next("an address"));
            const Word& word = Next("true or false");
            if (word.quoted || (word.text != "true" && word.text != "false")) {
                Fail("expect active needs true or false, found " + Raw(word));
            }
            out_.active = word.text == "true";
        } else if (kind == "text") {
            out_.action = ScriptAction::ExpectText;
            out_.address = ParseAddress(Next("an address"));
            out_.text = NextQuoted("text").text;
        } else if (kind == "fill") {
            out_.action = ScriptAction::ExpectFill;
            out_.address = ParseAddress(Next("an address"));
            out_.amount = ParseNumber(Next("a fill amount"), "fill amount");
        } else if (kind == "color") {
            out_.action = ScriptAction::ExpectColor;
            out_.address = ParseAddress(Next("an address"));
            if (Remaining() != 4) {
                Fail("expect color needs 4 numbers R G B A after the address, found " +
                     std::to_string(Remaining()));
            }
            for (double& channel : out_.color) {
                channel = ParseNumber(words_[next_++], "colour channel");
            }
        } else if (kind == "field") {
            out_.action = ScriptAction::ExpectField;
            out_.address = ParseAddress(Next("an address"));
            out_.member = ParseMember(Next("Type.field"), false);
            out_.value = ParseValue();
        } else if (kind == "pref") {
            out_.action = ScriptAction::ExpectPref;
            out_.name = Next("a key").text;
            const Word& word = Next("a value");
            out_.value.kind = ScriptValue::Kind::Number;
            out_.value.number = ParseNumber(word, "pref value", &out_.value.isInteger);
        } else if (kind == "nopref") {
            out_.action = ScriptAction::ExpectNoPref;
            out_.name = Next("a key").text;
        } else if (kind == "scene") {
            out_.action = ScriptAction::ExpectScene;
            const Word& word = Next("a scene name or index");
            double number = 0.0;
            bool isInteger = false;
            NumberStatus status =
                word.quoted ? NumberStatus::NotANumber : ScanNumber(word.text, number, isInteger);
            if (status != NumberStatus::NotANumber && isInteger) {
                if (status == NumberStatus::OutOfRange || number < 0 || number > INT_MAX) {
                    Fail("scene index must be a non-negative integer, found " + Raw(word));
                }
                out_.sceneIndex = static_cast<int>(number);
            } else {
                out_.name = word.text;
            }
        } else if (kind == "log" || kind == "nolog") {
            out_.action = kind == "log" ? ScriptAction::ExpectLog : ScriptAction::ExpectNoLog;
            out_.text = NextQuoted("text").text;
        } else {
            Fail("unknown expectation " + Raw(kindWord) +
                 " (use active, text, fill, color, field, pref, nopref, scene, log or nolog)");
        }
        End();
    }

    std::string_view line_;
    int lineNumber_;
    std::vector<Word> words_;
    size_t next_ = 0;
    ScriptLine out_;
};

} // namespace

ScenarioParseError::ScenarioParseError(int line, const std::string& reason)
    : std::runtime_error(WithLine(line, reason)), line_(line), reason_(reason) {}

ScenarioParseError::ScenarioParseError(const std::string& prefix, const ScenarioParseError& inner)
    : std::runtime_error(prefix + ": " + inner.what()), line_(inner.line_), reason_(inner.reason_) {
}

const char* ScriptActionName(ScriptAction action) {
    switch (action) {
    case ScriptAction::Click:
        return "click";
    case ScriptAction::Key:
        return "key";
    case ScriptAction::Button:
        return "button";
    case ScriptAction::Axis:
        return "axis";
    case ScriptAction::Drag:
        return "drag";
    case ScriptAction::Scroll:
        return "scroll";
    case ScriptAction::Call:
        return "call";
    case ScriptAction::SetField:
        return "set";
    case ScriptAction::SetPref:
        return "set pref";
    case ScriptAction::ExpectActive:
        return "expect active";
    case ScriptAction::ExpectText:
        return "expect text";
    case ScriptAction::ExpectFill:
        return "expect fill";
    case ScriptAction::ExpectColor:
        return "expect color";
    case ScriptAction::ExpectField:
        return "expect field";
    case ScriptAction::ExpectPref:
        return "expect pref";
    case ScriptAction::ExpectNoPref:
        return "expect nopref";
    case ScriptAction::ExpectScene:
        return "expect scene";
    case ScriptAction::ExpectLog:
        return "expect log";
    case ScriptAction::ExpectNoLog:
        return "expect nolog";
    }
    return "?";
}

std::optional<ScriptLine> ScenarioScript::ParseLine(std::string_view line, int lineNumber) {
    return LineParser(line, lineNumber).Run();
}

ScenarioScript ScenarioScript::Parse(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    ScenarioScript script;
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t newline = text.find('\n', start);
        size_t end = newline == std::string_view::npos ? text.size() : newline;
        ++lineNumber;
        if (auto line = ParseLine(text.substr(start, end - start), lineNumber)) {
            script.lines.push_back(std::move(*line));
        }
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return script;
}

ScenarioScript ScenarioScript::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file) {
        contents << file.rdbuf();
    }
    if (!file) {
        throw ScenarioParseError(0, "cannot read scenario file '" + path + "'");
    }
    try {
        return Parse(contents.str());
    } catch (const ScenarioParseError& error) {
        throw ScenarioParseError(path, error);
    }
}
