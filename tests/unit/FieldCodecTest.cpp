// The one converter per field kind and the method binder: round trips, refusals and their
// messages, and scene data read the same way as a field.
#include "RuntimeFixture.h"

#include "app/HeadlessDump.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/MethodBinder.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/data/SceneLoader.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <tuple>

using json = nlohmann::json;

namespace {

// An enum value travels through the codec as a 32-bit integer, which is why the tests below read
// it back with std::get<std::int32_t>. Its names are known only through the EnumNames
// specialization further down.
enum class Weather { Sun, Rain };

// Takes one argument of every kind a method may take, and holds a raw quaternion field.
class Caller : public Behaviour {
    // Each method leaves its trace in a field of its own, so a test can tell from the fields alone
    // which method ran and with what argument.
    REFLECT_COMPONENT(Caller)
public:
    // A counter rather than a flag: a method without an argument has nothing to record, and the
    // count also tells one call from two.
    void Wave() { ++waves; }
    void Say(std::string text) { said = text; }
    void Count(float value) { counted = value; }
    void Toggle(bool value) { toggled = value; }
    void Point(GameObject* object) { pointed = object; }

    int waves = 0;
    std::string said;
    float counted = 0.0f;
    bool toggled = false;
    GameObject* pointed = nullptr;
    // glm's constructor takes w first, so this is the identity rotation. Scene data writes the
    // same four numbers in the order x, y, z, w.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace

// A specialization has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed here and opened again after the reflection block. It must also come before
// the first TypeOf<Weather>(), which would otherwise instantiate the general template.
template <> struct EnumNames<Weather> {
    static std::vector<std::pair<std::string, int>> Get() { return {{"Sun", 0}, {"Rain", 1}}; }
};

// The quoted names are the ones scene data and FindMethod use. Only turn is registered as a field;
// waves, said and the others are read straight from C++ by the tests.
REFLECT_BEGIN(Caller, Behaviour) {
    t.Field("turn", &Caller::turn);
    t.Method("Wave", &Caller::Wave);
    t.Method("Say", &Caller::Say);
    t.Method("Count", &Caller::Count);
    t.Method("Toggle", &Caller::Toggle);
    t.Method("Point", &Caller::Point);
}

namespace {

// The case tables keep this reference and FieldPart keeps its address, so the descriptor behind it
// has to outlive them both.
template <class T> const FieldType& TypeOf() {
    return FieldTraits<T>::Type();
}

// "true", "3.5", "\"text\"", "1 2 3": quoted words are texts, the rest bare tokens.
std::vector<ScriptWord> Words(const std::string& line) {
    // The flag in each word records whether it was quoted, because the codec and the binder treat
    // "3" and 3 differently. A quoted text must be closed on the same line and cannot contain a
    // quote itself. An empty line gives no words, which the method tests use for a call without an
    // argument.
    std::vector<ScriptWord> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
        } else if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            // Both quotes are left out: for "hi" at i = 0 the closing quote is at 3, so two
            // characters are taken from index 1. The next search then starts behind the closing
            // quote.
            words.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            // The last token has no space after it, so find returns npos and the line's length
            // takes its place. In "1 2 3" the token at index 4 ends at 5 and gives "3".
            const std::size_t end = std::min(line.find(' ', i), line.size());
            words.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return words;
}

TEST(FieldCodec, ScriptNumbersFollowTheScriptGrammar) {
    // Beyond the largest double, yet written without a point: still an integer.
    const std::string hugeInteger(400, '9');
    // Where the status is not Ok, the value column is a mere placeholder, and for NotANumber the
    // integer column is one too. Bad syntax outranks size: "1e999" is out of range, while "1e999x"
    // is not a number at all, so the whole text has to be checked before the range is reported.
    // The last row points into hugeInteger, which must live as long as the table.
    const struct {
        const char* text;
        NumberParse status;
        double value;
        bool isInteger;
    } cases[] = {
        {"42", NumberParse::Ok, 42, true},
        {"+7", NumberParse::Ok, 7, true},
        {"-0.5", NumberParse::Ok, -0.5, false},
        {".5", NumberParse::Ok, 0.5, false},
        {"5.", NumberParse::Ok, 5, false},
        {"1e3", NumberParse::Ok, 1000, false},
        {"2E-1", NumberParse::Ok, 0.2, false},
        {"1e999", NumberParse::OutOfRange, 0, false},
        {"inf", NumberParse::NotANumber, 0, false},
        {"-nan", NumberParse::NotANumber, 0, false},
        {"0x10", NumberParse::NotANumber, 0, false},
        {"1e", NumberParse::NotANumber, 0, false},
        {"+-1", NumberParse::NotANumber, 0, false},
        {".", NumberParse::NotANumber, 0, false},
        {"", NumberParse::NotANumber, 0, false},
        {"3 ", NumberParse::NotANumber, 0, false},
        {"1e999x", NumberParse::NotANumber, 0, false},
        {hugeInteger.c_str(), NumberParse::OutOfRange, 0, true},
    };
    for (const auto& c : cases) {
        double value = 0.0;
        bool isInteger = false;
        EXPECT_EQ(ParseNumber(c.text, value, isInteger), c.status) << c.text;
        if (c.status == NumberParse::Ok) {
            // The comparison is exact, so parsing "2E-1" has to give the very double that the
            // literal 0.2 stands for, not just one close to it.
            EXPECT_EQ(value, c.value) << c.text;
        }
        // The integer flag counts even when the number is out of range: it sets 400 nines apart
        // from 1e999. A later test expects the same 400 digits to be refused by an int field for
        // their size, not for their form.
        if (c.status != NumberParse::NotANumber) {
            EXPECT_EQ(isInteger, c.isInteger) << c.text;
        }
    }
}

TEST(FieldCodec, PlainValuesRoundTripThroughJsonAndScripts) {
    struct Case {
        const FieldType& type;
        const char* json;   // scene data
        const char* script; // the same value as script words
        const char* text;   // as messages show it
    };
    // The text column is what messages show, and it can differ from the input: enum number 1
    // appears as Rain. A float must print in its short form, since 98.6 has no exact float and,
    // widened to a double, would read about 98.5999985.
    const Case cases[] = {
        {TypeOf<bool>(), "true", "true", "true"},
        {TypeOf<std::int32_t>(), "-12", "-12", "-12"},
        {TypeOf<float>(), "98.6", "98.6", "98.6"},
        {TypeOf<std::string>(), R"("héllo 🟡")", R"("héllo 🟡")", R"("héllo 🟡")"},
        {TypeOf<glm::vec2>(), "[1, -2.5]", "1 -2.5", "1 -2.5"},
        {TypeOf<glm::vec3>(), "[1, 2, 3]", "1 2 3", "1 2 3"},
        {TypeOf<glm::vec4>(), "[0.25, 0.5, 1, 0.75]", "0.25 0.5 1 0.75", "0.25 0.5 1 0.75"},
        {TypeOf<glm::quat>(), "[0, 90, 0]", "0 90 0", "0 90 0"},
        {TypeOf<Weather>(), "1", "1", "Rain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.typeName + " " + c.json);
        FieldValue fromJson;
        FieldValue fromScript;
        std::string error;
        // These are assertions rather than expectations because the checks further down read the
        // values that the two conversions fill in.
        ASSERT_TRUE(FieldCodec::FromJson(c.type, json::parse(c.json), fromJson, error)) << error;
        ASSERT_TRUE(FieldCodec::FromScript(c.type, Words(c.script), fromScript, error)) << error;
        // A part that names only the type stands for the whole value; FieldCodec::Part builds the
        // ones that pick a single member.
        const FieldPart whole{&c.type};
        EXPECT_TRUE(FieldCodec::Near(whole, fromJson, fromScript, 1e-6));
        EXPECT_EQ(FieldCodec::ToText(c.type, fromJson), c.text);
        // What the dump writes reads back as the same value.
        FieldValue again;
        ASSERT_TRUE(
            FieldCodec::FromJson(c.type, FieldCodec::ToJson(c.type, fromJson), again, error))
            << error;
        // A rotation is written as Euler angles, so this trip turns the quaternion into degrees
        // and back. The tolerance is therefore ten times wider than in the comparison of the two
        // inputs above.
        EXPECT_TRUE(FieldCodec::Near(whole, again, fromJson, 1e-5))
            << FieldCodec::ToText(c.type, again);
    }
}

TEST(FieldCodec, SceneDataFormsBeyondTheScriptOnes) {
    FieldValue v;
    std::string error;
    ASSERT_TRUE(FieldCodec::FromJson(TypeOf<glm::vec4>(), json::parse("[1, 0, 0]"), v, error));
    EXPECT_EQ(std::get<glm::vec4>(v), glm::vec4(1, 0, 0, 1)) << "a colour without alpha is opaque";
    ASSERT_TRUE(FieldCodec::FromJson(TypeOf<Weather>(), json::parse(R"("Rain")"), v, error));
    EXPECT_EQ(std::get<std::int32_t>(v), 1);
    // Three numbers are Euler angles in degrees, four are a raw quaternion in the order x, y, z,
    // w. This one has length 2, so dividing by it gives w = 1, which glm writes as (1, 0, 0, 0).
    // Scripts have only the three-number form; the refusals below include "0 0 0 1".
    ASSERT_TRUE(FieldCodec::FromJson(TypeOf<glm::quat>(), json::parse("[0, 0, 0, 2]"), v, error));
    EXPECT_EQ(std::get<glm::quat>(v), glm::quat(1, 0, 0, 0)) << "quaternions are normalised";
    ASSERT_TRUE(FieldCodec::FromScript(TypeOf<Weather>(), Words(R"("Sun")"), v, error));
    EXPECT_EQ(std::get<std::int32_t>(v), 0);
}

TEST(FieldCodec, RefusalsSayWhatWasExpectedAndFound) {
    struct Case {
        const FieldType& type;
        const char* json;
        const char* jsonError;
        const char* script;
        const char* scriptError;
    };
    // Both sides name the type and echo what was found, the JSON side in compact form, so "[1, 2]"
    // comes back as [1,2]. A quoted script word keeps its quotes in the message, which tells the
    // text "fast" from the bare word hello. A vector must get exactly its number of components:
    // two are too few for a vector3 and three too many for a vector2.
    const Case cases[] = {
        {TypeOf<bool>(), "1", "expected bool, found 1", "1", "a bool field cannot take 1"},
        {TypeOf<std::int32_t>(), "1.5", "expected int, found 1.5", "1.5",
         "an int field cannot take 1.5"},
        {TypeOf<std::int32_t>(), "3000000000", "value 3000000000 is out of the 32-bit range",
         "3000000000", "value 3000000000 is out of the 32-bit range"},
        {TypeOf<float>(), R"("fast")", R"(expected float, found "fast")", R"("fast")",
         R"(a float field cannot take "fast")"},
        {TypeOf<std::string>(), "3", "expected string, found 3", "hello",
         "a string field cannot take hello"},
        {TypeOf<glm::vec3>(), "[1, 2]", "expected vector3, found [1,2]", "1 2",
         "a vector3 field cannot take 1 2"},
        {TypeOf<glm::vec2>(), R"([1, "x"])", R"(expected vector2, found [1,"x"])", "1 2 3",
         "a vector2 field cannot take 1 2 3"},
        {TypeOf<glm::quat>(), "[1, 2]", "expected rotation, found [1,2]", "0 0 0 1",
         "a rotation field cannot take 0 0 0 1"},
        {TypeOf<Weather>(), R"("Snow")", R"(unknown value "Snow")", R"("Snow")",
         R"(an enum field cannot take "Snow")"},
        {TypeOf<Ref<GameObject>>(), "3", "an object is not a plain value", "3",
         "an object field cannot be read or written by a script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.typeName);
        FieldValue out;
        std::string error;
        EXPECT_FALSE(FieldCodec::FromJson(c.type, json::parse(c.json), out, error));
        EXPECT_EQ(error, c.jsonError);
        // Some rows expect the same message from both readers, such as the one for 3000000000.
        // Without clearing, the text left by the JSON reader could satisfy the script check.
        error.clear();
        EXPECT_FALSE(FieldCodec::FromScript(c.type, Words(c.script), out, error));
        EXPECT_EQ(error, c.scriptError);
    }
}

TEST(FieldCodec, ScriptNumbersBeyondWhatTheFieldHoldsAreRefusedNotWrapped) {
    const std::string hugeInteger(400, '9');
    struct Case {
        const FieldType& type;
        std::vector<std::string> members;
        std::string script;
        std::string error;
        FieldValue start; // the field's value before
    };
    // The float limit lies where rounding would leave the type: halfway between the largest float,
    // about 3.40282347e38, and the next step, so near 3.40282357e38. Thus 3.4028236e38 is refused,
    // while 3.4028235e38 further down still rounds to FLT_MAX. With several bad numbers the first
    // one is reported, here -1e39 and not 2e39. The integer rows lie one beyond each end of the
    // 32-bit range, and an enum has the same range as an int.
    const Case cases[] = {
        {TypeOf<float>(), {}, "1e39", "value 1e39 is out of float range", 1.5f},
        {TypeOf<float>(), {}, "-3.4028236e38", "value -3.4028236e38 is out of float range", 1.5f},
        {TypeOf<glm::vec3>(),
         {},
         "1 -1e39 2e39",
         "value -1e39 is out of float range",
         glm::vec3(1, 2, 3)},
        {TypeOf<glm::vec3>(),
         {"y"},
         "1e39",
         "value 1e39 is out of float range",
         glm::vec3(1, 2, 3)},
        {TypeOf<glm::quat>(),
         {},
         "0 1e39 0",
         "value 1e39 is out of float range",
         glm::quat(1, 0, 0, 0)},
        {TypeOf<std::int32_t>(),
         {},
         "2147483648",
         "value 2147483648 is out of the 32-bit range",
         std::int32_t{4}},
        {TypeOf<std::int32_t>(),
         {},
         hugeInteger,
         "value " + hugeInteger + " is out of the 32-bit range",
         std::int32_t{4}},
        {TypeOf<Weather>(),
         {},
         "-2147483649",
         "value -2147483649 is out of the 32-bit range",
         std::int32_t{1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FieldPart part;
        std::string error;
        ASSERT_TRUE(FieldCodec::Part(c.type, c.members, part, error)) << error;
        // FromScript gets the current value and changes it in place, as a write to one member must
        // keep the others. That makes a half-done write possible, for example x = 1 stored before
        // -1e39 is refused, and the comparison below rules it out.
        FieldValue value = c.start;
        EXPECT_FALSE(FieldCodec::FromScript(part, Words(c.script), value, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(value, c.start) << "a refused value leaves the field as it was";
    }

    // The largest float as it is usually printed lies a hair above it, and rounds to it.
    FieldValue v;
    std::string error;
    ASSERT_TRUE(FieldCodec::FromScript(TypeOf<float>(), Words("-3.4028235e38"), v, error)) << error;
    EXPECT_EQ(std::get<float>(v), -FLT_MAX);
    ASSERT_TRUE(FieldCodec::FromScript(TypeOf<glm::vec2>(), Words("3.4028235e38 0"), v, error))
        << error;
    EXPECT_EQ(std::get<glm::vec2>(v), glm::vec2(FLT_MAX, 0.0f));
}

TEST(FieldCodec, ScriptPartsReachOneMemberOfAVector) {
    FieldPart part;
    std::string error;
    ASSERT_TRUE(FieldCodec::Part(TypeOf<glm::vec4>(), {"g"}, part, error)) << error;
    // The starting colour matters: writing g replaces only the second number, and the other three
    // must come through unchanged.
    FieldValue colour = glm::vec4(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(FieldCodec::FromScript(part, Words("0.9"), colour, error)) << error;
    EXPECT_EQ(std::get<glm::vec4>(colour), glm::vec4(0.1f, 0.9f, 0.3f, 0.4f));
    EXPECT_EQ(FieldCodec::ToText(part, colour), "0.9");
    // The other members differ widely, 0.1 against 0 for the first, yet the result is true because
    // only g counts: 0.9 and 0.90005 are 0.00005 apart, within 0.0001.
    EXPECT_TRUE(FieldCodec::Near(part, colour, glm::vec4(0, 0.90005f, 0, 0), 1e-4))
        << "only the member is compared";
    EXPECT_FALSE(FieldCodec::FromScript(part, Words("1 2"), colour, error));
    EXPECT_EQ(error, "a vector4 member takes one number, found 1 2");

    // These are refused while the part is being built, before any script word is read. A rotation
    // has no member w although the quaternion does, since scripts see it as three angles. The list
    // is refused with no member named at all.
    const struct {
        const FieldType& type;
        std::vector<std::string> members;
        const char* error;
    } refused[] = {
        {TypeOf<glm::vec3>(), {"w"}, "a vector3 has no member 'w'"},
        {TypeOf<glm::vec3>(), {"x", "y"}, "a vector3 has no member 'x.y'"},
        {TypeOf<float>(), {"x"}, "a float has no member 'x'"},
        {TypeOf<glm::quat>(), {"w"}, "a rotation has no member 'w'"},
        {TypeOf<std::vector<Ref<Transform>>>(),
         {},
         "a list of component field cannot be read or written by a script"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(FieldCodec::Part(r.type, r.members, part, error));
        EXPECT_EQ(error, r.error);
    }
}

TEST(FieldCodec, ComparisonsUseToleranceAndTreatOppositeQuaternionsAsOne) {
    const FieldPart rotation{&TypeOf<glm::quat>()};
    // The numbers already have length 1, as 0.64 + 0.36 = 1. Negating all four gives the same
    // rotation, so a plain comparison member by member would wrongly tell q from -q.
    const glm::quat q = glm::normalize(glm::quat(0.8f, 0.0f, 0.6f, 0.0f));
    EXPECT_TRUE(FieldCodec::Near(rotation, q, -q, 1e-4));
    EXPECT_FALSE(FieldCodec::Near(rotation, q, glm::quat(1, 0, 0, 0), 1e-4));
    const FieldPart vector{&TypeOf<glm::vec3>()};
    EXPECT_TRUE(FieldCodec::Near(vector, glm::vec3(1, 2, 3), glm::vec3(1, 2, 3.00005f), 1e-4));
    EXPECT_FALSE(FieldCodec::Near(vector, glm::vec3(1, 2, 3), glm::vec3(1, 2, 3.01f), 1e-4));
    const FieldPart text{&TypeOf<std::string>()};
    EXPECT_FALSE(FieldCodec::Near(text, std::string("a"), std::string("A"), 1.0));
    // Ints take the tolerance too, without overflowing; an enum's number is a name, not a
    // quantity, and compares exactly.
    const FieldPart integer{&TypeOf<std::int32_t>()};
    EXPECT_TRUE(FieldCodec::Near(integer, std::int32_t{5}, std::int32_t{6}, 1.0));
    EXPECT_FALSE(FieldCodec::Near(integer, std::int32_t{5}, std::int32_t{7}, 1.0));
    // In 32-bit arithmetic this difference, 4294967295, would wrap to -1 and pass a tolerance of
    // 1. It has to be taken in a wider type.
    EXPECT_FALSE(FieldCodec::Near(integer, INT32_MAX, INT32_MIN, 1.0));
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. Compared as floats, the
    // two would be equal even at zero tolerance.
    EXPECT_FALSE(FieldCodec::Near(integer, std::int32_t{16777217}, std::int32_t{16777216}, 0.0));
    const FieldPart weather{&TypeOf<Weather>()};
    EXPECT_FALSE(FieldCodec::Near(weather, std::int32_t{0}, std::int32_t{1}, 1.0));
    EXPECT_TRUE(FieldCodec::Near(weather, std::int32_t{1}, std::int32_t{1}, 0.0));
}

// PlayerPrefs gets a bare pointer while the fixture owns the store. TearDown runs before the
// fixture's members are destroyed, so taking the pointer back there keeps PlayerPrefs from
// pointing at a store that is gone.
class FieldCodecRun : public RuntimeFixture {
protected:
    void SetUp() override {
        store = PreferenceStore::Open(":memory:");
        PlayerPrefs::Use(store.get());
    }
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    std::unique_ptr<PreferenceStore> store;
};

// Scene data's own "rotation" key and a quaternion field read through the same converter.
TEST_F(FieldCodecRun, SceneDataRotationIsNormalisedLikeAQuaternionField) {
    // The quaternion [0, 1.2, 0, 1.6] has length 2, since 1.44 + 2.56 = 4, so both readers must
    // arrive at y = 0.6 and w = 0.8. Comparing the object with the field alone would also pass if
    // neither were normalised, hence the checks on length and on w itself.
    std::string error;
    auto scene = SceneLoader::LoadJson(json::parse(R"({"objects": [{"name": "A",
        "rotation": [0, 1.2, 0, 1.6], "components": [{"type": "Caller", "turn": [0, 1.2, 0, 1.6]}]
    }]})"),
                                       "test.json", error);
    ASSERT_TRUE(scene) << error;
    GameObject* a = scene->FindByPath("A");
    const glm::quat fromObject = a->transform()->localRotation();
    const glm::quat fromField = a->GetComponent<Caller>()->turn;
    EXPECT_NEAR(glm::length(fromField), 1.0f, 1e-6f);
    EXPECT_NEAR(fromObject.w, fromField.w, 1e-6f);
    EXPECT_NEAR(fromObject.y, fromField.y, 1e-6f);
    EXPECT_NEAR(fromField.w, 0.8f, 1e-6f);
}

TEST_F(FieldCodecRun, MethodArgumentsBindFromSceneDataAndScripts) {
    auto scene = std::make_unique<Scene>("Binding");
    GameObject* target = scene->CreateGameObject("Target");
    auto* caller = scene->CreateGameObject("Caller")->AddComponent<Caller>();
    // Only ownership moves to the runtime. The scene object stays where it is in memory, so target
    // and caller remain valid afterwards.
    runtime.StartScene(std::move(scene));
    const ObjectResolver resolve = [&](const std::string& reference, std::string& error) {
        if (reference == "Target") {
            return target;
        }
        error = "reference '" + reference + "' does not resolve";
        // The cast is needed because a lambda's return statements must all deduce the same type; a
        // bare nullptr would not match the GameObject* returned above.
        return static_cast<GameObject*>(nullptr);
    };
    const TypeInfo& type = Caller::StaticType();
    struct Case {
        const char* method;
        const char* json;   // the binding's "arg", or "" for none
        const char* script; // the call's word, or "" for none
    };
    // An object reference is a string in JSON but a bare word in a script, where quotes mark a
    // text. Every argument differs from the value the fields are reset to, or the check that the
    // call did something would fail. Point must stay last, because the check after the loop reads
    // the object left by the final call.
    const Case cases[] = {
        {"Wave", "", ""},           {"Say", R"("hi")", R"("hi")"},      {"Count", "2.5", "2.5"},
        {"Toggle", "true", "true"}, {"Point", R"("Target")", "Target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const MethodInfo& method = *type.FindMethod(c.method);
        MethodArgument fromJson;
        MethodArgument fromScript;
        std::string error;
        // A missing argument is passed on as a null pointer, not as a JSON null, so the empty json
        // made here is never handed to the binder.
        const json arg = *c.json ? json::parse(c.json) : json();
        ASSERT_TRUE(
            MethodBinder::FromJson(method, *c.json ? &arg : nullptr, resolve, fromJson, error))
            << error;
        const std::vector<ScriptWord> words = Words(c.script);
        ASSERT_TRUE(MethodBinder::FromScript(method, words.empty() ? nullptr : &words[0], resolve,
                                             fromScript, error))
            << error;
        // Both arguments make the same call.
        using Seen = std::tuple<int, std::string, float, bool, GameObject*>;
        // All five traces are reset first, so each result shows one call alone. Otherwise Wave
        // would count 1 for the JSON call and 2 for the script call, and the two would not compare
        // equal.
        auto callWith = [&](const MethodArgument& argument) {
            caller->waves = 0;
            caller->said.clear();
            caller->counted = 0.0f;
            caller->toggled = false;
            caller->pointed = nullptr;
            MethodBinder::Invoke(method, *caller, argument);
            return Seen{caller->waves, caller->said, caller->counted, caller->toggled,
                        caller->pointed};
        };
        const Seen byJson = callWith(fromJson);
        EXPECT_EQ(byJson, callWith(fromScript));
        // Two bindings that both did nothing would also be equal, so the result is checked against
        // the reset state as well.
        EXPECT_NE(byJson, Seen(0, "", 0.0f, false, nullptr)) << "the call did something";
    }
    EXPECT_EQ(caller->pointed, target);
}

TEST_F(FieldCodecRun, MethodArgumentsThatDoNotFitAreRefused) {
    // This resolver refuses every name, so the rows for Point show which error wins. For Nowhere
    // its message comes through unchanged, while 3 is refused as the wrong kind of argument, even
    // as a bare script word.
    const ObjectResolver resolve = [](const std::string& reference, std::string& error) {
        error = "reference '" + reference + "' does not resolve";
        return static_cast<GameObject*>(nullptr);
    };
    const TypeInfo& type = Caller::StaticType();
    struct Case {
        const char* method;
        const char* json; // "" for none
        const char* jsonError;
        const char* script; // "" for none
        const char* scriptError;
    };
    const Case cases[] = {
        {"Wave", "3", "method 'Wave' takes no argument, found 3", "3",
         "method 'Wave' takes no argument, found 3"},
        {"Say", "", "method 'Say' takes another argument, found none; it takes a text", "hi",
         "method 'Say' takes another argument, found hi; it takes a text"},
        {"Count", R"("2")",
         R"(method 'Count' takes another argument, found "2"; it takes a number)", "two",
         "method 'Count' takes another argument, found two; it takes a number"},
        {"Toggle", "1", "method 'Toggle' takes another argument, found 1; it takes true or false",
         R"("true")",
         R"(method 'Toggle' takes another argument, found "true"; it takes true or false)"},
        {"Point", R"("Nowhere")", "reference 'Nowhere' does not resolve", "Nowhere",
         "reference 'Nowhere' does not resolve"},
        {"Point", "3", "method 'Point' takes another argument, found 3; it takes an object", "3",
         "method 'Point' takes another argument, found 3; it takes an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const MethodInfo& method = *type.FindMethod(c.method);
        MethodArgument out;
        std::string error;
        const json arg = *c.json ? json::parse(c.json) : json();
        EXPECT_FALSE(MethodBinder::FromJson(method, *c.json ? &arg : nullptr, resolve, out, error));
        EXPECT_EQ(error, c.jsonError);
        // The rows for Wave and Point expect the same text from both readers, so a message left
        // over from the first could hide a missing one from the second.
        error.clear();
        const std::vector<ScriptWord> words = Words(c.script);
        EXPECT_FALSE(MethodBinder::FromScript(method, words.empty() ? nullptr : &words[0], resolve,
                                              out, error));
        EXPECT_EQ(error, c.scriptError);
    }
}

TEST_F(FieldCodecRun, TheDumpShowsTheTimeScaleAsTheFloatItWasSetTo) {
    auto scene = std::make_unique<Scene>("Dumped");
    scene->CreateGameObject("A")->AddComponent<Caller>()->turn = Rotation::FromEuler({0, 90, 0});
    runtime.StartScene(std::move(scene));
    Time::setTimeScale(0.3f);
    const json dump = BuildDump(runtime, 7);
    // Widened to a double, 0.3f is about 0.3000000119, which is not equal to 0.3. The dump has to
    // write the shortest decimal that stands for the float.
    EXPECT_EQ(dump["timeScale"], json(0.3));
    // The test adds only the Caller, yet it sits at index 1, since the entry at 0 is a component
    // the object has from the start.
    const json& fields = dump["scene"]["objects"][0]["components"][1]["fields"];
    // The rotation is dumped as degrees, not as its four numbers. The JSON comparison lets 90
    // equal 90.0 but allows no tolerance, so the angles must come out clean of rounding noise.
    EXPECT_EQ(fields["turn"], json::parse("[0, 90, 0]"));
}

} // namespace
