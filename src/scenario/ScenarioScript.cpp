/*
 * Turns scenario text into a list of timed actions and gives up at the first thing it cannot read.
 * Load passes a file's text to Parse, which cuts it into lines for ParseLine. There a ScriptWords
 * splits the line and moves a cursor over the words: first the time, then the one or two keywords
 * that pick a row of kActions, then whatever that row's parse function takes, and End refuses
 * leftovers. The table is built from the ScriptAction variant, so a parsed action finds its row
 * again by its index. Errors travel as ScenarioParseError with the line number, and Load puts the
 * path in front.
 */
#include "scenario/ScenarioScript.h"

#include "platform/core/NumberFormat.h"
#include "scenario/MessageText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace {

// Nothing is escaped: a quote mark inside `s` shows as it is, since the result goes into messages
// and is not read back.
std::string Quote(std::string_view s) {
    return Concat({"'", s, "'"});
}

std::string WithLine(int line, const std::string& reason) {
    if (line <= 0) {
        return reason;
    }
    return Concat({"line ", std::to_string(line), ": ", reason});
}

// Character classes are ASCII on purpose: <cctype> depends on the locale and is undefined for
// the negative chars that UTF-8 bytes become.
bool IsBlank(char c) {
    // '\r' is a blank so that text with CRLF line ends reads the same as text without. '\n' is
    // missing because SplitLines has already cut the text there.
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
// Parentheses belong to a plain name, so `Enemy(Clone)` needs no quotes. A name with a blank, a
// dot or a non-ASCII letter does not fit here and has to be written as a quoted path.
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '(' || c == ')';
}

// `x1` passes; `1x` and the empty text do not.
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

// The result is a view of the same text, so it lives no longer than that text does; a text of
// nothing but blanks gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

// ---- words ----

class ScriptWords {
public:
    // The text is unescaped for a quoted word.
    struct Word : ScriptWord {
        // Positions are kept beside the text because the text of a quoted word has lost its quotes
        // and escapes, while messages and names of several words must show what was typed.
        size_t begin = 0; // in the line, quotes included
        size_t end = 0;
    };

    // The line is borrowed, so it must outlive this object. The splitting is done here in full, so
    // a bad quote throws before a single word is taken, and words_ does not change afterwards:
    // references handed out by Next, Peek and TakeLast hold as long as this object does.
    ScriptWords(std::string_view line, int lineNumber) : line_(line), lineNumber_(lineNumber) {
        contentEnd_ = Split();
        end_ = words_.size();
    }

    // Being noreturn matters: NextDirection and TakeAction end in a call to Fail with no return
    // after it.
    [[noreturn]] void Fail(const std::string& reason) const {
        throw ScenarioParseError(lineNumber_, reason);
    }

    // Cut where the comment starts, then trimmed: `at 2s click A  # go` gives `at 2s click A`.
    std::string_view content() const { return Trim(line_.substr(0, contentEnd_)); }
    // The action whose words these are, for messages ("click needs an address").
    void SetKeyword(std::string_view keyword) { keyword_ = keyword; }

    bool AtEnd() const { return next_ >= end_; }
    size_t Remaining() const { return end_ - next_; }
    const Word* Peek() const { return AtEnd() ? nullptr : &words_[next_]; }

    // `what` completes the message "KEYWORD needs ...". Callers that have already counted the
    // words pass "". The reference stays valid while later words are taken.
    const Word& Next(std::string_view what) {
        if (AtEnd()) {
            Fail(Concat({keyword_, " needs ", what}));
        }
        return words_[next_++];
    }
    // Takes the line's last word, leaving the ones before it.
    const Word& TakeLast() { return words_[--end_]; }

    // Called once an action has taken its words. Without it a surplus word, as in `click A B`,
    // would be dropped without a message.
    void End() const {
        if (!AtEnd()) {
            Fail(Concat({"unexpected ", Raw(words_[next_]), " after the end of ", keyword_}));
        }
    }

    // A word as written, quotes included, in quotes for a message.
    std::string Raw(const Word& word) const { return Quote(Written(word)); }
    std::string_view Written(const Word& word) const {
        return line_.substr(word.begin, word.end - word.begin);
    }

    // ---- typed words ----

    Address NextAddress(std::string_view what = "an address") { return AddressOf(Next(what)); }
    Address AddressOf(const Word& word) const;
    // Returns an empty string on success, else why the word is not an address.
    std::string TryAddress(const Word& word, Address& address) const;
    MemberPath MemberOf(const Word& word, bool method) const;
    bool NextDirection();
    std::string NextQuoted(std::string_view what);
    bool NextBool();
    // A number; `name` says what it is in messages ("drag distance").
    double NumberOf(const Word& word, std::string_view name, bool* isInteger = nullptr) const;
    // A number that the game keeps as a float.
    double FloatOf(const Word& word, std::string_view name) const;
    // One number as a value, such as a preference's.
    ScriptValue NumberValue(const Word& word, std::string_view name) const;
    // A name of several words ("Mouse X") as written, to the end of the line.
    std::string RestAsName();
    // A value is the rest of the line: one quoted text, true/false, or one or more numbers.
    ScriptValue RestAsValue();
    // Nothing, or three numbers DX DY DZ.
    std::array<double, 3> RestAsOffset();
    // A last word `~TOL`, taken off the line.
    std::optional<double> TakeTolerance();
    // `2.5s` or `f120`: the whole of `word`, or one end of the window it gives.
    ScriptTime TimeOf(const Word& word, std::string_view text) const;

private:
    size_t Split();
    Word QuotedWord(size_t& i) const;
    Word PlainWord(size_t& i) const;

