/*
 * Converts reflected field values between their storage, JSON scene data, script words and display
 * text. Each kind of field has a table of static functions, and WithKind picks the table from the
 * kind known at run time, so the public functions are thin calls into it. Plain kinds and enums
 * pass through a FieldValue, which is parsed in full before anything is stored; references,
 * assets, events and lists work directly on the field's address. Lists send their elements through
 * the same dispatch again. Failures come back as false with a text in the error argument.
 */
#include "platform/core/FieldCodec.h"

#include "platform/core/ActionEvent.h"
#include "platform/core/GameObject.h"
#include "platform/core/MethodBinder.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Rotation.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

using json = nlohmann::json;

namespace {

// ---- small pieces the tables share ----

// "a float", "an int": a type's name for messages.
std::string WithArticle(const FieldType& type) {
    // Goes by the first letter, lower case only. The empty test must come first because
    // typeName[0] is read after it.
    const bool vowel = !type.typeName.empty() &&
                       std::string_view("aeiou").find(type.typeName[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + type.typeName;
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Returns false in every case, so that a parser can fail and explain itself in one statement.
// CannotTake and OutOfFloatRange work the same way.
bool Expected(const FieldType& type, const json& value, std::string& error) {
    error = "expected " + type.typeName + ", found " + FieldCodec::Brief(value);
    return false;
}

bool CannotTake(const FieldType& type, std::span<const ScriptWord> words, std::string& error) {
    error = WithArticle(type) + " field cannot take " + FieldCodec::WordsText(words);
    return false;
}

// A JSON number that a float can hold; 1e39 does not (converting it would be undefined).
bool JsonFloat(const json& value, float& out) {
    // The type test must come first, since get<double> throws on a value that is not a number. The
    // range is tested on the double, before anything is narrowed.
    if (!value.is_number() || !FitsFloat(value.get<double>())) {
        return false;
    }
    out = NarrowToFloat(value.get<double>());
    return true;
}

// `out` must have room for `size` floats in a row; callers pass the address of a glm vector's x,
// whose components lie next to each other. The length is tested before any write, so a list of the
// wrong length leaves `out` untouched, while a bad element leaves the ones before it written.
// Callers therefore use `out` only after true.
bool JsonFloats(const json& value, std::size_t size, float* out) {
    if (!value.is_array() || value.size() != size) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (!JsonFloat(value[i], out[i])) {
            return false;
        }
    }
    return true;
}

// Reads `size` consecutive floats. Each goes through JsonNumber, so a component that is not finite
// appears as a text in the list.
json FloatsJson(const float* v, int size) {
    json array = json::array();
    for (int i = 0; i < size; ++i) {
        array.push_back(FieldCodec::JsonNumber(v[i]));
    }
    return array;
}

std::string FloatsText(const float* v, int size) {
    std::string text;
    for (int i = 0; i < size; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += FormatFloat(v[i]);
    }
    return text;
}

// One bare number word that a float holds: Ok, NotANumber (quoted or not a number) or
// OutOfRange. 3.4028235e38, the largest float as it is usually printed, fits.
NumberParse ScriptFloat(const ScriptWord& word, float& out) {
    double number = 0.0;
    bool isInteger = false;
    // ParseNumber works in doubles, so a word like 1e39 can parse well and still be too large for
    // a float; the second test turns that into OutOfRange. `out` is written only for Ok.
    NumberParse status =
        word.quoted ? NumberParse::NotANumber : ParseNumber(word.text, number, isInteger);
    if (status == NumberParse::Ok && !FitsFloat(number)) {
        status = NumberParse::OutOfRange;
    }
    if (status == NumberParse::Ok) {
        out = NarrowToFloat(number);
    }
    return status;
}

bool OutOfFloatRange(const ScriptWord& word, std::string& error) {
    error = "value " + word.text + " is out of float range";
    return false;
}

// Exactly `size` numbers for a vector or Euler degrees; the first one out of range is named.
bool ScriptFloats(const FieldType& type, std::span<const ScriptWord> words, std::size_t size,
                  float* out, std::string& error) {
    // The count is checked first, so the loop can index `words` and `out` together. Two words for
    // a vector of three are refused as a whole.
    if (words.size() != size) {
        return CannotTake(type, words, error);
    }
    for (std::size_t i = 0; i < size; ++i) {
        // The first bad word decides the message: "1e39 abc 0" reports 1e39 as out of range, while
        // "abc 1e39 0" says that the field cannot take these words.
        switch (ScriptFloat(words[i], out[i])) {
        case NumberParse::Ok:
            break;
        case NumberParse::OutOfRange:
            return OutOfFloatRange(words[i], error);
        case NumberParse::NotANumber:
            return CannotTake(type, words, error);
        }
    }
    return true;
}

// One bare integer word within 32 bits: Ok, NotANumber (any other words) or OutOfRange.
NumberParse ScriptInt(std::span<const ScriptWord> words, std::int32_t& out) {
    double number = 0.0;
    bool isInteger = false;
    // The count is tested before words[0] is read, so an empty span ends as NotANumber.
    const NumberParse status = words.size() == 1 && !words[0].quoted
                                   ? ParseNumber(words[0].text, number, isInteger)
                                   : NumberParse::NotANumber;
    // Tested before the range, so a number that is not an integer counts as the wrong sort of
    // word, however large it is.
    if (status == NumberParse::NotANumber || !isInteger) {
        return NumberParse::NotANumber;
    }
    // The comparison is made in doubles, which hold both 32-bit limits exactly: 2147483647 passes
    // and 2147483648 does not. It must precede the cast, which is undefined for a value that does
    // not fit.
    if (status == NumberParse::OutOfRange || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return NumberParse::OutOfRange;
    }
    out = static_cast<std::int32_t>(number);
    return NumberParse::Ok;
}

bool IntFromScript(const FieldType& type, std::span<const ScriptWord> words, FieldValue& out,
                   std::string& error) {
    std::int32_t number = 0;
    switch (ScriptInt(words, number)) {
    case NumberParse::Ok:
        out = number;
        return true;
    case NumberParse::OutOfRange:
        // Reading words[0] is valid here because ScriptInt gives OutOfRange only for exactly one
        // word.
        error = "value " + words[0].text + " is out of the 32-bit range";
        return false;
    case NumberParse::NotANumber:
        break;
    }
    return CannotTake(type, words, error);
}

// Names are compared exactly, including case. If a name is listed twice the first entry wins, and
// `out` stays as it was when none matches.
bool EnumValue(const FieldType& type, const std::string& name, std::int32_t& out) {
    for (const auto& [enumName, number] : type.enumNames) {
        if (enumName == name) {
            out = static_cast<std::int32_t>(number);
            return true;
        }
    }
    return false;
}

// The limit itself still counts as near. A NaN on either side makes the comparison false, so it is
// near nothing, not even another NaN.
bool NearFloat(float a, float b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// ---- one table per kind ----
//
// Every table has the same static members, so WithKind can hand any of them to the same code:
//   FromJson, ToJson, FromScript, ToText, Near  the plain value (FieldValue) in each form
//   Read, Write                                 the plain value through the field's storage
//   SetJson, GetJson, GetText                   any field through its storage
//   kMembers, Member, SetMember                 floats a script reaches one by one (`.x`)

// Plain kinds hold a T (the FieldValue alternative); their stored forms follow from the value.
template <class Kind, class T> struct PlainKind {
    static constexpr int kMembers = 0;
    // `field` must point to a real T, because the cast is unchecked.
    static FieldValue Read(const FieldType&, const void* field) {
        return *static_cast<const T*>(field);
    }
    // `value` must hold the T alternative; std::get throws for any other.
    static void Write(const FieldType&, void* field, const FieldValue& value) {
        *static_cast<T*>(field) = std::get<T>(value);
    }
    // Exact equality, with the tolerance ignored. It serves bools and strings; the numeric, vector
    // and rotation tables bring their own test.
    static bool Near(const FieldValue& found, const FieldValue& expected, double) {
        return found == expected;
    }
    static bool SetJson(const FieldType& type, void* field, const json& value,
                        const ObjectResolver&, std::string& error) {
        FieldValue plain;
        // Parsed into a local first, so a value that is refused leaves the field as it was.
        if (!Kind::FromJson(type, value, plain, error)) {
            return false;
        }
        Kind::Write(type, field, plain);
        return true;
    }
    static json GetJson(const FieldType& type, void* field) {
        return Kind::ToJson(type, Kind::Read(type, field));
    }
    static std::string GetText(const FieldType& type, void* field) {
        return Kind::ToText(type, Kind::Read(type, field));
    }
    // WithKind compiles its callers for every table, so a table without members needs this
    // function as well. Part never hands out a member index for such a kind.
    static float Member(const FieldValue&, int) {
        assert(false && "no members");
        return 0.0f;
    }
    static void SetMember(FieldValue&, int, float) { assert(false && "no members"); }
};

struct BoolKind : PlainKind<BoolKind, bool> {
    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        if (!value.is_boolean()) {
            return Expected(type, value, error);
        }
        out = value.get<bool>();
        return true;
    }
    static json ToJson(const FieldType&, const FieldValue& value) { return std::get<bool>(value); }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        // The word must be bare: a quoted "true" is a text, not a bool. Other spellings such as 1
        // or True are refused too.
        if (words.size() != 1 || words[0].quoted ||
            (words[0].text != "true" && words[0].text != "false")) {
            return CannotTake(type, words, error);
        }
        out = words[0].text == "true";
        return true;
    }
    static std::string ToText(const FieldType&, const FieldValue& value) {
        return std::get<bool>(value) ? "true" : "false";
    }
};

struct IntKind : PlainKind<IntKind, std::int32_t> {
    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        // The JSON library keeps integers and floating numbers apart, so 3 is accepted and 3.0 is
        // not.
        if (!value.is_number_integer()) {
            return Expected(type, value, error);
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            error = "value " + FieldCodec::Brief(value) + " is out of the 32-bit range";
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    static json ToJson(const FieldType&, const FieldValue& value) {
        return std::get<std::int32_t>(value);
    }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        return IntFromScript(type, words, out, error);
    }
    static std::string ToText(const FieldType&, const FieldValue& value) {
        return FormatInt(std::get<std::int32_t>(value));
    }
    // In doubles, where every int and every difference of two is exact.
    static bool Near(const FieldValue& found, const FieldValue& expected, double tolerance) {
        // Taking -2147483648 from 2147483647 would overflow as ints; in doubles it gives
        // 4294967295. With a tolerance of 1, the values 7 and 8 are near and 7 and 9 are not.
        const double difference = static_cast<double>(std::get<std::int32_t>(found)) -
                                  static_cast<double>(std::get<std::int32_t>(expected));
        return std::abs(difference) <= tolerance;
    }
};

struct FloatKind : PlainKind<FloatKind, float> {
    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        // Tested apart from JsonFloat, which returns the same false for a text and for 1e39. The
        // two deserve different messages: the wrong type here, the range below.
        if (!value.is_number()) {
            return Expected(type, value, error);
        }
        float number = 0.0f;
        if (!JsonFloat(value, number)) {
            error = "value " + FieldCodec::Brief(value) + " is out of float range";
            return false;
        }
        out = number;
        return true;
    }
    static json ToJson(const FieldType&, const FieldValue& value) {
        return FieldCodec::JsonNumber(std::get<float>(value));
    }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        float number = 0.0f;
        // A float is read as a list of one number, so it shares its checks and messages with the
        // vectors.
        if (!ScriptFloats(type, words, 1, &number, error)) {
            return false;
        }
        out = number;
        return true;
    }
    static std::string ToText(const FieldType&, const FieldValue& value) {
        return FormatFloat(std::get<float>(value));
    }
    static bool Near(const FieldValue& found, const FieldValue& expected, double tolerance) {
        return NearFloat(std::get<float>(found), std::get<float>(expected), tolerance);
    }
};

