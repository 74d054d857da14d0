// Fuzz target: render texture descriptions (assets/rendertextures/NAME.json).
#include "platform/core/JsonFile.h"
#include "platform/render/RenderTexture.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Parses the whole input as JSON and hands only what parses to the render texture reader, whose
// result is dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json json;
    std::string error;
    if (ParseJson(text, "fuzz.json", json, error)) {
        RenderTexture::FromJson(json, error);
    }
    // Malformed input returns 0 too, so libFuzzer may still keep it in the corpus.
    return 0;
}