    std::string_view line_;
    int lineNumber_;
    std::vector<Word> words_;
    // The words still to be taken are those from next_ up to but not including end_. Next moves
    // the front and TakeLast the back, so AtEnd and Remaining hold for both.
    size_t next_ = 0;
    // TakeLast lowers this without a check, so its callers first make sure that a word is left:
    // Axis counts two, TakeTolerance asks AtEnd.
    size_t end_ = 0;
    size_t contentEnd_ = 0;
    // Empty until ParseLine sets it from a row of kActions, whose text lives as long as the
    // program.
    std::string_view keyword_;
};

using Word = ScriptWords::Word;

// Splits the line into words and returns where the content ends (the comment's start).
size_t ScriptWords::Split() {
    const size_t n = line_.size();
    size_t i = 0;
    while (true) {
        while (i < n && IsBlank(line_[i])) {
            ++i;
        }
        if (i >= n) {
            return n;
        }
        // A '#' opens a comment only where a word could start. In `Row/#2` it is part of the word
        // and reads as a child index, and between quotes it is plain text.
        if (line_[i] == '#') {
            return i;
        }
        // Both readers take `i` by reference and leave it just past their word, which is where the
        // loop goes on.
        words_.push_back(line_[i] == '"' ? QuotedWord(i) : PlainWord(i));
    }
}

// Expects `i` on the opening quote. `"a\"b"` yields the three characters a"b as text, while begin
// and end span the six that were typed.
ScriptWords::Word ScriptWords::QuotedWord(size_t& i) const {
    const size_t n = line_.size();
    Word word;
    word.begin = i;
    word.quoted = true;
    ++i;
    bool closed = false;
    while (i < n && !closed) {
        const char c = line_[i];
        if (c == '"') {
            closed = true;
        } else if (c == '\\' && i + 1 < n) {
            // An escape is two characters long: this step moves onto the second, and the ++i at
            // the loop's end moves past it. A backslash that ends the line is taken as plain text
            // instead, and the line then fails as unterminated.
            const char e = line_[++i];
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
                Fail(Concat({"unknown escape '\\", std::string(1, e),
                             "' in a quoted text (use \\\" \\\\ \\n or \\t)"}));
            }
        } else {
            word.text += c;
        }
        ++i;
    }
    if (!closed) {
        Fail(Concat({"unterminated quoted text ", Quote(line_.substr(word.begin))}));
    }
    // `"a"b` is refused rather than read as two words with no blank between them; PlainWord
    // refuses the mirror case `a"b"`. The message shows the text up to the character that broke
    // the rule.
    if (i < n && !IsBlank(line_[i])) {
        Fail("a quoted text must be followed by a blank, found " +
             Quote(line_.substr(word.begin, i + 1 - word.begin)));
    }
    word.end = i;
    return word;
}

// Called on a character that is neither a blank nor a quote, so the word has at least one
// character. An empty word can therefore come only from `""`.
ScriptWords::Word ScriptWords::PlainWord(size_t& i) const {
    const size_t n = line_.size();
    Word word;
    word.begin = i;
    for (; i < n && !IsBlank(line_[i]); ++i) {
        if (line_[i] == '"') {
            Fail(Concat({"unexpected '\"' in ", Quote(line_.substr(word.begin, i + 1 - word.begin)),
                         "; a quoted text must stand as a word of its own"}));
        }
    }
    word.end = i;
    word.text = std::string(line_.substr(word.begin, i - word.begin));
    return word;
}

// ---- times ----

ScriptTime ScriptWords::TimeOf(const Word& word, std::string_view s) const {
    // `s` is the whole word or one end of a window; `word` is passed along for its quoted flag and
    // for messages. `f120` sets frame 120 and marks the time as a frame, `2.5s` sets seconds to
    // 2.5.
    ScriptTime time;
    auto allDigits = [](std::string_view text, std::string_view extra) {
        return text.find_first_not_of(Concat({"0123456789", extra})) == std::string_view::npos;
    };
    bool ok = false;
    // With a leading 'f' and nothing but digits after it, from_chars has one way left to fail: a
    // number too large for time.frame.
    if (!word.quoted && s.size() >= 2 && s[0] == 'f' && allDigits(s.substr(1), "")) {
        auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), time.frame);
        if (ec != std::errc()) {
            Fail(Concat({"frame number ", Raw(word), " is too large"}));
        }
        time.isFrame = true;
        ok = true;
    } else if (!word.quoted && s.size() >= 2 && s.back() == 's' &&
               allDigits(s.substr(0, s.size() - 1), ".")) {
        // ParseNumber's sign and exponent are excluded by the character check above.
        bool isInteger = false;
        const NumberParse status = ParseNumber(s.substr(0, s.size() - 1), time.seconds, isInteger);
        if (status == NumberParse::OutOfRange) {
            Fail(Concat({"time ", Raw(word), " is too large"}));
        }
        // The character check above lets a text such as `1.2.3` through, so ParseNumber has the
        // last word on whether this is a number.
        ok = status == NumberParse::Ok;
    }
    if (!ok) {
        // The whole word, or the one end of a window that is wrong.
        const std::string shown = s.size() == word.text.size() ? Raw(word) : Quote(s);
        Fail(Concat({"time must be like 2.5s or f120, found ", shown}));
    }
    return time;
}

// ---- addresses ----

namespace {

// Reads one unquoted address, such as `@QueueManager.characters[0]/Body//Mark`.
class AddressReader {
public:
    // Holds references to both arguments, so the reader must not outlive them; TryAddress makes it
    // and uses it within one expression. `out` is filled as reading goes on and may be half filled
    // when Read returns a reason.
    AddressReader(const std::string& s, Address& out) : s_(s), out_(out) {}

