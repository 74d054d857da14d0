/*
 * Loads render textures from JSON descriptions. A loader registered with Assets during static
 * initialisation resolves the name to a path, reads the file and hands the data to FromJson, which
 * checks everything before it builds the texture. Each failure returns null with the reason in
 * error.
 */
#include "platform/render/RenderTexture.h"

#include "platform/core/AssetPath.h"
#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

bool ReadSize(const json& data, const char* key, int& out, std::string& error) {
    const auto it = data.find(key);
    if (it == data.end()) {
        error = std::string("'") + key + "' is missing";
        return false;
    }
    // The type test comes first so that get runs only on an integer. The range is checked in 64
    // bits before narrowing: 4294967297 is refused here, where a 32-bit int could have wrapped it
    // to 1.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 ||
        it->get<std::int64_t>() > RenderTexture::kMaxSize) {
        error = std::string("'") + key + "' must be a whole number from 1 to " +
                std::to_string(RenderTexture::kMaxSize);
        return false;
    }
    out = static_cast<int>(it->get<std::int64_t>());
    return true;
}

} // namespace

std::shared_ptr<RenderTexture> RenderTexture::FromJson(const json& data, std::string& error) {
    if (!data.is_object()) {
        error = "a render texture is a JSON object";
        return nullptr;
    }
    // Unknown keys are refused so that a misspelt "filter" is reported instead of quietly leaving
    // the default, linear.
    for (const auto& [key, value] : data.items()) {
        if (key != "width" && key != "height" && key != "filter") {
            error = "unknown key '" + key + "' (width, height, filter)";
            return nullptr;
        }
    }
    int width = 0;
    int height = 0;
    if (!ReadSize(data, "width", width, error) || !ReadSize(data, "height", height, error)) {
        return nullptr;
    }
    bool linear = true;
    if (const auto it = data.find("filter"); it != data.end()) {
        if (!it->is_string() || (*it != "linear" && *it != "point")) {
            error = "'filter' must be linear or point";
            return nullptr;
        }
        linear = *it == "linear";
    }
    auto texture = std::make_shared<RenderTexture>(width, height);
    texture->linearFilter = linear;
    return texture;
}

namespace {
// The constant exists for its initialiser, which registers the loader as a side effect.
const bool kRenderTextureLoaderRegistered = [] {
    Assets::RegisterLoader(
        RenderTexture::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            std::string path;
            if (!AssetPath::Resolve(Assets::Root() + "/rendertextures", name + ".json", path,
                                    error)) {
                return nullptr;
            }
            json data;
            if (!ReadJsonFile(path, data, error)) {
                return nullptr;
            }
            auto texture = RenderTexture::FromJson(data, error);
            // FromJson does not know which file the data came from, so the path is put in front of
            // its message here.
            if (!texture) {
                error = path + ": " + error;
            }
            return texture;
        });
    return true;
}();
} // namespace
