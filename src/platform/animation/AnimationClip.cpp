/*
 * Reads animation clips from JSON and plays their curves back onto transforms. FromJson hands each
 * curve to ReadCurve and each key to ReadKey, and the first bad value ends the load with a message
 * that gains the clip's name on the way out. For playback, SampleTime turns running time into a
 * time within the clip, and ApplyTo evaluates a curve there and writes one property of its target.
 * Evaluate does no checks of its own: it counts on the loader's rules that a curve has at least
 * one key and that times never go backwards.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

struct PropertyName {
    AnimatedProperty property;
    const char* name;
    std::size_t components;
};
// The count is how many numbers a key of that property must hold. ReadCurve's message for an
// unknown property spells these names out again, so a new entry has to be added there too.
constexpr std::array kProperties = {
    PropertyName{AnimatedProperty::LocalPosition, "localPosition", 3},
    PropertyName{AnimatedProperty::LocalEulerAngles, "localEulerAngles", 3},
    PropertyName{AnimatedProperty::LocalRotation, "localRotation", 4},
    PropertyName{AnimatedProperty::LocalScale, "localScale", 3},
    PropertyName{AnimatedProperty::Active, "active", 1},
};

// glm's constructor takes w first, while the curves store x, y, z, w.
glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

// A number that a float holds: a double beyond a float's range has no float to become.
bool ReadFloat(const nlohmann::json& number, float& out) {
    if (!number.is_number()) {
        return false;
    }
    const double value = number.get<double>();
    // Negated so that NaN, which fails any comparison, is refused too. 1e39 is refused as well,
    // since a float ends near 3.4e38.
    if (!(std::abs(value) <= std::numeric_limits<float>::max())) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// The value at `key` in `data`, or `fallback` when there is none; false when it is not of the
// fallback's type.
template <class T>
bool ReadOptional(const nlohmann::json& data, const char* key, T fallback, T& out) {
    // The check must come before the lookup, because operator[] on const JSON must not be given a
    // missing key. A key that is present but null counts as the wrong type, not as missing.
    if (!data.contains(key)) {
        out = std::move(fallback);
        return true;
    }
    const nlohmann::json& value = data[key];
    // The branches cover bool and string; another T would need a type test of its own here.
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) {
            return false;
        }
    } else if (!value.is_string()) {
        return false;
    }
    out = value.get<T>();
    return true;
}

// The number count must match exactly. Components a property doesn't use stay zero, so an active
// key [1] becomes (1, 0, 0, 0). On failure, time and value may already be partly written.
bool ReadKey(const nlohmann::json& key, std::size_t components, float& time, glm::vec4& value) {
    if (!key.is_object() || !key.contains("time") || !ReadFloat(key["time"], time) ||
        !key.contains("value") || !key["value"].is_array() || key["value"].size() != components) {
        return false;
    }
    value = glm::vec4(0.0f);
    for (std::size_t i = 0; i < components; ++i) {
        if (!ReadFloat(key["value"][i], value[static_cast<glm::length_t>(i)])) {
            return false;
        }
    }
    return true;
}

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
    if (!ReadOptional(data, "path", std::string(), curve.path) ||
        !ReadOptional(data, "relative", false, curve.relative)) {
        error = "the curve of " + property + " needs a text \"path\" and a true or false " +
                "\"relative\"";
        return false;
    }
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
        // Equal times pass, which lets two keys at one moment make a jump. With keys at 0, 1, 1
        // and 2, Evaluate(1) gives the second of the pair.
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

// Needs at least one key, as front() and back() on an empty vector are undefined.
glm::vec4 AnimationCurve::Evaluate(float time) const {
    if (time <= times.front()) {
        return values.front();
    }
    if (time >= times.back()) {
        return values.back();
    }
    // Finds the first key later than time. The two returns above ensure that it exists and has a
    // key before it, so i - 1 and i are both valid. With keys at 0, 1 and 3, time 1.5 gives i = 2,
    // a span of 2 and t = 0.25.
    const auto upper = std::upper_bound(times.begin(), times.end(), time);
    const auto i = static_cast<std::size_t>(upper - times.begin());
    if (property == AnimatedProperty::Active) {
        return values[i - 1];
    }
    const float span = times[i] - times[i - 1];
    const float t = span > 0.0f ? (time - times[i - 1]) / span : 1.0f;
    if (property == AnimatedProperty::LocalRotation) {
        // Blending the four components one by one would not keep a unit quaternion, hence the
        // slerp.
        const glm::quat q = Rotation::Slerp(ToQuat(values[i - 1]), ToQuat(values[i]), t);
        return {q.x, q.y, q.z, q.w};
    }
    return values[i - 1] + (values[i] - values[i - 1]) * t;
}

RestPose RestPose::Of(const Transform& transform) {
    return {transform.localPosition(), transform.localRotation(), transform.localScale()};
}

// Works from the rest pose and not from where the target is now, so repeated calls don't add up.
void AnimationCurve::ApplyTo(Transform& target, float time, const RestPose& rest) const {
    const glm::vec4 v = Evaluate(time);
    // The default RestPose is zero position, no rotation and scale one, so the same formulas below
    // yield absolute values. For a rest position of (2, 0, 0) and a value of (0, 1, 0), a relative
    // curve gives (2, 1, 0), an absolute one (0, 1, 0).
    const RestPose base = relative ? rest : RestPose{};
    switch (property) {
    case AnimatedProperty::LocalPosition:
        target.setLocalPosition(base.position + glm::vec3(v));
        break;
    // The angles were blended as plain numbers, so keys at 0 and 360 degrees make a full turn,
    // which LocalRotation's short way cannot do.
    case AnimatedProperty::LocalEulerAngles:
        target.setLocalRotation(base.rotation * Rotation::FromEuler(glm::vec3(v)));
        break;
    case AnimatedProperty::LocalRotation:
        target.setLocalRotation(base.rotation * ToQuat(v));
        break;
    case AnimatedProperty::LocalScale:
        target.setLocalScale(base.scale * glm::vec3(v));
        break;
    // The rest pose plays no part here, so relative has no effect on an on/off curve.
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

// For a length of 1.2 and 3.0 seconds elapsed, a looping clip stands at 0.6 and any other at 1.2.
// The length check keeps fmod from dividing by zero, which would give NaN.
float AnimationClip::SampleTime(float elapsed) const {
    if (length <= 0.0f) {
        return 0.0f;
    }
    return loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

// The result is cleared first and filled as reading goes on, so after a false return it may hold
// part of a clip and must not be used.
bool AnimationClip::FromJson(const nlohmann::json& data, const std::string& clipName,
                             AnimationClip& out, std::string& error) {
    out = AnimationClip();
    out.name = clipName;
    if (!data.is_object() || !data.contains("length") || !ReadFloat(data["length"], out.length) ||
        out.length <= 0.0f) {
        error = "clip '" + clipName + "' needs a positive \"length\" in seconds";
        return false;
    }
    if (!ReadOptional(data, "loop", false, out.loop)) {
        error = "clip '" + clipName + "': \"loop\" is true or false";
        return false;
    }
    // The list must be there but may be empty; such a clip runs for its length and moves nothing.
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