    // Empty on success, else why the text is not an address.
    std::string Read() {
        // `@QueueManager.characters[0]/Body//Mark` becomes a Type root QueueManager and the steps
        // Field characters, Index 0, ChildName Body and Descendant Mark.
        if (std::string reason = ReadRoot(); !reason.empty()) {
            return reason;
        }
        // Each successful step takes at least one character, so the loop ends.
        while (i_ < s_.size()) {
            if (std::string reason = ReadStep(); !reason.empty()) {
                return reason;
            }
        }
        return {};
    }

private:
    bool At(char c) const { return i_ < s_.size() && s_[i_] == c; }

    // May return an empty string and then leaves i_ where it was; whether that is an error is for
    // the caller to say.
    std::string ReadWhile(bool (*pred)(char)) {
        const size_t from = i_;
        while (i_ < s_.size() && pred(s_[i_])) {
            ++i_;
        }
        return s_.substr(from, i_ - from);
    }

    // Needs a character left at i_. The extra hint covers `A#note`: the word splitter keeps such a
    // '#' inside the word, so what was meant as a comment arrives here as part of an address.
    std::string Unexpected() const {
        std::string reason = Concat({"unexpected ", Quote(s_.substr(i_, 1))});
        if (s_[i_] == '#') {
            reason += " (a comment needs a blank before '#')";
        }
        return reason;
    }

    // `-1` stops at the missing digits, since the sign is not one. Once there are digits,
    // from_chars can fail only because the value does not fit an int.
    std::string ReadIndex(int& index) {
        const std::string digits = ReadWhile(IsDigit);
        if (digits.empty()) {
            return "an index must be a non-negative integer";
        }
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc()) {
            return Concat({"index ", digits, " is too large"});
        }
        return {};
    }

    // After `//`: a name.
    std::string ReadDescendantName(std::string& name) {
        name = ReadWhile(IsNameChar);
        return name.empty() ? "'//' must be followed by an object name" : "";
    }

    std::string ReadRoot() {
        if (s_.starts_with("//")) {
            i_ = 2;
            out_.root = Address::Root::Name;
            return ReadDescendantName(out_.name);
        }
        if (At('@')) {
            ++i_;
            if (i_ >= s_.size() || !IsIdentStart(s_[i_])) {
                return "'@' must be followed by a type name";
            }
            out_.root = Address::Root::Type;
            out_.typeName = ReadWhile(IsIdentChar);
            return {};
        }
        std::string first = ReadWhile(IsNameChar);
        if (first.empty()) {
            return At('/') ? "a path starts with an object name, not '/'" : Unexpected();
        }
        out_.path.push_back(std::move(first));
        // Looks past the slash before taking it. `A/B//C` gives the path A, B and leaves `//C` for
        // ReadStep, and `A/#2` leaves `/#2`. A slash at the very end is left as well, and ReadStep
        // then refuses it for want of a name.
        while (i_ + 1 < s_.size() && At('/') && IsNameChar(s_[i_ + 1])) {
            ++i_;
            out_.path.push_back(ReadWhile(IsNameChar));
        }
        return {};
    }

    // Reads one step, told apart by its first character. The step is stored even when there is a
    // reason to refuse it, which does no harm because Read stops at the first reason.
    std::string ReadStep() {
        AddressStep step;
        std::string reason;
        if (At('.')) {
            ++i_;
            step.kind = AddressStep::Kind::Field;
            step.name = ReadWhile(IsIdentChar);
            // IsIdentChar also accepts a digit in front, so `.3x` is read as a whole and turned
            // down here.
            if (step.name.empty() || IsDigit(step.name[0])) {
                return "'.' must be followed by a field name";
            }
        } else if (At('[')) {
            ++i_;
            step.kind = AddressStep::Kind::Index;
            reason = ReadIndex(step.index);
            if (reason.empty() && !At(']')) {
                reason = "missing ']' after the index";
            }
            ++i_;
        } else if (At('/')) {
            // The first slash is taken here, so a descendant step `//Mark` reaches ReadChildStep
            // as `/Mark`, and that second slash is what tells it from a child step.
            ++i_;
            reason = ReadChildStep(step);
        } else {
            return Unexpected();
        }
        out_.steps.push_back(std::move(step));
        return reason;
    }

    // After a '/': `#i`, `/Name` or `Name`.
    std::string ReadChildStep(AddressStep& step) {
        if (At('#')) {
            ++i_;
            step.kind = AddressStep::Kind::ChildIndex;
            return ReadIndex(step.index);
        }
        if (At('/')) {
            ++i_;
            step.kind = AddressStep::Kind::Descendant;
            return ReadDescendantName(step.name);
        }
        step.kind = AddressStep::Kind::ChildName;
        step.name = ReadWhile(IsNameChar);
        return step.name.empty() ? "'/' must be followed by a child name or #index" : "";
    }

    const std::string& s_;
    Address& out_;
    size_t i_ = 0;
};