struct StringKind : PlainKind<StringKind, std::string> {
    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        if (!value.is_string()) {
            return Expected(type, value, error);
        }
        out = value.get<std::string>();
        return true;
    }
    static json ToJson(const FieldType&, const FieldValue& value) {
        return std::get<std::string>(value);
    }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        // Only a quoted word is a text, so a bare word such as idle is refused. ToText puts the
        // quotes back, and shown values look the way a script writes them.
        if (words.size() != 1 || !words[0].quoted) {
            return CannotTake(type, words, error);
        }
        out = words[0].text;
        return true;
    }
    static std::string ToText(const FieldType&, const FieldValue& value) {
        return Quote(std::get<std::string>(value));
    }
};

// Serves vectors of two, three and four floats. The length comes from the glm type, and the
// helpers reach the components as an array that starts at x.
template <class V> struct VectorKind : PlainKind<VectorKind<V>, V> {
    static constexpr int kMembers = V::length();

    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        V v(0.0f);
        if (JsonFloats(value, kMembers, &v.x)) {
            out = v;
            return true;
        }
        // Compiled only for four components. A list of three numbers failed the test above on its
        // length, so it gets a second chance here: [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1).
        if constexpr (kMembers == 4) {
            glm::vec3 rgb;
            if (JsonFloats(value, 3, &rgb.x)) {
                out = glm::vec4(rgb, 1.0f); // a colour without alpha is opaque
                return true;
            }
        }
        return Expected(type, value, error);
    }
    static json ToJson(const FieldType&, const FieldValue& value) {
        return FloatsJson(&std::get<V>(value).x, kMembers);
    }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        V v(0.0f);
        if (!ScriptFloats(type, words, kMembers, &v.x, error)) {
            return false;
        }
        out = v;
        return true;
    }
    static std::string ToText(const FieldType&, const FieldValue& value) {
        return FloatsText(&std::get<V>(value).x, kMembers);
    }
    static bool Near(const FieldValue& found, const FieldValue& expected, double tolerance) {
        // The tolerance holds for each component by itself, not for the distance. With 0.1, (0, 0)
        // and (0.1, 0.1) can pass although they lie about 0.14 apart.
        for (int i = 0; i < kMembers; ++i) {
            if (!NearFloat(Member(found, i), Member(expected, i), tolerance)) {
                return false;
            }
        }
        return true;
    }
    // The index is not checked here beyond glm's own assertion; it has to come from Part, which
    // keeps it below kMembers.
    static float Member(const FieldValue& value, int index) { return std::get<V>(value)[index]; }
    static void SetMember(FieldValue& value, int index, float number) {
        std::get<V>(value)[index] = number;
    }
};

