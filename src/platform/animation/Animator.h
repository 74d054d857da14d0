// Plays an AnimatorController on an object: parameters set by game code drive transitions
// between states, and the current state's clip poses the object and its children. It runs on
// scaled time, so pausing the game freezes it.
#pragma once

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <string>
#include <vector>

class Animator : public Behaviour {
    REFLECT_COMPONENT(Animator)
public:
    // Unknown names warn once (per animator and name) and change nothing.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name);
    // Stays set until a transition that needs it fires.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Jumps to a state from its start.
    void Play(const std::string& stateName);
    // "" without a controller.
    std::string currentStateName() const;
    // Runs of the current state's clip so far (1 = once through).
    float normalizedTime() const;

    const AssetRef<AnimatorController>& controller() const { return controller_; }
    void setController(AssetRef<AnimatorController> controller);

    // Multiplies the speed of every state.
    float speed = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Takes up the controller: default state, default parameter values, clip targets.
    void Bind();
    void BindIfChanged();
    void Enter(int state);
    int ChooseTransition();
    bool Holds(const AnimatorController::Transition& transition) const;
    void ApplyPose();
    // The parameter of that name and type, or -1 after a warning.
    int Parameter(const std::string& name, AnimatorController::ParameterType type);
    void WarnOnce(const std::string& message);
    void WarnMissingChild(const AnimationClip& clip, const std::string& path);

    // The scene-data form of currentStateName / Play.
    void setCurrentState(std::string stateName) { Play(stateName); }

    AssetRef<AnimatorController> controller_;
    // The controller in use; held, so that a new one can never come at its address unnoticed.
    AssetRef<AnimatorController> bound_;
    bool resetOnEnable_ = false;
    std::vector<std::uint8_t> values_; // one per parameter: a bool, or whether a trigger is set
    int state_ = -1;
    float stateTime_ = 0.0f;
    // For every clip, the transform each of its curves moves (empty where the path is missing)
    // and that transform's pose when this controller first took it up.
    std::vector<std::vector<Ref<Transform>>> targets_;
    std::vector<std::vector<RestPose>> rest_;
    const AnimatorController* restOf_ = nullptr;
    std::vector<std::string> warned_;
};
