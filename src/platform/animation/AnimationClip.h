// Keyframed motion of an object and its children: position, rotation and scale curves with
// linear interpolation between keys, and on/off curves that switch objects in steps.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

class Transform;

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalRotation, LocalScale, Active };

// Where an animated object stood before any clip moved it.
struct RestPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    static RestPose Of(const Transform& transform);
};

struct AnimationCurve {
    // The animated object relative to the animator's: "" for itself, "Body/LeftArm" for a child.
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<float> times;      // ascending seconds
    std::vector<glm::vec4> values; // xyz, a rotation's x, y, z, w, or on (1) and off (0) in x
    // Values are offsets from the rest pose (added positions, rotations after the rest
    // rotation, scale factors), so one clip fits objects placed anywhere.
    bool relative = false;

    // Clamped to the first and last keys; rotations take the short way between keys. An on/off
    // curve holds each key's value until the next key.
    glm::vec4 Evaluate(float time) const;
    void ApplyTo(Transform& target, float time, const RestPose& rest) const;
};

class AnimationClip {
public:
    std::string name;
    float length = 1.0f; // seconds
    bool loop = false;   // else it holds its last pose
    std::vector<AnimationCurve> curves;

    // Where in the curves a state that has run for `elapsed` seconds stands.
    float SampleTime(float elapsed) const;

    // {"length": 1.2, "loop": true, "curves": [{"path": "Body", "property": "localPosition",
    //   "relative": true, "keys": [{"time": 0, "value": [0, 1, 0]}, ...]}]}; properties are
    // localPosition, localEulerAngles (degrees), localRotation (x, y, z, w), localScale and
    // active ([1] switches the object on, [0] off).
    static bool FromJson(const nlohmann::json& data, const std::string& name, AnimationClip& out,
                         std::string& error);
};