// Scene data gives Euler degrees or a quaternion; scripts, text and the dump use degrees.
struct QuatKind : PlainKind<QuatKind, glm::quat> {
    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        glm::vec3 euler;
        glm::vec4 q;
        // The length of the list tells the two forms apart: three numbers are Euler degrees, four
        // are a quaternion in the order x, y, z, w.
        if (JsonFloats(value, 3, &euler.x)) {
            out = Rotation::FromEuler(euler);
            return true;
        }
        if (JsonFloats(value, 4, &q.x)) {
            // Normalised in doubles: a zero or overflowing length would give no rotation.
            const glm::dvec4 d(q);
            // Squaring the largest floats would overflow a float but not a double, so a very long
            // quaternion can still be normalised.
            const double length = glm::length(d);
            // Written as a negated comparison so that a NaN length is refused as well.
            if (!(length > 1e-12) || !std::isfinite(length)) {
                error = "a rotation needs a quaternion of non-zero length, found " +
                        FieldCodec::Brief(value);
                return false;
            }
            const glm::dvec4 unit = d / length;
            // The glm constructor takes w first, while the data has it last. For example [0, 0, 0,
            // 2] has length 2 and becomes w = 1 with x, y and z at 0, which is no rotation.
            out = glm::quat(static_cast<float>(unit.w), static_cast<float>(unit.x),
                            static_cast<float>(unit.y), static_cast<float>(unit.z));
            return true;
        }
        return Expected(type, value, error);
    }
    static json ToJson(const FieldType&, const FieldValue& value) {
        // Written as degrees even if the data gave a quaternion. FromJson reads the three numbers
        // back as Euler angles.
        const glm::vec3 euler = Rotation::ToEuler(std::get<glm::quat>(value));
        return FloatsJson(&euler.x, 3);
    }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        glm::vec3 euler;
        if (!ScriptFloats(type, words, 3, &euler.x, error)) {
            return false;
        }
        out = Rotation::FromEuler(euler);
        return true;
    }
    static std::string ToText(const FieldType&, const FieldValue& value) {
        const glm::vec3 euler = Rotation::ToEuler(std::get<glm::quat>(value));
        return FloatsText(&euler.x, 3);
    }
    static bool Near(const FieldValue& found, const FieldValue& expected, double tolerance) {
        // q and -q turn things the same way.
        return std::abs(glm::dot(std::get<glm::quat>(found), std::get<glm::quat>(expected))) >=
               1.0 - tolerance;
    }
};

