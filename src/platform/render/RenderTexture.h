// A picture a camera draws on the GPU every rendered frame (the camera's targetTexture), shown by
// materials and draw lists like any texture. Loaded from assets/rendertextures/NAME.json.
#pragma once

#include "platform/render/Texture.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class RenderTexture : public Texture {
public:
    static constexpr const char* kKind = "rendertexture";
    // Targets are meant to be small (a monitor's picture); this keeps a typo from asking the GPU
    // for gigabytes.
    static constexpr int kMaxSize = 2048;

    RenderTexture(int width, int height) { SetSize(width, height); }

    // Until its camera draws it in a frame, a render texture shows black.
    bool isRenderTexture() const override { return true; }

    // {"width": 1..2048, "height": 1..2048, "filter": "linear"|"point" (linear when left out)}.
    static std::shared_ptr<RenderTexture> FromJson(const nlohmann::json& data, std::string& error);
};
