// Fuzz target: animation data (assets/animation/NAME.json). The first byte picks the reader:
// C an animator controller (its parameters, states, transitions and clips), K one clip alone.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/JsonFile.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    nlohmann::json json;
    std::string error;
    if (!ParseJson(text, "fuzz.json", json, error)) {
        return 0;
    }
    if (data[0] == 'C') {
        AnimatorController::FromJson(json, error);
    } else if (data[0] == 'K') {
        AnimationClip clip;
        if (AnimationClip::FromJson(json, "Fuzz", clip, error)) {
            for (const float elapsed : {0.0f, 0.5f, 1e9f, -1.0f}) {
                const float time = clip.SampleTime(elapsed);
                for (const AnimationCurve& curve : clip.curves) {
                    curve.Evaluate(time);
                }
            }
        }
    }
    return 0;
}