// A quoted address: a path split on '/' and nothing else.
std::string ReadQuotedPath(const std::string& s, Address& address) {
    // `"Main Menu/Play [1]"` gives the path Main Menu, Play [1]: brackets, dots and blanks are
    // part of the names. A slash in front, at the end or doubled leaves an empty part and is
    // refused.
    size_t start = 0;
    while (true) {
        const size_t slash = s.find('/', start);
        // For the last part `slash` is npos, which makes the length huge; substr cuts it to what
        // is left.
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

} // namespace

// Starts from a fresh address, so nothing of an earlier attempt stays behind, and keeps the
// written form in `text`, quotes included. It returns the reason instead of throwing so that
// ArgumentOf can put it in a message of its own; AddressOf is the form that throws.
std::string ScriptWords::TryAddress(const Word& word, Address& address) const {
    address = Address();
    address.text = std::string(Written(word));
    if (word.text.empty()) {
        return "an address cannot be empty";
    }
    if (word.quoted) {
        return ReadQuotedPath(word.text, address);
    }
    return AddressReader(word.text, address).Read();
}

Address ScriptWords::AddressOf(const Word& word) const {
    Address address;
    if (std::string reason = TryAddress(word, address); !reason.empty()) {
        Fail(Concat({"bad address ", Raw(word), ": ", reason}));
    }
    return address;
}

// ---- members, numbers, values ----

MemberPath ScriptWords::MemberOf(const Word& word, bool method) const {
    // `Type.pos.x` gives typeName Type, name pos and members holding x. A method must have exactly
    // two parts, since it has nothing further to reach into.
    MemberPath member;
    member.text = std::string(Written(word));
    std::vector<std::string> parts;
    bool ok = !word.quoted;
    for (size_t start = 0; ok;) {
        const size_t dot = word.text.find('.', start);
        parts.push_back(word.text.substr(start, dot - start));
        // The first part that is no identifier ends the loop. `A.` and `A..b` both leave an empty
        // part, so they fail here too.
        ok = IsIdentifier(parts.back());
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    if (!ok || parts.size() < 2 || (method && parts.size() != 2)) {
        Fail(Concat({"expected ", method ? "Type.Method" : "Type.field", ", found ", Raw(word)}));
    }
    member.typeName = std::move(parts[0]);
    member.name = std::move(parts[1]);
    member.members.assign(parts.begin() + 2, parts.end());
    return member;
}

// A quoted "down" is refused: the fixed words of the language are written plain.
bool ScriptWords::NextDirection() {
    const Word& word = Next("down or up");
    if (!word.quoted && (word.text == "down" || word.text == "up")) {
        return word.text == "down";
    }
    Fail(Concat({keyword_, " needs down or up, found ", Raw(word)}));
}

// The text comes back unescaped and may be empty; no test is made for that here.
std::string ScriptWords::NextQuoted(std::string_view what) {
    const Word& word = Next(Concat({"a quoted ", what}));
    if (!word.quoted) {
        Fail(Concat({keyword_, " needs a quoted ", what, ", found ", Raw(word)}));
    }
    return word.text;
}

bool ScriptWords::NextBool() {
    const Word& word = Next("true or false");
    if (word.quoted || (word.text != "true" && word.text != "false")) {
        Fail(Concat({keyword_, " needs true or false, found ", Raw(word)}));
    }
    return word.text == "true";
}

// A number in quotes counts as text and is refused. `isInteger` may be null when the caller does
// not care.
double ScriptWords::NumberOf(const Word& word, std::string_view name, bool* isInteger) const {
    double value = 0.0;
    bool integer = false;
    const NumberParse status =
        word.quoted ? NumberParse::NotANumber : ParseNumber(word.text, value, integer);
    if (status == NumberParse::OutOfRange) {
        Fail(Concat({name, " ", Raw(word), " is out of range"}));
    }
    if (status != NumberParse::Ok) {
        Fail(Concat({name, " must be a number, found ", Raw(word)}));
    }
    if (isInteger != nullptr) {
        *isInteger = integer;
    }
    return value;
}

// Checks the range only: the double comes back as it was read, not rounded to a float.
double ScriptWords::FloatOf(const Word& word, std::string_view name) const {
    const double value = NumberOf(word, name);
    if (!FitsFloat(value)) {
        Fail(Concat({name, " ", Raw(word), " is out of float range"}));
    }
    return value;
}

// Keeps the word and the integer flag beside the number; SetPref needs the flag to check an int
// preference.
ScriptValue ScriptWords::NumberValue(const Word& word, std::string_view name) const {
    ScriptValue value;
    value.kind = ScriptValue::Kind::Number;
    value.number = NumberOf(word, name, &value.isInteger);
    value.words = {word};
    return value;
}

// At least one word must be left, which Button and Axis check before they call. A single word
// gives its unescaped text. Several are cut from the line in one piece, so `Mouse  X` keeps both
// of its blanks.
std::string ScriptWords::RestAsName() {
    const size_t from = next_;
    next_ = end_;
    if (end_ - from == 1) {
        return words_[from].text;
    }
    // With several words the raw line is used, so a quoted one among them would bring its quote
    // marks and unresolved escapes into the name.
    for (size_t i = from; i < end_; ++i) {
        if (words_[i].quoted) {
            Fail(Concat(
                {"a quoted name must be the only word of the name, found ", Raw(words_[i])}));
        }
    }
    return std::string(line_.substr(words_[from].begin, words_[end_ - 1].end - words_[from].begin));
}

// Takes what is left of the line, so anything that follows a value, such as a tolerance, has to be
// taken off first. `5` gives Number, `1 2 3` gives Numbers, `true` gives Bool and `"true"` gives
// Text.
ScriptValue ScriptWords::RestAsValue() {
    if (AtEnd()) {
        Fail(Concat({keyword_, " needs a value"}));
    }
    ScriptValue value;
    value.words.assign(words_.begin() + static_cast<std::ptrdiff_t>(next_),
                       words_.begin() + static_cast<std::ptrdiff_t>(end_));
    const Word& first = words_[next_];
    if (Remaining() == 1 && first.quoted) {
        value.kind = ScriptValue::Kind::Text;
        value.text = Next("").text;
        return value;
    }
    if (Remaining() == 1 && (first.text == "true" || first.text == "false")) {
        value.kind = ScriptValue::Kind::Bool;
        value.boolean = Next("").text == "true";
        return value;
    }
    // Remembered now because Next lowers Remaining inside the loop, and both the message and the
    // final kind depend on it.
    const bool single = Remaining() == 1;
    while (!AtEnd()) {
        const Word& word = Next("");
        bool isInteger = false;
        double number = 0.0;
        const NumberParse status =
            word.quoted ? NumberParse::NotANumber : ParseNumber(word.text, number, isInteger);
        if (status == NumberParse::OutOfRange) {
            Fail(Concat({"value ", Raw(word), " is out of range"}));
        }
        if (status != NumberParse::Ok) {
            Fail(Concat({single ? "a value must be a number, true, false or a quoted text, found "
                                : "a list value may hold numbers only, found ",
                         Raw(word)}));
        }
        value.number = number;
        value.isInteger = isInteger;
        value.numbers.push_back(number);
    }
    // The loop fills both forms; this keeps one of them. `5` ends with number 5 and an empty list,
    // `1 2 3` with a list of three and number back at 0.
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

// Leaving the offset out means 0 0 0. One or two numbers are refused rather than filled up with
// zeros.
std::array<double, 3> ScriptWords::RestAsOffset() {
    std::array<double, 3> offset{};
    if (AtEnd()) {
        return offset;
    }
    if (Remaining() != 3) {
        Fail(Concat({keyword_, " takes no offset or three numbers DX DY DZ, found ",
                     std::to_string(Remaining())}));
    }
    for (double& d : offset) {
        d = FloatOf(Next(""), "offset");
    }
    return offset;
}

// Must run before RestAsValue, which would take `~0.1` for a list item and fail on it. A quoted
// "~0.1" is text to compare with, so it stays on the line.
std::optional<double> ScriptWords::TakeTolerance() {
    if (AtEnd() || words_[end_ - 1].quoted || !words_[end_ - 1].text.starts_with('~')) {
        return std::nullopt;
    }
    const Word& word = TakeLast();
    double tolerance = 0.0;
    bool isInteger = false;
    if (ParseNumber(std::string_view(word.text).substr(1), tolerance, isInteger) !=
            NumberParse::Ok ||
        tolerance < 0) {
        Fail(Concat({"a tolerance must be a number of zero or more after '~', found ", Raw(word)}));
    }
    return tolerance;
}

// ---- the actions' words ----

namespace script {

Click Click::Parse(ScriptWords& words) {
    return {words.NextAddress()};
}

// The name is not looked up here; only an empty one is refused.
Key Key::Parse(ScriptWords& words) {
    Key key;
    key.down = words.NextDirection();
    key.key = words.Next("a key name").text;
    if (key.key.empty()) {
        words.Fail("key name cannot be empty");
    }
    return key;
}

Button Button::Parse(ScriptWords& words) {
    Button button;
    button.down = words.NextDirection();
    // RestAsName relies on a word being there, so the end of the line is caught first.
    if (words.AtEnd()) {
        words.Fail("button needs a button name");
    }
    button.button = words.RestAsName();
    if (button.button.empty()) {
        words.Fail("button name cannot be empty");
    }
    return button;
}

Axis Axis::Parse(ScriptWords& words) {
    if (words.Remaining() < 2) {
        words.Fail("axis needs a name and a value, like 'axis Horizontal 1'");
    }
    Axis axis;
    // The value comes off the end before the name is read, because the name may have several
    // words: `axis Mouse X 1` gives value 1 and name Mouse X. In the other order the name would
    // swallow the value.
    axis.value = words.FloatOf(words.TakeLast(), "axis value");
    axis.axis = words.RestAsName();
    if (axis.axis.empty()) {
        words.Fail("axis name cannot be empty");
    }
    return axis;
}

Pad Pad::Parse(ScriptWords& words) {
    Pad pad;
    const ScriptWords::Word& first = words.Next("down or up and a button, or an axis and a value");
    // `pad down A` is a button and `pad LeftX 0.5` an axis. A quoted "down" is not a direction, so
    // it is read as the name of an axis and a value must follow.
    if (!first.quoted && (first.text == "down" || first.text == "up")) {
        pad.isButton = true;
        pad.down = first.text == "down";
        pad.control = words.Next("a button name, like 'pad down A'").text;
        return pad;
    }
    pad.control = first.text;
    pad.value = words.FloatOf(words.Next("a value, like 'pad LeftX 0.5'"), "pad axis value");
    return pad;
}

Drag Drag::Parse(ScriptWords& words) {
    Drag drag;
    drag.target = words.NextAddress();
    drag.dx = words.FloatOf(words.Next("a distance DX"), "drag distance");
    return drag;
}

Tap Tap::Parse(ScriptWords& words) {
    Tap tap;
    tap.x = words.FloatOf(words.Next("a point X Y, fractions of the screen"), "tap x");
    tap.y = words.FloatOf(words.Next("a point X Y, fractions of the screen"), "tap y");
    return tap;
}

Scroll Scroll::Parse(ScriptWords& words) {
    return {words.FloatOf(words.Next("a distance DY"), "scroll distance")};
}

namespace {
// The order of the tests decides the kind: quoted text, then true or false, then a number, and
// what is left must be an address. An out-of-range number is an error at once, so it does not fall
// through and come back as a puzzling address.
CallArgument ArgumentOf(const ScriptWords& words, const Word& word) {
    CallArgument arg;
    arg.raw = std::string(words.Written(word));
    arg.word = word;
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
    } else if (NumberParse status = ParseNumber(word.text, number, isInteger);
               status != NumberParse::NotANumber) {
        if (status == NumberParse::OutOfRange) {
            words.Fail(Concat({"call argument ", words.Raw(word), " is out of range"}));
        }
        arg.kind = CallArgument::Kind::Number;
        arg.value.kind = ScriptValue::Kind::Number;
        arg.value.number = number;
        arg.value.isInteger = isInteger;
    } else {
        arg.kind = CallArgument::Kind::Object;
        if (std::string reason = words.TryAddress(word, arg.object); !reason.empty()) {
            words.Fail(
                Concat({"call argument ", words.Raw(word),
                        " is not a number, true, false, a quoted text or an address: ", reason}));
        }
    }
    return arg;
}
} // namespace

Call Call::Parse(ScriptWords& words) {
    Call call;
    call.target = words.NextAddress();
    call.method = words.MemberOf(words.Next("Type.Method"), true);
    // The argument is optional, and at most one is taken; ParseLine's call to End refuses a
    // second.
    if (!words.AtEnd()) {
        call.argument = ArgumentOf(words, words.Next(""));
    }
    return call;
}

SetField SetField::Parse(ScriptWords& words) {
    SetField set;
    // The message names pref and timescale because a line that stops after the keyword ends up in
    // this row, where those words could have followed as well.
    set.target = words.NextAddress("an address or 'pref' or 'timescale'");
    set.field = words.MemberOf(words.Next("Type.field"), false);
    set.value = words.RestAsValue();
    return set;
}

SetPref SetPref::Parse(ScriptWords& words) {
    SetPref set;
    set.key = words.Next("a key").text;
    const Word& type = words.Next("a type, int or float");
    if (type.quoted || (type.text != "int" && type.text != "float")) {
        words.Fail(Concat({"pref type must be int or float, found ", words.Raw(type)}));
    }
    set.type = type.text == "int" ? PrefType::Int : PrefType::Float;
    const Word& word = words.Next("a value");
    set.value = words.NumberValue(word, "pref value");
    const double v = set.value.number;
    // A double holds each 32-bit integer exactly, so the comparison is exact: 2147483647 passes
    // and 2147483648 is refused.
    if (set.type == PrefType::Int && (!set.value.isInteger || v < INT32_MIN || v > INT32_MAX)) {
        words.Fail(
            Concat({"int pref value must be an integer in 32-bit range, found ", words.Raw(word)}));
    }
    if (set.type == PrefType::Float && !FitsFloat(v)) {
        words.Fail(Concat({"float pref value ", words.Raw(word), " is out of float range"}));
    }
    return set;
}

SetTimeScale SetTimeScale::Parse(ScriptWords& words) {
    const Word& word = words.Next("a time scale");
    const double scale = words.FloatOf(word, "time scale");
    // 0 is accepted, -1 is not.
    if (scale < 0) {
        words.Fail(Concat({"time scale must be zero or more, found ", words.Raw(word)}));
    }
    return {scale};
}

LookAt LookAt::Parse(ScriptWords& words) {
    LookAt look;
    look.subject = words.NextAddress();
    look.target = words.NextAddress("a target address");
    look.offset = words.RestAsOffset();
    return look;
}

Place Place::Parse(ScriptWords& words) {
    Place place;
    place.subject = words.NextAddress();
    place.target = words.NextAddress("a target address");
    place.offset = words.RestAsOffset();
    return place;
}

Screenshot Screenshot::Parse(ScriptWords& words) {
    Screenshot shot{words.Next("a file name").text};
    if (shot.file.empty()) {
        words.Fail("screenshot file name cannot be empty");
    }
    return shot;
}

ExpectActive ExpectActive::Parse(ScriptWords& words) {
    ExpectActive expect;
    expect.target = words.NextAddress();
    expect.active = words.NextBool();
    return expect;
}

ExpectText ExpectText::Parse(ScriptWords& words) {
    ExpectText expect;
    expect.target = words.NextAddress();
    // An empty text `""` is accepted, so a script can expect that nothing is written there.
    expect.text = words.NextQuoted("text");
    return expect;
}

ExpectFill ExpectFill::Parse(ScriptWords& words) {
    ExpectFill expect;
    expect.target = words.NextAddress();
    expect.amount = words.FloatOf(words.Next("a fill amount"), "fill amount");
    return expect;
}

ExpectColor ExpectColor::Parse(ScriptWords& words) {
    ExpectColor expect;
    expect.target = words.NextAddress();
    // Counted before reading, so that the message can tell how many there were. Alpha cannot be
    // left out.
    if (words.Remaining() != 4) {
        words.Fail(Concat({"expect color needs 4 numbers R G B A after the address, found ",
                           std::to_string(words.Remaining())}));
    }
    for (double& channel : expect.rgba) {
        channel = words.FloatOf(words.Next(""), "colour channel");
    }
    return expect;
}

ExpectField ExpectField::Parse(ScriptWords& words) {
    ExpectField expect;
    expect.target = words.NextAddress();
    expect.field = words.MemberOf(words.Next("Type.field"), false);
    // In `expect field A T.x 1 ~0.1` the last word goes first, leaving `1` for RestAsValue.
    // Whether a tolerance makes sense is known only once the value has its kind, so that test
    // comes after both; without a `~` word the default tolerance stays.
    const std::optional<double> tolerance = words.TakeTolerance();
    expect.value = words.RestAsValue();
    if (tolerance) {
        const ScriptValue::Kind kind = expect.value.kind;
        if (kind != ScriptValue::Kind::Number && kind != ScriptValue::Kind::Numbers) {
            words.Fail("a tolerance '~' goes with numbers only");
        }
        expect.tolerance = *tolerance;
    }
    return expect;
}

// Takes no type word, unlike SetPref, so the number is not checked against the range of an int or
// a float.
ExpectPref ExpectPref::Parse(ScriptWords& words) {
    ExpectPref expect;
    expect.key = words.Next("a key").text;
    expect.value = words.NumberValue(words.Next("a value"), "pref value");
    return expect;
}

ExpectNoPref ExpectNoPref::Parse(ScriptWords& words) {
    return {words.Next("a key").text};
}

ExpectScene ExpectScene::Parse(ScriptWords& words) {
    const Word& word = words.Next("a scene name or index");
    double number = 0.0;
    bool isInteger = false;
    const NumberParse status =
        word.quoted ? NumberParse::NotANumber : ParseNumber(word.text, number, isInteger);
    // `2` means the scene with index 2, while `Menu`, `1.5` and a quoted "2" are names. Quotes are
    // thus the way to give a scene whose name is a number.
    if (status == NumberParse::NotANumber || !isInteger) {
        return {word.text, std::nullopt};
    }
    if (status == NumberParse::OutOfRange || number < 0 || number > INT_MAX) {
        words.Fail(Concat({"scene index must be a non-negative integer, found ", words.Raw(word)}));
    }
    return {"", static_cast<int>(number)};
}

ExpectLog ExpectLog::Parse(ScriptWords& words) {
    return {words.NextQuoted("text")};
}

ExpectNoLog ExpectNoLog::Parse(ScriptWords& words) {
    return {words.NextQuoted("text")};
}

ExpectTimeScale ExpectTimeScale::Parse(ScriptWords& words) {
    return {words.FloatOf(words.Next("a time scale"), "time scale")};
}

} // namespace script

// ---- the table ----

namespace {

// ParseLine uses `kind` to keep windows to expectations, and Parse uses `beyondAPlayer` to refuse
// lines in player-only scripts.
struct ActionRow {
    std::string_view keyword;
    ActionKind kind;
    bool beyondAPlayer;
    ScriptAction (*parse)(ScriptWords&);
};

// Each action's Parse returns its own type; wrapping the result in the variant lets the rows share
// one type of function pointer.
template <class A> ScriptAction ParseAs(ScriptWords& words) {
    return A::Parse(words);
}

// An action type without the constant counts as something a player can do. A new action that goes
// further must declare kBeyondAPlayer itself, or player-only scripts will accept it.
template <class A> constexpr bool IsBeyondAPlayer() {
    if constexpr (requires { A::kBeyondAPlayer; }) {
        return A::kBeyondAPlayer;
    } else {
        return false;
    }
}

// One row per alternative of ScriptAction, in its order, so a row's index is the variant's.
template <class... A> constexpr auto RowsOf(std::type_identity<std::variant<A...>>) {
    return std::array<ActionRow, sizeof...(A)>{
        ActionRow{A::kKeyword, A::kKind, IsBeyondAPlayer<A>(), &ParseAs<A>}...};
}
// A new alternative in ScriptAction gets its row here by itself, provided its type has kKeyword,
// kKind and a static Parse.
constexpr auto kActions = RowsOf(std::type_identity<ScriptAction>{});

// The parser finds an action by its keyword: two alike would hide one of them.
constexpr bool KeywordsAreDistinct() {
    for (size_t i = 0; i < kActions.size(); ++i) {
        for (size_t j = i + 1; j < kActions.size(); ++j) {
            if (kActions[i].keyword == kActions[j].keyword) {
                return false;
            }
        }
    }
    return true;
}
static_assert(KeywordsAreDistinct());

constexpr std::string_view kExpect = "expect";

// Matches the whole keyword, capitals and all, and returns null when no row has it.
const ActionRow* FindRow(std::string_view keyword) {
    for (const ActionRow& row : kActions) {
        if (row.keyword == keyword) {
            return &row;
        }
    }
    return nullptr;
}

// "active, text, ... or timescale": the words after `expect`.
std::string ExpectationWords() {
    std::vector<std::string_view> names;
    for (const ActionRow& row : kActions) {
        // The length test keeps the substr below in range when a keyword is just `expect`; the +1
        // skips the blank, so `expect active` gives active.
        if (row.keyword.starts_with(kExpect) && row.keyword.size() > kExpect.size()) {
            names.push_back(row.keyword.substr(kExpect.size() + 1));
        }
    }
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names come out as "a, b or c": nothing before the first, " or " before the last, a
        // comma before those between.
        list += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

// The action's row, found by its one or two keywords, which are taken off the line.
const ActionRow& TakeAction(ScriptWords& words) {
    const Word& first = words.Next("an action");
    if (!first.quoted) {
        const Word* second = words.Peek();
        // The pair is tried first so that `set pref` is not taken for a plain `set` followed by an
        // address. The words are joined with one blank, however many the line has between them. If
        // the pair is no keyword, the second word stays on the line for the action to read.
        if (second != nullptr && !second->quoted) {
            if (const ActionRow* row = FindRow(Concat({first.text, " ", second->text}))) {
                words.Next("");
                return *row;
            }
        }
        if (const ActionRow* row = FindRow(first.text)) {
            return *row;
        }
        // Reached when neither lookup matched, so the trouble lies in the word after `expect`, and
        // listing the choices helps more than calling `expect` unknown.
        if (first.text == kExpect) {
            if (second == nullptr) {
                words.Fail(Concat({"expect needs what to check: ", ExpectationWords()}));
            }
            words.Fail(Concat(
                {"unknown expectation ", words.Raw(*second), " (use ", ExpectationWords(), ")"}));
        }
    }
    words.Fail(Concat({"unknown action ", words.Raw(first)}));
}

// `at TIME` or `at A..B`.
void TakeTimes(ScriptWords& words, ScriptLine& line) {
    const Word& at = words.Next("'at'");
    if (at.quoted || at.text != "at") {
        words.Fail(Concat({"a line must start with 'at TIME', found ", words.Raw(at)}));
    }
    // The keyword is not set yet, so Next would give a message that starts with an empty name.
    // That is why this and the test for a missing action are made by hand.
    if (words.AtEnd()) {
        words.Fail("missing time after 'at'");
    }
    const Word& when = words.Next("a time");
    // `2.5s..f300` splits into 2.5s and f300: the single dot of a decimal does not match, and the
    // two ends may use different units. A missing end, as in `2s..`, leaves an empty text that
    // TimeOf refuses.
    const size_t dots = when.quoted ? std::string::npos : when.text.find("..");
    if (dots == std::string::npos) {
        line.time = words.TimeOf(when, when.text);
    } else {
        const std::string_view text = when.text;
        line.time = words.TimeOf(when, text.substr(0, dots));
        line.until = words.TimeOf(when, text.substr(dots + 2));
    }
    if (words.AtEnd()) {
        words.Fail("missing action after the time");
    }
}

} // namespace

// Relies on kActions having its rows in the order of the variant's alternatives, as do KindOf and
// BeyondAPlayer.
std::string_view KeywordOf(const ScriptAction& action) {
    return kActions[action.index()].keyword;
}

ActionKind KindOf(const ScriptAction& action) {
    return kActions[action.index()].kind;
}

bool BeyondAPlayer(const ScriptAction& action) {
    return kActions[action.index()].beyondAPlayer;
}

ScenarioParseError::ScenarioParseError(int line, const std::string& reason)
    : std::runtime_error(WithLine(line, reason)), line_(line), reason_(reason) {}

ScenarioParseError::ScenarioParseError(const std::string& prefix, const ScenarioParseError& inner)
    : std::runtime_error(Concat({prefix, ": ", inner.what()})), line_(inner.line_),
      reason_(inner.reason_) {}

std::optional<ScriptLine> ScenarioScript::ParseLine(std::string_view text, int lineNumber) {
    ScriptWords words(text, lineNumber);
    // A blank line or one with just a comment has no words and is not an error.
    if (words.AtEnd()) {
        return std::nullopt;
    }
    ScriptLine line;
    line.lineNumber = lineNumber;
    line.source = std::string(words.content());
    TakeTimes(words, line);
    const ActionRow& row = TakeAction(words);
    // Has to come before the parse call, because the messages of Next, End and others start with
    // the keyword.
    words.SetKeyword(row.keyword);
    // A check can wait for its moment within a span of frames, but a span gives an act or a
    // screenshot no single frame to happen in.
    if (line.until && row.kind != ActionKind::Expect) {
        words.Fail(Concat({"a window 'at A..B' is for expectations, not for ", row.keyword}));
    }
    line.action = row.parse(words);
    words.End();
    return line;
}

namespace {

// The text's lines, without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The `<=` lets the text after a final newline count as a line: "a\nb\n" gives a, b and an
    // empty one, which ParseLine skips. An empty text gives one empty line.
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        lines.push_back(text.substr(start, end - start));
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view line) {
    // '\r' is included so that the player-only mark is also found in a text with CRLF line ends.
    constexpr std::string_view kBlanks = " \t\r";
    const size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(kBlanks) + 1 - first);
}

bool MarkedPlayerOnly(const std::vector<std::string_view>& lines) {
    // The mark must fill a line by itself and stand within the first kPlayerOnlyMarkLines lines;
    // further down it has no effect. The min covers scripts shorter than that.
    const size_t head = std::min(lines.size(), static_cast<size_t>(kPlayerOnlyMarkLines));
    return std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head),
                       [](std::string_view line) { return TrimBlanks(line) == kPlayerOnlyMark; });
}

