/*
 * Loads animation clips from JSON and plays their curves onto transforms. FromJson checks the data
 * through ReadCurve and ReadKey, so a loaded curve has at least one key and its times never run
 * backwards. For playback, SampleTime maps elapsed seconds into the clip, and ApplyTo evaluates a
 * curve at that time and writes the result to one property, on top of a rest pose if the curve is
 * relative.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// `name` is the spelling used in clip files, and `components` is how many numbers each key's value
// must have.
struct PropertyName {
    AnimatedProperty property;
    const char* name;
    std::size_t components;
};
constexpr std::array kProperties = {
    PropertyName{AnimatedProperty::LocalPosition, "localPosition", 3},
    PropertyName{AnimatedProperty::LocalEulerAngles, "localEulerAngles", 3},
    PropertyName{AnimatedProperty::LocalRotation, "localRotation", 4},
    PropertyName{AnimatedProperty::LocalScale, "localScale", 3},
    PropertyName{AnimatedProperty::Active, "active", 1},
};

// Keys store quaternions as x, y, z, w, while glm's constructor takes w first.
glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

bool ReadKey(const nlohmann::json& key, std::size_t components, float& time, glm::vec4& value) {
    if (!key.is_object() || !key.contains("time") || !key["time"].is_number() ||
        !key.contains("value") || !key["value"].is_array() || key["value"].size() != components) {
        return false;
    }
    time = key["time"].get<float>();
    // Values with fewer than four numbers leave the rest at zero.
    value = glm::vec4(0.0f);
    for (std::size_t i = 0; i < components; ++i) {
        if (!key["value"][i].is_number()) {
            return false;
        }
        value[static_cast<glm::length_t>(i)] = key["value"][i].get<float>();
    }
    return true;
}

// On failure `error` says what is wrong without naming the clip, which FromJson puts in front. The
// curve may then be partly filled.
bool ReadCurve(const nlohmann::json& data, AnimationCurve& curve, std::string& error) {
    if (!data.is_object() || !data.contains("property") || !data["property"].is_string()) {
        error = "a curve needs a \"property\"";
        return false;
    }
    const std::string property = data["property"].get<std::string>();
    auto known = std::find_if(kProperties.begin(), kProperties.end(),
                              [&](const PropertyName& p) { return property == p.name; });
    if (known == kProperties.end()) {
        error = "unknown property '" + property +
                "' (localPosition, localEulerAngles, localRotation, localScale or active)";
        return false;
    }
    curve.property = known->property;
    curve.path = data.value("path", std::string());
    curve.relative = data.value("relative", false);
    if (!data.contains("keys") || !data["keys"].is_array() || data["keys"].empty()) {
        error = "the curve of " + property + " needs at least one key";
        return false;
    }
    for (const auto& key : data["keys"]) {
        float time = 0.0f;
        glm::vec4 value;
        if (!ReadKey(key, known->components, time, value)) {
            error = "a key of " + property + " must be {\"time\": seconds, \"value\": [" +
                    std::to_string(known->components) + " numbers]}";
            return false;
        }
        // Evaluate's binary search needs sorted times. Equal times are allowed and make the value
        // jump at that moment.
        if (!curve.times.empty() && time < curve.times.back()) {
            error = "the keys of " + property + " must be in time order";
            return false;
        }
        curve.times.push_back(time);
        curve.values.push_back(value);
    }
    return true;
}

} // namespace

// Needs at least one key. Before the first key and after the last the end values hold, so a curve
// with a single key is constant.
glm::vec4 AnimationCurve::Evaluate(float time) const {
    if (time <= times.front()) {
        return values.front();
    }
    if (time >= times.back()) {
        return values.back();
    }
    // Finds the first key later than `time`. The checks above rule out both ends, so i - 1 and i
    // are both valid and times[i - 1] <= time < times[i]. With keys at 0, 1, 1 and 2, time 1 gives
    // i = 3, so the second of the equal keys applies.
    const auto upper = std::upper_bound(times.begin(), times.end(), time);
    const auto i = static_cast<std::size_t>(upper - times.begin());
    // On and off have nothing in between, so the earlier key holds until the next one is reached.
    if (property == AnimatedProperty::Active) {
        return values[i - 1];
    }
    const float span = times[i] - times[i - 1];
    const float t = span > 0.0f ? (time - times[i - 1]) / span : 1.0f;
    if (property == AnimatedProperty::LocalRotation) {
        const glm::quat q = Rotation::Slerp(ToQuat(values[i - 1]), ToQuat(values[i]), t);
        return {q.x, q.y, q.z, q.w};
    }
    // Blends each component in a straight line: keys of 0 at 0 s and 10 at 2 s give 2.5 at 0.5 s.
    // Euler angles take this path too, so 0 to 350 degrees turns the long way round, through 175.
    return values[i - 1] + (values[i] - values[i - 1]) * t;
}

RestPose RestPose::Of(const Transform& transform) {
    return {transform.localPosition(), transform.localRotation(), transform.localScale()};
}

// Writes only the curve's own property, so curves for different properties can drive one transform
// together.
void AnimationCurve::ApplyTo(Transform& target, float time, const RestPose& rest) const {
    const glm::vec4 v = Evaluate(time);
    // An absolute curve ignores `rest` and goes through the same formulas with a default RestPose.
    const RestPose base = relative ? rest : RestPose{};
    switch (property) {
    case AnimatedProperty::LocalPosition:
        target.setLocalPosition(base.position + glm::vec3(v));
        break;
    case AnimatedProperty::LocalEulerAngles:
        // The rest rotation stands on the left, so the animated turn happens in the rest pose's
        // own axes.
        target.setLocalRotation(base.rotation * Rotation::FromEuler(glm::vec3(v)));
        break;
    case AnimatedProperty::LocalRotation:
        target.setLocalRotation(base.rotation * ToQuat(v));
        break;
    case AnimatedProperty::LocalScale:
        // Scale is relative by factor, not by sum: a rest scale of 2 and a key of 1.5 give 3.
        target.setLocalScale(base.scale * glm::vec3(v));
        break;
    case AnimatedProperty::Active: {
        // Every frame of a held pose lands here; only a change may wake or put to sleep.
        const bool on = v.x >= 0.5f;
        if (target.gameObject()->activeSelf() != on) {
            target.gameObject()->SetActive(on);
        }
        break;
    }
    }
}

// The zero length check also keeps fmod from dividing by zero, which would give NaN.
float AnimationClip::SampleTime(float elapsed) const {
    if (length <= 0.0f) {
        return 0.0f;
    }
    // With a length of 2, an elapsed 5 gives 1 when looping and 2 otherwise. A looping clip is
    // back at 0 at exactly 2, so its last instant is never sampled.
    return loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

bool AnimationClip::FromJson(const nlohmann::json& data, const std::string& clipName,
                             AnimationClip& out, std::string& error) {
    // Starts from an empty clip, so nothing of the old contents survives. After a failure `out`
    // may hold the name, the length and the curves read so far.
    out = AnimationClip();
    out.name = clipName;
    if (!data.is_object() || !data.contains("length") || !data["length"].is_number() ||
        data["length"].get<float>() <= 0.0f) {
        error = "clip '" + clipName + "' needs a positive \"length\" in seconds";
        return false;
    }
    out.length = data["length"].get<float>();
    out.loop = data.value("loop", false);
    // The list itself is required but may be empty.
    if (!data.contains("curves") || !data["curves"].is_array()) {
        error = "clip '" + clipName + "' needs a list of \"curves\"";
        return false;
    }
    for (const auto& curveData : data["curves"]) {
        AnimationCurve curve;
        if (!ReadCurve(curveData, curve, error)) {
            error = "clip '" + clipName + "': " + error;
            return false;
        }
        out.curves.push_back(std::move(curve));
    }
    return true;
}