// Held as its number (the enum's own storage goes through enumGet/enumSet); read by name or
// number, shown by name.
struct EnumKind : PlainKind<EnumKind, std::int32_t> {
    // The enum's own type may have another size than 32 bits, so its storage is never read as an
    // int directly but through the accessor kept in the type.
    static FieldValue Read(const FieldType& type, const void* field) {
        return static_cast<std::int32_t>(type.enumGet(field));
    }
    static void Write(const FieldType& type, void* field, const FieldValue& value) {
        type.enumSet(field, std::get<std::int32_t>(value));
    }
    static bool FromJson(const FieldType& type, const json& value, FieldValue& out,
                         std::string& error) {
        std::int32_t number = 0;
        // A number need not belong to a listed name; ToText shows such a value as digits.
        if (value.is_number_integer()) {
            out = value.get<std::int32_t>();
            return true;
        }
        if (!value.is_string()) {
            return Expected(type, value, error);
        }
        if (!EnumValue(type, value.get<std::string>(), number)) {
            error = "unknown value " + FieldCodec::Brief(value);
            return false;
        }
        out = number;
        return true;
    }
    static json ToJson(const FieldType&, const FieldValue& value) {
        // JSON gets the number, not the name; FromJson accepts both.
        return std::get<std::int32_t>(value);
    }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord> words,
                           FieldValue& out, std::string& error) {
        std::int32_t number = 0;
        // A name has to be quoted in a script. Whatever does not match here falls through to the
        // integer reader, so an unknown quoted name ends in its "cannot take" message, and a bare
        // 2 is read as a number.
        if (words.size() == 1 && words[0].quoted && EnumValue(type, words[0].text, number)) {
            out = number;
            return true;
        }
        return IntFromScript(type, words, out, error);
    }
    static std::string ToText(const FieldType& type, const FieldValue& value) {
        const std::int32_t number = std::get<std::int32_t>(value);
        // When several names share a number, the first one listed is shown.
        for (const auto& [name, v] : type.enumNames) {
            if (v == number) {
                return name;
            }
        }
        return FormatInt(number);
    }
};