void RefuseBeyondAPlayer(const ScriptLine& line) {
    if (BeyondAPlayer(line.action)) {
        throw ScenarioParseError(line.lineNumber,
                                 Concat({"'", KeywordOf(line.action),
                                         "' is refused in a player-only script: no player could "
                                         "do it with the keys, a pad or a pointer"}));
    }
}

} // namespace

ScenarioScript ScenarioScript::Parse(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the three bytes would stick to the first word, and a line beginning with `at`
    // would be refused. substr shortens itself for texts of fewer than three bytes.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const std::vector<std::string_view> lines = SplitLines(text);
    ScenarioScript script;
    // Settled before the loop so that the rule covers the first line too. The line with the mark
    // still goes through ParseLine like its neighbours.
    script.playerOnly = MarkedPlayerOnly(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line numbers count from 1 and include the blank and comment lines that are left out of
        // the script, so they match what an editor shows.
        if (auto line = ParseLine(lines[i], static_cast<int>(i) + 1)) {
            if (script.playerOnly) {
                RefuseBeyondAPlayer(*line);
            }
            script.lines.push_back(std::move(*line));
        }
    }
    return script;
}

ScenarioScript ScenarioScript::Load(const std::string& path) {
    auto cannotRead = [&](std::string_view why) {
        return ScenarioParseError(0, Concat({"cannot read scenario file '", path, "': ", why}));
    };
    // A directory opens and reads as an empty file; it must not pass for an empty script.
    std::error_code ec;
    // With an error code argument the call does not throw; a path that cannot be examined counts
    // as no directory and goes on to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        throw cannotRead("it is a directory");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw cannotRead(std::filesystem::exists(path, ec) ? "it cannot be opened"
                                                           : "no such file");
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    // The state of `file` is what counts. Copying from an empty file sets the fail bit on
    // `contents`, not here, so an empty file loads as an empty script.
    if (file.bad()) {
        throw cannotRead("reading failed");
    }
    // Only Parse is inside the try: the cannotRead errors already name the path and would
    // otherwise carry it twice. The string from str() lives until Parse returns, so nothing kept
    // in the script may be a view of it.
    try {
        return Parse(contents.str());
    } catch (const ScenarioParseError& error) {
        throw ScenarioParseError(path, error);
    }
}
