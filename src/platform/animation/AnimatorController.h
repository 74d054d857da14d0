// A state machine of animation clips: parameters, states and the transitions between them,
// loaded from assets/animation/NAME.json.
#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/core/Asset.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AnimatorController : public Asset {
public:
    static constexpr const char* kKind = "animcontroller";
    static constexpr int kAnyState = -1;

    enum class ParameterType { Bool, Trigger };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Bool;
        bool defaultValue = false;
    };
    // A bool that must be `value`, or a trigger that must be set (`value` true).
    struct Condition {
        int parameter = 0;
        bool value = true;
    };
    struct Transition {
        int from = kAnyState;
        int to = 0;
        std::vector<Condition> conditions; // all must hold
        // Normalized time of the source state (1 = one run of its clip) before which the
        // transition waits; without it only the conditions count.
        std::optional<float> exitTime;
        // "Any State" transitions do not re-enter the state they lead to unless this is set.
        bool canTransitionToSelf = false;
    };
    struct State {
        std::string name;
        int clip = -1; // into clips; -1 for a state without motion
        float speed = 1.0f;
    };

    std::vector<Parameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<State> states;
    // Any State transitions first, then each state's own, each group in file order.
    std::vector<Transition> transitions;
    int defaultState = 0;

    // -1 when there is none.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    const AnimationClip* ClipOf(int state) const;

    // {"parameters": [{"name": "isWalking", "type": "bool", "default": false},
    //                 {"name": "Die", "type": "trigger"}],
    //  "clips": {"Walk": {clip}, ...},
    //  "states": [{"name": "Walk", "clip": "Walk", "speed": 1}, ...],
    //  "defaultState": "Idle",
    //  "transitions": [{"from": "Any State", "to": "Die", "conditions": [{"parameter": "Die"}]},
    //                  {"from": "Walk", "to": "Idle", "exitTime": 0.5,
    //                   "conditions": [{"parameter": "isWalking", "is": false}]}]}
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& data,
                                                        std::string& error);
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& path,
                                                        std::string& error);
};