// Kinds that live behind their address: no plain value, no script form.
struct AddressedKind {
    static constexpr int kMembers = 0;
    static bool FromJson(const FieldType& type, const json&, FieldValue&, std::string& error) {
        error = WithArticle(type) + " is not a plain value";
        return false;
    }
    static json ToJson(const FieldType&, const FieldValue&) { return nullptr; }
    static bool FromScript(const FieldType& type, std::span<const ScriptWord>, FieldValue&,
                           std::string& error) {
        error = WithArticle(type) + " field cannot be read or written by a script";
        return false;
    }
    static std::string ToText(const FieldType& type, const FieldValue&) { return type.typeName; }
    // No comparison is defined for these kinds, so they count as not near, even to themselves.
    static bool Near(const FieldValue&, const FieldValue&, double) { return false; }
    static FieldValue Read(const FieldType&, const void*) {
        assert(false && "not a plain field: read it through its address");
        return false;
    }
    static void Write(const FieldType&, void*, const FieldValue&) {
        assert(false && "not a plain field: write it through its address");
    }
    static float Member(const FieldValue&, int) {
        assert(false && "no members");
        return 0.0f;
    }
    static void SetMember(FieldValue&, int, float) { assert(false && "no members"); }
};

// Ref<GameObject> and Ref<Component>: a path, "#id" or null; shown as the target's path.
struct ReferenceKind : AddressedKind {
    static bool SetJson(const FieldType& type, void* field, const json& value,
                        const ObjectResolver& resolve, std::string& error) {
        // Null clears the reference. It is handled before the text test, which would refuse it.
        if (value.is_null()) {
            type.refSet(field, nullptr);
            return true;
        }
        if (!value.is_string()) {
            error = "a reference is a path, \"#id\" or null, found " + FieldCodec::Brief(value);
            return false;
        }
        GameObject* object = resolve(value.get<std::string>(), error);
        // The message is left as the resolver set it.
        if (object == nullptr) {
            return false;
        }
        // A reference to an object stores what the path resolved to. A reference to a component
        // needs the further step below, from the object to its component of the wanted type.
        if (type.kind == FieldKind::GameObjectRef) {
            type.refSet(field, object);
            return true;
        }
        const TypeInfo& wanted = *type.componentType();
        Component* component = object->GetComponent(wanted);
        // The object was found but lacks the component, so the message names both: the object's
        // path and the type that was wanted.
        if (component == nullptr) {
            error = "'" + object->path() + "' has no " + wanted.name;
            return false;
        }
        type.refSet(field, component);
        return true;
    }
    static json GetJson(const FieldType& type, void* field) {
        // Both reference kinds are shown by the path of an object, so the output for a component
        // does not say which component it was.
        const GameObject* object = ReferencedObject(type, field);
        return object != nullptr ? json(object->path()) : json(nullptr);
    }
    static std::string GetText(const FieldType& type, void* field) {
        const GameObject* object = ReferencedObject(type, field);
        return object != nullptr ? object->path() : "None";
    }
};

// An asset by name (or null), loaded through Assets.
struct AssetKind : AddressedKind {
    static bool SetJson(const FieldType& type, void* field, const json& value,
                        const ObjectResolver&, std::string& error) {
        if (value.is_null()) {
            type.assetSet(field, nullptr);
            return true;
        }
        if (!value.is_string()) {
            error = "an asset is named by a text, found " + FieldCodec::Brief(value);
            return false;
        }
        const std::string name = value.get<std::string>();
        std::string loadError;
        auto asset = Assets::Load(type.assetKind, name, loadError);
        // Two things can fail: the load, or storing the asset in a field that does not accept it.
        // The message then ends with the loader's reason if it gave one, and otherwise stops after
        // "does not resolve".
        if (!asset || !type.assetSet(field, asset)) {
            error = std::string(type.assetKind) + " '" + name + "' does not resolve" +
                    (loadError.empty() ? "" : ": " + loadError);
            return false;
        }
        return true;
    }
    static json GetJson(const FieldType& type, void* field) {
        auto asset = type.assetGet(field);
        // An asset is written by its name, the same form that SetJson loads from.
        return asset ? json(asset->name()) : json(nullptr);
    }
    static std::string GetText(const FieldType& type, void* field) {
        auto asset = type.assetGet(field);
        return asset ? asset->name() : "None";
    }
};

