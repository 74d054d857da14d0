// The one binder of methods called by name: their argument from scene data (button bindings) or
// from a script's `call` line, and the call itself (bindings, delayed calls, scripts).
#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Reflection.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace MethodBinder {

// The argument of a binding's "arg" (nullptr when the binding has none): a text, a number,
// true/false, or an object's reference (null for no object). False with "method 'M' takes ...,
// found ..." when it does not fit the method.
bool FromJson(const MethodInfo& method, const nlohmann::json* arg, const ObjectResolver& resolve,
              MethodArgument& out, std::string& error);
// The word after `Type.Method` (nullptr when there is none): a quoted text, a number,
// true/false, or an object's address, which `resolve` finds.
bool FromScript(const MethodInfo& method, const ScriptWord* word, const ObjectResolver& resolve,
                MethodArgument& out, std::string& error);
// Calls `method` on `target`; the argument must be of the method's kind (a delayed call passes
// MethodArgument{} to a method without one).
void Invoke(const MethodInfo& method, Component& target, const MethodArgument& argument);

} // namespace MethodBinder
