#include "platform/core/Asset.h"

#include "platform/core/PrintableText.h"

#include <map>
#include <string_view>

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
    if (!IsValidName(name)) {
        // Loaders build paths from the name: it must not lead out of the asset folder.
        // Built by appending to a new string: g++ 12 at -O3 reports a false -Wrestrict overlap
        // in `"literal" + std::string` and in assigning a literal to `error`.
        std::string message(1, '\'');
        message.append(Printable(name)).append("' is not a ").append(kind);
        message.append(" name: asset names are relative paths inside their folder under assets/");
        error = std::move(message);
        return nullptr;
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

bool Assets::IsValidName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    // No step may be "..": split at '/' and look at each one.
    std::string_view rest = name;
    for (;;) {
        const std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(slash + 1);
    }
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