// [{"target": PATH, "method": NAME, "type": TYPE?, "arg": ARG?}, ...]: each binding calls the
// first component on the target (of TYPE, when given) that has the method.
struct EventKind : AddressedKind {
    static bool SetJson(const FieldType&, void* field, const json& value,
                        const ObjectResolver& resolve, std::string& error) {
        if (!value.is_array()) {
            error = "an event is a list of {\"target\", \"method\"} bindings";
            return false;
        }
        // Bindings are added to those the event already holds; the list in the data does not
        // replace them. Their order in the data is the order in which they are added.
        auto& event = *static_cast<ActionEvent*>(field);
        for (const json& binding : value) {
            ActionEvent::BoundCall call;
            if (!ReadBinding(binding, resolve, call, error)) {
                return false;
            }
            event.AddBoundCall(std::move(call));
        }
        return true;
    }
    static json GetJson(const FieldType&, void* field) {
        json bindings = json::array();
        for (const auto& call : static_cast<ActionEvent*>(field)->boundCalls()) {
            // The target is a reference that may have become empty since it was bound. Such a call
            // keeps its place in the list, with null for its target.
            Component* target = call.target.get();
            bindings.push_back({{"target", target ? json(target->gameObject()->path()) : json()},
                                {"method", call.method->name}});
        }
        return bindings;
    }
    static std::string GetText(const FieldType& type, void*) { return type.typeName; }

private:
    static bool ReadBinding(const json& binding, const ObjectResolver& resolve,
                            ActionEvent::BoundCall& call, std::string& error) {
        // The order matters: [] on a constant JSON object requires the key to exist, so contains
        // is asked before the values are looked at.
        if (!binding.is_object() || !binding.contains("target") || !binding.contains("method") ||
            !binding["target"].is_string() || !binding["method"].is_string()) {
            error =
                "a binding needs \"target\" and \"method\", found " + FieldCodec::Brief(binding);
            return false;
        }
        GameObject* target = resolve(binding["target"].get<std::string>(), error);
        if (target == nullptr) {
            return false;
        }
        const std::string methodName = binding["method"].get<std::string>();
        // Null means that any component type will do. A "type" that is not a text is treated like
        // an unknown name, so it is not silently dropped.
        const TypeInfo* wanted = nullptr;
        if (binding.contains("type")) {
            wanted = binding["type"].is_string()
                         ? TypeRegistry::Find(binding["type"].get<std::string>())
                         : nullptr;
            if (wanted == nullptr) {
                error = "unknown component type " + FieldCodec::Brief(binding["type"]);
                return false;
            }
        }
        for (const auto& c : target->components()) {
            // IsA also lets derived types through, so naming a base type finds a component of a
            // type built on it.
            if (wanted != nullptr && !c->GetType().IsA(*wanted)) {
                continue;
            }
            if (const MethodInfo* m = c->GetType().FindMethod(methodName)) {
                // The search ends at the first match in the object's component order. If two
                // components have the method, "type" is the way to reach the second.
                call.target = c.get();
                call.method = m;
                break;
            }
        }
        if (call.method == nullptr) {
            error = "no component on '" + target->path() + "' has a method '" + methodName + "'";
            return false;
        }
        // A missing "arg" is passed on as a null pointer, which keeps it distinct from an "arg"
        // that is present and null. MethodBinder fills call.argument and has the last word on
        // whether the binding is accepted.
        const json* arg = binding.contains("arg") ? &binding["arg"] : nullptr;
        return MethodBinder::FromJson(*call.method, arg, resolve, call.argument, error);
    }
};

// An element type's own forms, element by element.
struct ListKind : AddressedKind {
    // SetJson and GetJson are only declared here. They go through WithKind, which itself needs
    // this type complete, so their bodies come after it.
    static bool SetJson(const FieldType& type, void* field, const json& value,
                        const ObjectResolver& resolve, std::string& error);
    static json GetJson(const FieldType& type, void* field);
    static std::string GetText(const FieldType& type, void* field) {
        return type.typeName + " (" + std::to_string(type.listSize(field)) + ")";
    }
};

// Routine handles and the like: shown through their own description, never set from data.
struct OpaqueKind : AddressedKind {
    static bool SetJson(const FieldType&, void*, const json&, const ObjectResolver&,
                        std::string& error) {
        error = "this field cannot be set from scene data";
        return false;
    }
    static json GetJson(const FieldType& type, void* field) {
        // The description is optional; without one, JSON shows null and the text form shows the
        // type's name.
        return type.describe ? json(type.describe(field)) : json(nullptr);
    }
    static std::string GetText(const FieldType& type, void* field) {
        return type.describe ? type.describe(field) : type.typeName;
    }
};

