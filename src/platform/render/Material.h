// How a surface looks: a shader, a colour, an optional texture and named shader values, shared
// by every renderer that uses it. Loaded from assets/materials/NAME.json.
#pragma once

#include "platform/core/Asset.h"
#include "platform/render/MaterialPropertyBlock.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

class Texture;

enum class ShaderKind {
    Standard,  // lit by the scene's light: ambient, Lambert diffuse and a soft highlight
    Unlit,     // colour times texture
    Cloth,     // standard, with a see-through hole around _HitWorldPos of _HitWorldRadius
    Particles, // camera-facing quads of the particle systems
};

class Material : public Asset {
public:
    static constexpr const char* kKind = "material";

    Material() = default;
    explicit Material(ShaderKind shader, glm::vec4 color = glm::vec4(1.0f))
        : shader_(shader), color_(color) {}

    ShaderKind shader() const { return shader_; }
    void setShader(ShaderKind shader) { shader_ = shader; }
    // In sRGB like every colour of scene data; alpha below 1 draws the surface blended.
    glm::vec4 color() const { return color_; }
    void setColor(glm::vec4 color) { color_ = color; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }

    // Shader values by name ("_Glossiness", "_HoleSoftness", ...); a float is (value, 0, 0, 0).
    void SetFloat(std::string_view name, float value) { properties_.SetFloat(name, value); }
    void SetVector(std::string_view name, glm::vec4 value) { properties_.SetVector(name, value); }
    float GetFloat(std::string_view name) const { return properties_.GetFloat(name); }
    glm::vec4 GetVector(std::string_view name) const { return properties_.GetVector(name); }
    bool HasProperty(std::string_view name) const { return properties_.HasProperty(name); }
    const MaterialPropertyBlock& properties() const { return properties_; }

    // Drawn after the opaque scene with blending: cloth (its hole fades at the rim),
    // particles, and any material whose colour is not fully opaque.
    bool isBlended() const;

    // {"shader": "standard"|"unlit"|"cloth"|"particles", "color": [r, g, b, a],
    //  "texture": "name" or "renderTexture": "name" (what a camera draws, e.g. a monitor's
    //  picture), and shader values: "_Name": number or [up to 4 numbers]}.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& data, std::string& error);
    static bool ShaderFromName(std::string_view name, ShaderKind& out);

private:
    ShaderKind shader_ = ShaderKind::Standard;
    glm::vec4 color_{1.0f};
    std::shared_ptr<Texture> texture_;
    MaterialPropertyBlock properties_;
};
