/*
 * Runs a controller's state machine and poses objects from the current state's clip. Bind copies
 * the parameter defaults into values_, looks up the transform behind each curve and enters the
 * default state; after that, Update advances the state's time, takes at most one transition and
 * applies the pose. values_ runs parallel to the bound controller's parameters, targets_ and rest_
 * to its clips and their curves, so an index is good only for the controller in bound_. Code that
 * may meet a new controller therefore calls BindIfChanged before it touches them.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimatorWarnings.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <algorithm>

using ParameterType = AnimatorController::ParameterType;

// The controller field is registered directly, without going through setController, so a change
// made this way is picked up by the next BindIfChanged. Setting "state" goes through Play and so
// restarts that state.
REFLECT_BEGIN(Animator, Behaviour) {
    t.Field("controller", &Animator::controller_);
    t.Field("speed", &Animator::speed);
    t.Property("state", &Animator::currentStateName, &Animator::setCurrentState);
    t.Method("SetTrigger", &Animator::SetTrigger);
    t.Method("ResetTrigger", &Animator::ResetTrigger);
    t.Method("Play", &Animator::Play);
}

void Animator::SetBool(const std::string& name, bool value) {
    const int p = Parameter(name, ParameterType::Bool);
    if (p >= 0) {
        values_[static_cast<std::size_t>(p)] = value ? 1 : 0;
    }
}

// False can also mean that there is no such bool. Not const, because the lookup may bind a new
// controller or log a warning.
bool Animator::GetBool(const std::string& name) {
    const int p = Parameter(name, ParameterType::Bool);
    return p >= 0 && values_[static_cast<std::size_t>(p)] != 0;
}

// Setting a trigger again before it is used has no further effect: it is a flag, not a count.
void Animator::SetTrigger(const std::string& name) {
    const int p = Parameter(name, ParameterType::Trigger);
    if (p >= 0) {
        values_[static_cast<std::size_t>(p)] = 1;
    }
}

void Animator::ResetTrigger(const std::string& name) {
    const int p = Parameter(name, ParameterType::Trigger);
    if (p >= 0) {
        values_[static_cast<std::size_t>(p)] = 0;
    }
}

// Skips transitions and their conditions, and leaves parameters as they are unless a new
// controller has to be bound first. Playing the current state restarts it.
void Animator::Play(const std::string& stateName) {
    BindIfChanged();
    if (bound_ == nullptr) {
        WarnOnce("Animator on '" + name() + "' has no controller to play '" + stateName + "'");
        return;
    }
    const int state = bound_->FindState(stateName);
    if (state < 0) {
        WarnOnce("Animator on '" + name() + "': there is no state '" + stateName + "'");
        return;
    }
    Enter(state);
    // Shows the first pose at once instead of at the next Update.
    ApplyPose();
}

std::string Animator::currentStateName() const {
    if (bound_ == nullptr || state_ < 0) {
        return {};
    }
    return bound_->states[static_cast<std::size_t>(state_)].name;
}

// Keeps growing past 1 on a looping clip: 3 seconds of a 1.2 second clip give 2.5. A state without
// a clip counts as run once, so an exit time of up to 1 doesn't hold it back.
float Animator::normalizedTime() const {
    if (bound_ == nullptr || state_ < 0) {
        return 0.0f;
    }
    const AnimationClip* clip = bound_->ClipOf(state_);
    return clip != nullptr ? stateTime_ / clip->length : 1.0f;
}

void Animator::setController(AssetRef<AnimatorController> controller) {
    controller_ = std::move(controller);
    BindIfChanged();
}

// A state chosen with Play before the first enable survives, because the controller is then
// already bound and no reset is pending.
void Animator::OnEnable() {
    // Like a freshly placed animator, one that comes back starts over from its default state.
    if (resetOnEnable_ || controller_ != bound_) {
        Bind();
    }
    resetOnEnable_ = false;
}

void Animator::OnDisable() {
    resetOnEnable_ = true;
}

void Animator::Update() {
    BindIfChanged();
    if (bound_ == nullptr) {
        return;
    }
    // The two speeds multiply: an animator at 2 in a state at 0.5 runs at normal pace. state_ is a
    // valid index here because binding a controller enters its default state.
    const float scale = speed * bound_->states[static_cast<std::size_t>(state_)].speed;
    stateTime_ += Time::deltaTime() * scale;
    // Time moves first so that exit times see this frame's progress. A state entered here starts
    // at 0 and is posed in the same frame; time past the exit point is not carried over.
    const int next = ChooseTransition();
    if (next >= 0) {
        Enter(next);
    }
    ApplyPose();
}

void Animator::Bind() {
    bound_ = controller_;
    values_.clear();
    targets_.clear();
    state_ = -1;
    stateTime_ = 0.0f;
    if (bound_ == nullptr) {
        return;
    }
    for (const auto& parameter : bound_->parameters) {
        // A trigger starts unset even if its defaultValue is true.
        values_.push_back(parameter.type == ParameterType::Bool && parameter.defaultValue ? 1 : 0);
    }
    // A re-enabled animator finds its objects posed by the clip it left off in; the rest pose
    // it measured the first time still stands.
    const bool measureRest = restOf_ != bound_.get();
    if (measureRest) {
        rest_.clear();
        restOf_ = bound_.get();
    }
    for (std::size_t c = 0; c < bound_->clips.size(); ++c) {
        const AnimationClip& clip = bound_->clips[c];
        // Targets are looked up again on each bind, even when the rest poses are kept. This
        // reference and the rest pointer below stay good for the round, as the outer vectors grow
        // only at the start of the next.
        std::vector<Ref<Transform>>& targets = targets_.emplace_back();
        std::vector<RestPose>* rest = measureRest ? &rest_.emplace_back() : nullptr;
        for (const AnimationCurve& curve : clip.curves) {
            Transform* target = curve.path.empty() ? transform() : transform()->Find(curve.path);
            if (target == nullptr) {
                WarnMissingChild(clip, curve.path);
            }
            // A missing child still gets an entry, here and in rest_, so that index i means the
            // same curve in all three lists.
            targets.emplace_back(target);
            if (rest != nullptr) {
                rest->push_back(target != nullptr ? RestPose::Of(*target) : RestPose{});
            }
        }
    }
    // Sets the state without posing anything; the pose follows with the next Update or Play.
    Enter(bound_->defaultState);
}

void Animator::BindIfChanged() {
    if (controller_ != bound_) {
        Bind();
    }
}

void Animator::Enter(int state) {
    state_ = state;
    stateTime_ = 0.0f;
}

// List order is priority: the first transition that holds wins. One from any state skips the
// current state unless it may target itself; otherwise a bool that stays true would restart the
// state each frame.
int Animator::ChooseTransition() {
    for (const auto& transition : bound_->transitions) {
        const bool fromHere = transition.from == state_;
        const bool fromAny = transition.from == AnimatorController::kAnyState &&
                             (transition.to != state_ || transition.canTransitionToSelf);
        if ((!fromHere && !fromAny) || !Holds(transition)) {
            continue;
        }
        // Firing uses up the triggers the transition asked for.
        for (const auto& condition : transition.conditions) {
            if (bound_->parameters[static_cast<std::size_t>(condition.parameter)].type ==
                ParameterType::Trigger) {
                // Triggers that this transition didn't ask for stay set for a later one, and bools
                // keep their value.
                values_[static_cast<std::size_t>(condition.parameter)] = 0;
            }
        }
        return transition.to;
    }
    return -1;
}

bool Animator::Holds(const AnimatorController::Transition& transition) const {
    // Exit time counts in runs of the current clip, also for a transition from any state: 0.9 on a
    // 2 second clip holds from 1.8 seconds on.
    if (transition.exitTime && normalizedTime() < *transition.exitTime) {
        return false;
    }
    // With no conditions this is true, so such a transition waits for its exit time alone, or
    // fires at the first check if it has none.
    return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                       [&](const AnimatorController::Condition& c) {
                           return (values_[static_cast<std::size_t>(c.parameter)] != 0) == c.value;
                       });
}

void Animator::ApplyPose() {
    const int clipIndex = bound_->states[static_cast<std::size_t>(state_)].clip;
    // A state without a clip leaves the objects as the last pose put them.
    if (clipIndex < 0) {
        return;
    }
    const AnimationClip& clip = bound_->clips[static_cast<std::size_t>(clipIndex)];
    const float time = clip.SampleTime(stateTime_);
    const std::vector<Ref<Transform>>& targets = targets_[static_cast<std::size_t>(clipIndex)];
    const std::vector<RestPose>& rest = rest_[static_cast<std::size_t>(clipIndex)];
    // Curves apply in list order, so if two set the same property of one object, the later one
    // wins.
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        if (Transform* target = targets[i].get()) {
            clip.curves[i].ApplyTo(*target, time, rest[i]);
        }
    }
}

int Animator::Parameter(const std::string& parameterName, ParameterType type) {
    BindIfChanged();
    const int p = bound_ != nullptr ? bound_->FindParameter(parameterName) : -1;
    // The type must match as well: SetBool on a trigger's name warns and changes nothing.
    if (p >= 0 && bound_->parameters[static_cast<std::size_t>(p)].type == type) {
        return p;
    }
    WarnOnce("Animator on '" + name() + "': there is no " +
             (type == ParameterType::Bool ? "bool" : "trigger") + " parameter '" + parameterName +
             "'");
    return -1;
}

void Animator::WarnMissingChild(const AnimationClip& clip, const std::string& path) {
    // Once per controller, clip and path for the whole run: many characters share a controller
    // and one model without, say, arms should not fill the log.
    if (AnimatorWarnings::Current().FirstMissingChild(bound_.get(), clip.name, path)) {
        Debug::LogWarning("Animator on '" + name() + "': clip '" + clip.name + "' moves a child '" +
                          path + "' that is not there");
    }
}

// The whole text is the key, so a call repeated each frame with the same wrong name logs once. The
// list outlives a change of controller.
void Animator::WarnOnce(const std::string& message) {
    if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) {
        return;
    }
    warned_.push_back(message);
    Debug::LogWarning(message);
}