// The one switch over the kinds: calls `f` with the kind's table.
template <class F> decltype(auto) WithKind(FieldKind kind, F&& f) {
    switch (kind) {
    case FieldKind::Bool:
        return f(BoolKind{});
    case FieldKind::Int:
        return f(IntKind{});
    case FieldKind::Float:
        return f(FloatKind{});
    case FieldKind::String:
        return f(StringKind{});
    case FieldKind::Vec2:
        return f(VectorKind<glm::vec2>{});
    case FieldKind::Vec3:
        return f(VectorKind<glm::vec3>{});
    case FieldKind::Vec4:
        return f(VectorKind<glm::vec4>{});
    case FieldKind::Quat:
        return f(QuatKind{});
    case FieldKind::Enum:
        return f(EnumKind{});
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
        return f(ReferenceKind{});
    case FieldKind::Asset:
        return f(AssetKind{});
    case FieldKind::Event:
        return f(EventKind{});
    case FieldKind::List:
        return f(ListKind{});
    case FieldKind::Opaque:
        return f(OpaqueKind{});
    }
    // Reached only by a value cast from outside the enumeration. With assertions off it is treated
    // as opaque, so it can be described but not set.
    assert(false && "a FieldKind outside the enumeration");
    return f(OpaqueKind{});
}

bool SetStoredJson(const FieldType& type, void* field, const json& value,
                   const ObjectResolver& resolve, std::string& error) {
    return WithKind(type.kind, [&](auto kind) -> bool {
        return kind.SetJson(type, field, value, resolve, error);
    });
}

json StoredJson(const FieldType& type, void* field) {
    return WithKind(type.kind, [&](auto kind) -> json { return kind.GetJson(type, field); });
}

bool ListKind::SetJson(const FieldType& type, void* field, const json& value,
                       const ObjectResolver& resolve, std::string& error) {
    if (!value.is_array()) {
        error = "expected a list, found " + FieldCodec::Brief(value);
        return false;
    }
    // Sized before the loop, so that listAt is valid for each index. An empty list in the data
    // empties the field.
    type.listResize(field, value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!SetStoredJson(*type.element, type.listAt(field, i), value[i], resolve, error)) {
            // Each level puts its own index in front, so a fault inside nested lists reads from
            // the outside in, such as "[2]: [0]: expected ...".
            error = "[" + std::to_string(i) + "]: " + error;
            return false;
        }
    }
    return true;
}

json ListKind::GetJson(const FieldType& type, void* field) {
    json items = json::array();
    const std::size_t size = type.listSize(field);
    for (std::size_t i = 0; i < size; ++i) {
        // The element type may itself be a list; the call then comes back here one level deeper.
        items.push_back(StoredJson(*type.element, type.listAt(field, i)));
    }
    return items;
}

} // namespace

