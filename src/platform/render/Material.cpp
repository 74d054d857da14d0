/*
 * Turns a material's JSON file into a Material. A loader registered with Assets at static
 * initialisation checks the name, resolves the path under the materials folder, reads the file and
 * hands the JSON to FromJson, which applies it key by key and loads a named texture through Assets
 * in turn. Each step reports failure through the shared error string and a null result, so a
 * half-filled material never reaches the caller.
 */
#include "platform/render/Material.h"

#include "platform/core/AssetPath.h"
#include "platform/core/JsonFile.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

using json = nlohmann::json;

namespace {

// The error text for 'shader' in FromJson repeats these names by hand, so a new entry here needs
// adding there too.
constexpr std::pair<const char*, ShaderKind> kShaderNames[] = {
    {"standard", ShaderKind::Standard},
    {"unlit", ShaderKind::Unlit},
    {"cloth", ShaderKind::Cloth},
    {"particles", ShaderKind::Particles},
};

// Numbers, or a list of 1 to 4 numbers, into a vector padded with `fill`.
bool ReadVector(const json& value, glm::vec4& out, float fill) {
    if (value.is_number()) {
        // A lone number ignores `fill`: 0.5 always becomes (0.5, 0, 0, 0).
        out = {value.get<float>(), 0.0f, 0.0f, 0.0f};
        return true;
    }
    if (!value.is_array() || value.empty() || value.size() > 4) {
        return false;
    }
    // Filling first pads short lists: [1, 2] with fill 0 gives (1, 2, 0, 0). A non-number later in
    // the list returns false with `out` already partly written, so callers must not use it then.
    out = glm::vec4(fill);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        out[static_cast<glm::length_t>(i)] = value[i].get<float>();
    }
    return true;
}

// Asset names stay inside their folder: letters, digits, spaces, '_' and '-' only.
bool IsPlainAssetName(const std::string& name) {
    // With no dot or slash allowed, a name cannot form "..", a subfolder or its own extension. The
    // cast matters because isalnum is undefined for negative char values.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
}

// The main texture: an image ("texture") or a camera's picture ("renderTexture").
bool ReadTexture(const std::string& key, const json& value, Material& material,
                 std::string& error) {
    const bool rendered = key == "renderTexture";
    if (!value.is_string()) {
        error = "'" + key + "' must name a " + (rendered ? "render texture" : "texture") + " asset";
        return false;
    }
    // The material starts without a texture, so one found here came from the other key, whichever
    // of the two was read first.
    if (material.texture()) {
        error = "'texture' and 'renderTexture' both set the main texture: give one";
        return false;
    }
    std::string loadError;
    auto texture = std::dynamic_pointer_cast<Texture>(Assets::Load(
        rendered ? RenderTexture::kKind : Texture::kKind, value.get<std::string>(), loadError));
    // Null means either that loading failed or that the asset is not a Texture; the cast leaves no
    // message, so loadError is appended only when it has text.
    if (!texture) {
        error = std::string(rendered ? "render texture '" : "texture '") +
                value.get<std::string>() + "' does not resolve" +
                (loadError.empty() ? "" : ": " + loadError);
        return false;
    }
    material.setTexture(std::move(texture));
    return true;
}

} // namespace

bool Material::ShaderFromName(std::string_view name, ShaderKind& out) {
    for (const auto& [shaderName, kind] : kShaderNames) {
        if (name == shaderName) {
            out = kind;
            return true;
        }
    }
    return false;
}

bool Material::isBlended() const {
    // Cloth and particles blend whatever their colour; the other kinds blend only when the
    // colour's alpha is below 1, so alpha 0.5 on a standard material does. The texture's own alpha
    // is not looked at.
    return shader_ == ShaderKind::Cloth || shader_ == ShaderKind::Particles || color_.a < 1.0f;
}

std::shared_ptr<Material> Material::FromJson(const json& data, std::string& error) {
    if (!data.is_object()) {
        error = "a material is a JSON object";
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    for (const auto& [key, value] : data.items()) {
        if (key == "shader") {
            ShaderKind kind{};
            if (!value.is_string() || !ShaderFromName(value.get<std::string>(), kind)) {
                error = "'shader' must be one of standard, unlit, cloth, particles";
                return nullptr;
            }
            material->setShader(kind);
        } else if (key == "color") {
            glm::vec4 color;
            // The size test comes first because ReadVector alone would also take a lone number or
            // a shorter list. The fill of 1 makes [1, 0, 0] opaque: (1, 0, 0, 1).
            if (!value.is_array() || value.size() < 3 || !ReadVector(value, color, 1.0f)) {
                error = "'color' must be [r, g, b] or [r, g, b, a]";
                return nullptr;
            }
            material->setColor(color);
        } else if (key == "texture" || key == "renderTexture") {
            if (!ReadTexture(key, value, *material, error)) {
                return nullptr;
            }
        } else if (key.starts_with("_")) {
            glm::vec4 v;
            if (!ReadVector(value, v, 0.0f)) {
                error = "shader value '" + key + "' must be a number or a list of 1 to 4 numbers";
                return nullptr;
            }
            material->SetVector(key, v);
        } else {
            // A misspelt key fails the whole material instead of being skipped.
            error = "unknown key '" + key + "' (shader values start with '_')";
            return nullptr;
        }
    }
    return material;
}

namespace {
// The flag exists for its initialiser, which registers the loader without anyone having to call
// it.
const bool kMaterialLoaderRegistered = [] {
    Assets::RegisterLoader(
        Material::kKind, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            if (!IsPlainAssetName(name)) {
                error = "'" + name + "' is not a material name";
                return nullptr;
            }
            std::string path;
            if (!AssetPath::Resolve(Assets::Root() + "/materials", name + ".json", path, error)) {
                return nullptr;
            }
            json data;
            if (!ReadJsonFile(path, data, error)) {
                return nullptr;
            }
            auto material = Material::FromJson(data, error);
            if (!material) {
                // FromJson knows only the data, so the path is put in front here to show which
                // file was wrong.
                error = path + ": " + error;
            }
            return material;
        });
    return true;
}();
} // namespace
