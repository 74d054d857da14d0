/*
 * Turns the argument of a method called by name into a MethodArgument, and calls the method with
 * it. FromJson and FromScript both clear the output, stamp it with the method's kind and fill the
 * field which that kind uses. A value of the wrong shape ends in Refuse, which writes the message,
 * while an object's reference goes to the caller's resolver together with the error string. Invoke
 * then expects an argument bound for that same kind.
 */
#include "platform/core/MethodBinder.h"

#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"

#include <nlohmann/json.hpp>

#include <cassert>

namespace {

using Kind = MethodArgument::Kind;

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::None:
        return "no argument";
    case Kind::Text:
        return "a text";
    case Kind::Number:
        return "a number";
    case Kind::Bool:
        return "true or false";
    case Kind::Object:
        return "an object";
    }
    // Reached only by a value that is none of the enumerators, since each case returns.
    return "?";
}

// Returns false in every case, so that a binder can end in `fits || Refuse(...)`. For a Text
// method the message closes with "it takes a text".
bool Refuse(const MethodInfo& method, const std::string& found, std::string& error) {
    error = "method '" + method.name + "' takes " +
            (method.argument == Kind::None
                 ? std::string("no argument, found ") + found
                 : "another argument, found " + found + "; it takes " + KindName(method.argument));
    return false;
}

} // namespace

namespace MethodBinder {

bool FromJson(const MethodInfo& method, const nlohmann::json* arg, const ObjectResolver& resolve,
              MethodArgument& out, std::string& error) {
    out = MethodArgument{};
    out.kind = method.argument;
    bool fits = false;
    switch (method.argument) {
    case Kind::None:
        fits = arg == nullptr;
        break;
    case Kind::Text:
        fits = arg != nullptr && arg->is_string();
        if (fits) {
            out.text = arg->get<std::string>();
        }
        break;
    case Kind::Number:
        fits = arg != nullptr && arg->is_number();
        if (fits) {
            out.number = arg->get<double>();
        }
        break;
    case Kind::Bool:
        fits = arg != nullptr && arg->is_boolean();
        if (fits) {
            out.flag = arg->get<bool>();
        }
        break;
    case Kind::Object:
        // No argument or null: the method is called with no object.
        if (arg == nullptr || arg->is_null()) {
            return true;
        }
        // Leaving the switch here keeps `fits` false, so a number or a list given for an object
        // ends in Refuse.
        if (!arg->is_string()) {
            break;
        }
        out.object = resolve(arg->get<std::string>(), error);
        // A failed lookup returns directly: going on to Refuse would overwrite whatever the
        // resolver put in `error`.
        return out.object.get() != nullptr;
    }
    return fits || Refuse(method, arg != nullptr ? FieldCodec::Brief(*arg) : "none", error);
}

bool FromScript(const MethodInfo& method, const ScriptWord* word, const ObjectResolver& resolve,
                MethodArgument& out, std::string& error) {
    out = MethodArgument{};
    out.kind = method.argument;
    // Quotes decide the kind: a quoted "5" fits only a Text method and a bare 5 only a Number one.
    const bool bare = word != nullptr && !word->quoted;
    const bool boolean = bare && (word->text == "true" || word->text == "false");
    double number = 0.0;
    bool isInteger = false;
    const NumberParse parsed =
        bare ? ParseNumber(word->text, number, isInteger) : NumberParse::NotANumber;
    bool fits = false;
    switch (method.argument) {
    case Kind::None:
        fits = word == nullptr;
        break;
    case Kind::Text:
        fits = word != nullptr && word->quoted;
        if (fits) {
            out.text = word->text;
        }
        break;
    case Kind::Number:
        // 1e999 parses as OutOfRange, so it is refused here, and an Object method refuses it too
        // instead of looking it up as an address.
        fits = parsed == NumberParse::Ok;
        out.number = number;
        break;
    case Kind::Bool:
        fits = boolean;
        out.flag = boolean && word->text == "true";
        break;
    case Kind::Object:
        // Any bare word that is not a number or true/false is an address.
        if (!bare || boolean || parsed != NumberParse::NotANumber) {
            break;
        }
        out.object = resolve(word->text, error);
        return out.object.get() != nullptr;
    }
    return fits ||
           Refuse(method, word != nullptr ? FieldCodec::WordsText({word, 1}) : "none", error);
}

// `target` must be of the class that lists the method, because the stored call casts to it
// unchecked. That call reads only the field of its own kind, so an argument bound for another kind
// would give it a default value.
void Invoke(const MethodInfo& method, Component& target, const MethodArgument& argument) {
    assert(argument.kind == method.argument && "an argument bound for another method");
    method.invoke(&target, argument);
}

} // namespace MethodBinder