namespace FieldCodec {

// Only for plain kinds and enums; the tables for addressed kinds assert.
FieldValue Read(const FieldType& type, const void* field) {
    return WithKind(type.kind, [&](auto kind) -> FieldValue { return kind.Read(type, field); });
}

void Write(const FieldType& type, void* field, const FieldValue& value) {
    WithKind(type.kind, [&](auto kind) { kind.Write(type, field, value); });
}

// Works on the value alone and touches no field. Addressed kinds refuse here, since they can be
// set only through SetFromJson with an address.
bool FromJson(const FieldType& type, const json& value, FieldValue& out, std::string& error) {
    return WithKind(type.kind,
                    [&](auto kind) -> bool { return kind.FromJson(type, value, out, error); });
}

json ToJson(const FieldType& type, const FieldValue& value) {
    return WithKind(type.kind, [&](auto kind) -> json { return kind.ToJson(type, value); });
}

bool FromScript(const FieldType& type, std::span<const ScriptWord> words, FieldValue& out,
                std::string& error) {
    return WithKind(type.kind,
                    [&](auto kind) -> bool { return kind.FromScript(type, words, out, error); });
}

std::string ToText(const FieldType& type, const FieldValue& value) {
    return WithKind(type.kind, [&](auto kind) -> std::string { return kind.ToText(type, value); });
}

bool SetFromJson(const FieldInfo& field, Component& component, const json& value,
                 const ObjectResolver& resolve, std::string& error) {
    // A field with an address is written in place, which is the only way for references, assets,
    // events and lists. One without, such as a property with a getter and a setter, takes the
    // whole value through Set, and only once it has been parsed.
    if (field.address) {
        return SetStoredJson(*field.type, field.address(&component), value, resolve, error);
    }
    FieldValue plain;
    if (!FromJson(*field.type, value, plain, error)) {
        return false;
    }
    field.Set(&component, plain);
    return true;
}

json GetJson(const FieldInfo& field, Component& component) {
    if (!field.address) {
        return ToJson(*field.type, field.Get(&component));
    }
    return StoredJson(*field.type, field.address(&component));
}

std::string GetText(const FieldInfo& field, Component& component) {
    if (!field.address) {
        return ToText(*field.type, field.Get(&component));
    }
    // Past this point the field has storage of its own, so the table reads it there; the case
    // above had to ask the getter for a value instead.
    void* stored = field.address(&component);
    return WithKind(field.type->kind,
                    [&](auto kind) -> std::string { return kind.GetText(*field.type, stored); });
}

// Turns the names after a field into the part they select. No names select the whole field, marked
// by member -1. The result keeps a pointer to `type`, which must outlive it.
bool Part(const FieldType& type, const std::vector<std::string>& members, FieldPart& out,
          std::string& error) {
    if (!type.IsPlain() && type.kind != FieldKind::Enum) {
        error = WithArticle(type) + " field cannot be read or written by a script";
        return false;
    }
    out = FieldPart{&type, -1};
    if (members.empty()) {
        return true;
    }
    // Kinds without members give 0, so the index test below fails for all of them, rotations
    // included.
    const int size = WithKind(type.kind, [](auto kind) -> int { return kind.kMembers; });
    if (members.size() == 1 && members[0].size() == 1) {
        // Both sets of letters give the same indices: y and g are 1, w and a are 3. The comparison
        // with `size` then refuses letters the vector lacks, such as z or b on a vector of two.
        std::size_t index = std::string_view("xyzw").find(members[0][0]);
        if (index == std::string_view::npos) {
            index = std::string_view("rgba").find(members[0][0]);
        }
        if (index != std::string_view::npos && static_cast<int>(index) < size) {
            out.member = static_cast<int>(index);
            return true;
        }
    }
    // The names are joined again for the message, so a longer chain is reported the way it was
    // written, for instance 'x.y'.
    std::string named;
    for (const std::string& m : members) {
        if (!named.empty()) {
            named += '.';
        }
        named += m;
    }
    error = WithArticle(type) + " has no member '" + named + "'";
    return false;
}

// For a member, `value` is both input and output: it must already hold the field's current value,
// because only one component is replaced. With (1, 2, 3), member 1 and the word 5, the result is
// (1, 5, 3). On failure `value` is left unchanged.
bool FromScript(const FieldPart& part, std::span<const ScriptWord> words, FieldValue& value,
                std::string& error) {
    if (part.member < 0) {
        return FromScript(*part.type, words, value, error);
    }
    float number = 0.0f;
    // OutOfRange can come only from the branch with one word, so reading words[0] for that message
    // is valid.
    const NumberParse status =
        words.size() == 1 ? ScriptFloat(words[0], number) : NumberParse::NotANumber;
    if (status == NumberParse::OutOfRange) {
        return OutOfFloatRange(words[0], error);
    }
    if (status == NumberParse::NotANumber) {
        error = WithArticle(*part.type) + " member takes one number, found " + WordsText(words);
        return false;
    }
    WithKind(part.type->kind, [&](auto kind) { kind.SetMember(value, part.member, number); });
    return true;
}

std::string ToText(const FieldPart& part, const FieldValue& value) {
    if (part.member < 0) {
        return ToText(*part.type, value);
    }
    return FormatFloat(WithKind(
        part.type->kind, [&](auto kind) -> float { return kind.Member(value, part.member); }));
}

bool Near(const FieldPart& part, const FieldValue& found, const FieldValue& expected,
          double tolerance) {
    return WithKind(part.type->kind, [&](auto kind) -> bool {
        // A single member is compared as a float by itself; the whole field uses its kind's own
        // idea of nearness, which for a rotation differs from comparing numbers.
        if (part.member >= 0) {
            return NearFloat(kind.Member(found, part.member), kind.Member(expected, part.member),
                             tolerance);
        }
        return kind.Near(found, expected, tolerance);
    });
}

std::string Brief(const json& value) {
    std::string text = value.dump();
    // Keeps a message to 60 bytes at most: a longer text is cut to 57 and gets three dots.
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// Puts the quotes back around quoted words, so a message shows whether the script gave 5 or "5".
std::string WordsText(std::span<const ScriptWord> words) {
    std::string text;
    for (const ScriptWord& word : words) {
        if (!text.empty()) {
            text += ' ';
        }
        text += word.quoted ? Quote(word.text) : word.text;
    }
    return text;
}

json JsonNumber(float value) {
    // JSON has no way to write NaN or infinity, and the library would dump such a number as null.
    // As a text the value stays visible, but FromJson does not accept it back for a float.
    if (!std::isfinite(value)) {
        return FormatFloat(value);
    }
    // Through the shortest text, so 98.6f is written 98.6 rather than 98.59999847.
    return std::strtod(FormatFloat(value).c_str(), nullptr);
}

} // namespace FieldCodec
