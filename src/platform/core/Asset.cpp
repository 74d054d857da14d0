#include "platform/core/Asset.h"

#include <map>

namespace {
struct AssetTables {
    std::map<std::string, Assets::Loader> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache;
    std::string root = CHECKPOINT_ASSET_DIR;
};

AssetTables& tables() {
    static AssetTables instance;
    return instance;
}
} // namespace

void Assets::RegisterLoader(const std::string& kind, Loader loader) {
    tables().loaders[kind] = std::move(loader);
}

std::shared_ptr<Asset> Assets::Load(const std::string& kind, const std::string& name,
                                    std::string& error) {
    AssetTables& t = tables();
    auto key = std::make_pair(kind, name);
    if (auto cached = t.cache.find(key); cached != t.cache.end()) {
        return cached->second;
    }
    auto loader = t.loaders.find(kind);
    if (loader == t.loaders.end()) {
        error = "no loader for assets of kind '" + kind + "'";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = loader->second(name, error);
    if (asset) {
        asset->setName(name);
        t.cache[key] = asset;
    }
    return asset;
}

std::vector<std::string> Assets::Kinds() {
    std::vector<std::string> kinds;
    for (const auto& [kind, loader] : tables().loaders) {
        kinds.push_back(kind);
    }
    return kinds;
}

const std::string& Assets::Root() {
    return tables().root;
}
void Assets::SetRoot(std::string root) {
    tables().root = std::move(root);
    tables().cache.clear();
}
void Assets::ClearCache() {
    tables().cache.clear();
}
