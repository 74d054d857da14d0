/*
 * Turns a controller's JSON into vectors of parameters, clips, states and transitions that refer
 * to each other by index, so names are resolved once at load. A loader registered during static
 * initialization maps an asset name to a path under the animation folder and passes it to
 * LoadFile, which parses the file and hands the JSON to FromJson. FromJson runs the readers in a
 * fixed order, because transitions look up parameters and states that must already be there. A
 * failure in any reader yields nullptr, so a half-filled controller is not handed out.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/core/AssetPath.h"
#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using json = nlohmann::json;
using Controller = AnimatorController;

// A file without "parameters" is valid and leaves the vector empty. A missing "name" makes at()
// throw, which FromJson turns into an error message.
bool ReadParameters(const json& data, Controller& c, std::string& error) {
    for (const json& p : data.value("parameters", json::array())) {
        Controller::Parameter parameter;
        parameter.name = p.at("name").get<std::string>();
        const std::string type = p.value("type", std::string("bool"));
        if (type == "bool") {
            parameter.type = Controller::ParameterType::Bool;
            parameter.defaultValue = p.value("default", false);
        } else if (type == "trigger") {
            // A "default" written for a trigger is not read: its defaultValue stays false.
            parameter.type = Controller::ParameterType::Trigger;
        } else {
            error = "parameter '" + parameter.name + "' has an unknown type '" + type +
                    "' (bool or trigger)";
            return false;
        }
        // Looked up before the push, or the parameter would find itself. Unique names matter
        // because conditions resolve a name to the first match.
        if (c.FindParameter(parameter.name) >= 0) {
            error = "parameter '" + parameter.name + "' is declared twice";
            return false;
        }
        c.parameters.push_back(std::move(parameter));
    }
    return true;
}

bool ReadStates(const json& data, Controller& c, std::vector<std::string>& clipNames,
                std::string& error) {
    // Kept in a local because items() refers to the object it is called on; a temporary could be
    // gone before the loop reads it.
    const json clipsData = data.value("clips", json::object());
    for (const auto& [name, clipData] : clipsData.items()) {
        AnimationClip clip;
        if (!AnimationClip::FromJson(clipData, name, clip, error)) {
            return false;
        }
        // Both vectors grow together, so a position in clipNames is also the index into c.clips.
        // With clips "Idle" and "Walk", a state that names "Walk" gets clip 1.
        clipNames.push_back(name);
        c.clips.push_back(std::move(clip));
    }
    // Beyond the message, this guarantees that states.front() below has an element to return.
    if (!data.contains("states") || !data["states"].is_array() || data["states"].empty()) {
        error = "a controller needs at least one state";
        return false;
    }
    for (const json& s : data["states"]) {
        Controller::State state;
        state.name = s.at("name").get<std::string>();
        state.speed = s.value("speed", 1.0f);
        // A state without "clip" keeps clip at -1, for which ClipOf returns nullptr.
        if (s.contains("clip")) {
            const std::string clip = s["clip"].get<std::string>();
            auto it = std::find(clipNames.begin(), clipNames.end(), clip);
            if (it == clipNames.end()) {
                error = "state '" + state.name + "' names a clip '" + clip +
                        "' that is not in \"clips\"";
                return false;
            }
            state.clip = static_cast<int>(it - clipNames.begin());
        }
        if (c.FindState(state.name) >= 0) {
            error = "state '" + state.name + "' is declared twice";
            return false;
        }
        c.states.push_back(std::move(state));
    }
    // Without "defaultState" the first state in file order is the default.
    const std::string initial = data.value("defaultState", c.states.front().name);
    c.defaultState = c.FindState(initial);
    if (c.defaultState < 0) {
        error = "the default state '" + initial + "' is not one of the states";
        return false;
    }
    return true;
}

// Resolves the parameter name to its index, so the parameters must have been read before. An
// omitted "is" means the parameter must be true, which is also the one value a trigger accepts.
bool ReadCondition(const json& data, const Controller& c, Controller::Condition& condition,
                   std::string& error) {
    const std::string name = data.at("parameter").get<std::string>();
    condition.parameter = c.FindParameter(name);
    if (condition.parameter < 0) {
        error = "a condition names an unknown parameter '" + name + "'";
        return false;
    }
    condition.value = data.value("is", true);
    const auto& parameter = c.parameters[static_cast<std::size_t>(condition.parameter)];
    if (parameter.type == Controller::ParameterType::Trigger && !condition.value) {
        error = "trigger '" + name + "' can only be a condition when set";
        return false;
    }
    return true;
}

// Collects the transitions in two groups while reading, then joins them, so that file order is
// kept within each group whatever way the file mixes them.
bool ReadTransitions(const json& data, Controller& c, std::string& error) {
    std::vector<Controller::Transition> anyState;
    std::vector<Controller::Transition> fromStates;
    for (const json& t : data.value("transitions", json::array())) {
        Controller::Transition transition;
        const std::string from = t.at("from").get<std::string>();
        const std::string to = t.at("to").get<std::string>();
        // kAnyState and a failed FindState are both -1, so the index alone cannot tell them apart.
        // The check below therefore compares the name as well.
        transition.from = from == "Any State" ? Controller::kAnyState : c.FindState(from);
        transition.to = c.FindState(to);
        if ((transition.from < 0 && from != "Any State") || transition.to < 0) {
            error = "a transition from '" + from + "' to '" + to + "' names an unknown state";
            return false;
        }
        for (const json& condition : t.value("conditions", json::array())) {
            Controller::Condition parsed;
            if (!ReadCondition(condition, c, parsed, error)) {
                return false;
            }
            transition.conditions.push_back(parsed);
        }
        if (t.contains("exitTime")) {
            transition.exitTime = t["exitTime"].get<float>();
        }
        // An exit time of 0 counts as given here, since the test is whether the optional holds a
        // value.
        if (transition.conditions.empty() && !transition.exitTime) {
            error = "the transition from '" + from + "' to '" + to +
                    "' needs conditions or an exit time, or it would fire every frame";
            return false;
        }
        transition.canTransitionToSelf = t.value("canTransitionToSelf", false);
        (transition.from == Controller::kAnyState ? anyState : fromStates)
            .push_back(std::move(transition));
    }
    // For a file listing Walk to Idle, Any State to Die, Idle to Walk, the result is Any State to
    // Die, Walk to Idle, Idle to Walk.
    c.transitions = std::move(anyState);
    c.transitions.insert(c.transitions.end(), fromStates.begin(), fromStates.end());
    return true;
}

// The variable exists for its initializer, which registers the loader before main uses it; the
// returned true just gives it a value. Resolve gets the name with ".json" added, so asset names
// are written without the extension.
const bool kControllerLoaderRegistered = [] {
    Assets::RegisterLoader(
        AnimatorController::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            std::string path;
            if (!AssetPath::Resolve(Assets::Root() + "/animation", name + ".json", path, error)) {
                return nullptr;
            }
            return AnimatorController::LoadFile(path, error);
        },
        Assets::Threads::Any);
    return true;
}();

} // namespace

// A linear scan that returns the first match, comparing names exactly, including case.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The state must be a valid index, as it is not checked here. The pointer leads into the clips
// vector, so it lasts no longer than the controller and is invalidated if clips is resized.
const AnimationClip* AnimatorController::ClipOf(int state) const {
    const int clip = states[static_cast<std::size_t>(state)].clip;
    return clip < 0 ? nullptr : &clips[static_cast<std::size_t>(clip)];
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& data,
                                                                 std::string& error) {
    auto controller = std::make_shared<AnimatorController>();
    std::vector<std::string> clipNames;
    try {
        // The && and || chain stops at the first failure, so error describes the earliest problem.
        // The is_object test comes first because value() throws on anything but an object.
        if (!data.is_object() || !ReadParameters(data, *controller, error) ||
            !ReadStates(data, *controller, clipNames, error) ||
            !ReadTransitions(data, *controller, error)) {
            // The is_object test sets no message of its own, so an error that is still empty gets
            // this one.
            if (error.empty()) {
                error = "an animator controller is a JSON object";
            }
            return nullptr;
        }
    } catch (const json::exception& e) {
        // A missing name or a value of the wrong type somewhere in the file.
        error = e.what();
        return nullptr;
    }
    return controller;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& path,
                                                                 std::string& error) {
    json data;
    if (!ReadJsonFile(path, data, error)) {
        return nullptr;
    }
    auto controller = FromJson(data, error);
    // FromJson knows nothing of the file, so the path is put in front of its message here.
    if (!controller) {
        error = path + ": " + error;
    }
    return controller;
}
