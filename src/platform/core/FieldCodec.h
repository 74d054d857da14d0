// The one converter per field kind: scene data (JSON), script words and display text to and from
// reflected fields. The scene loader, scenario scripts, the dump and the overlay all use it, so a
// kind reads and shows the same everywhere.
#pragma once

#include "platform/core/Reflection.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <span>
#include <string>
#include <vector>

// One word of a script value as the script's lexer gives it: a quoted word is a text (escapes
// already decoded); any other word is a bare token such as `true`, `3.5` or `-2`.
struct ScriptWord {
    std::string text;
    bool quoted = false;
};

// Finds the object a reference names ("Door/Leaf", "#door", ...), or returns nullptr with a
// message. Scene data resolves within its file's scope; a script by its own addresses.
using ObjectResolver = std::function<GameObject*(const std::string& reference, std::string& error)>;

// What a script reads or writes of a plain field: the whole value, or one member of a vector or
// colour (`localPosition.x`, `color.a`).
struct FieldPart {
    const FieldType* type = nullptr;
    int member = -1; // component index, or -1 for the whole value
};

namespace FieldCodec {

// ---- storage: a plain field (or an enum, as its number) through its address ----

FieldValue Read(const FieldType& type, const void* field);
void Write(const FieldType& type, void* field, const FieldValue& value);

// ---- plain values: Bool through Quat, and Enum (as its number) ----

// Scene data: vectors are [x, y, ...], a colour may leave out alpha ([r, g, b] is opaque), a
// rotation is Euler degrees [x, y, z] or a quaternion [x, y, z, w] (normalised), an enum is its
// name or number. False with "expected <type>, found <value>" or a sharper message.
bool FromJson(const FieldType& type, const nlohmann::json& value, FieldValue& out,
              std::string& error);
// Floats in their shortest form, a rotation as Euler degrees, an enum as its number.
nlohmann::json ToJson(const FieldType& type, const FieldValue& value);
// A script value: `true`/`false`, a number (an integer for int fields), a quoted text, or as many
// numbers as a vector has (a rotation takes Euler degrees); an enum takes its number or its
// quoted name. False with "a <type> field cannot take <words>", or "value <word> is out of the
// 32-bit range" / "... out of float range" for a number the field cannot hold.
bool FromScript(const FieldType& type, std::span<const ScriptWord> words, FieldValue& out,
                std::string& error);
// For messages: numbers in their shortest form, vectors space-separated, a rotation as Euler
// degrees, a text in quotes, an enum by its name where it has one.
std::string ToText(const FieldType& type, const FieldValue& value);

// ---- any field, through the component that holds it ----

// Sets `field` of `component` from scene data. References and event targets resolve through
// `resolve`; assets load by name. The message says what is wrong, not where.
bool SetFromJson(const FieldInfo& field, Component& component, const nlohmann::json& value,
                 const ObjectResolver& resolve, std::string& error);
// The dump's form: plain values as ToJson, references as the target's path (or null), assets by
// name, events as their bound calls, lists element by element.
nlohmann::json GetJson(const FieldInfo& field, Component& component);
// One line for any field: plain values as ToText, references as a path or "None", assets by
// name, lists with their length.
std::string GetText(const FieldInfo& field, Component& component);

// ---- parts of a plain field, for scripts ----

// `members` as a script names them after the field: none for the whole value, or one of x y z w
// / r g b a within the vector's size. Fields that are not plain values are refused.
bool Part(const FieldType& type, const std::vector<std::string>& members, FieldPart& out,
          std::string& error);
// `value` holds the field's current value; the part is replaced by the script's words.
bool FromScript(const FieldPart& part, std::span<const ScriptWord> words, FieldValue& value,
                std::string& error);
std::string ToText(const FieldPart& part, const FieldValue& value);
// Ints and floats within `tolerance` (each component of a vector); rotations when they turn the
// same way (q and -q are one rotation, compared by their dot product); other kinds, enums
// included, exactly.
bool Near(const FieldPart& part, const FieldValue& found, const FieldValue& expected,
          double tolerance);

// ---- shared pieces ----

// A JSON value for messages, cut short when long.
std::string Brief(const nlohmann::json& value);
// The words as a script would write them, for "expected ..." messages.
std::string WordsText(std::span<const ScriptWord> words);
// A float as the shortest JSON number that reads back as the same float; NaN and infinities,
// which JSON lacks, as text.
nlohmann::json JsonNumber(float value);

} // namespace FieldCodec
