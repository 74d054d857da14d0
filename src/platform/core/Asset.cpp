#include "platform/core/Asset.h"

#include "platform/core/PrintableText.h"
#include "platform/core/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>

namespace {
using Key = std::pair<std::string, std::string>;

struct Registration {
    Assets::Loader loader;
    Assets::Threads threads = Assets::Threads::MainOnly;
};

// A load under way, so that no two threads load the same asset at once. A prefetch is queued
// until a worker takes it; a Load that comes first takes it over and drops the queued job.
struct Underway {
    enum class State { Queued, Started, Dropped };
    State state = State::Queued;
};

struct AssetTables {
    std::mutex mutex;
    std::condition_variable settled; // a load under way ended
    std::map<std::string, Registration> loaders;
    std::map<Key, std::shared_ptr<Asset>> cache;
    std::map<Key, std::shared_ptr<Underway>> underway;
    std::string root = CHECKPOINT_ASSET_DIR;
#ifdef CHECKPOINT_GENERATED_ASSET_DIR
    std::string generatedRoot = CHECKPOINT_GENERATED_ASSET_DIR;
#else
    std::string generatedRoot;
#endif
};

AssetTables& tables() {
    static AssetTables instance;
    return instance;
}

// Under the lock: the load of `key` by `entry` is over; `asset` (when it was built) joins the
// cache, and whoever waits for the key looks again.
void Settle(AssetTables& t, const Key& key, const std::shared_ptr<Underway>& entry,
            const std::shared_ptr<Asset>& asset) {
    if (asset) {
        asset->setName(key.second);
        t.cache.emplace(key, asset);
    }
    if (auto found = t.underway.find(key); found != t.underway.end() && found->second == entry) {
        t.underway.erase(found);
    }
    t.settled.notify_all();
}

// Under the lock: waits until no loader runs, then drops the prefetches still queued. No
// loader running means none can queue another.
void DrainUnderway(AssetTables& t, std::unique_lock<std::mutex>& lock) {
    t.settled.wait(lock, [&t] {
        return std::none_of(t.underway.begin(), t.underway.end(), [](const auto& entry) {
            return entry.second->state == Underway::State::Started;
        });
    });
    for (auto& [key, entry] : t.underway) {
        entry->state = Underway::State::Dropped;
    }
    t.underway.clear();
}

// A prefetch taken by a worker: the loader runs unless a Load took the job over first.
void RunPrefetch(const Key& key, const std::shared_ptr<Underway>& entry,
                 const Assets::Loader& loader) {
    AssetTables& t = tables();
    {
        std::lock_guard lock(t.mutex);
        if (entry->state != Underway::State::Queued) {
            return;
        }
        entry->state = Underway::State::Started;
    }
    std::shared_ptr<Asset> asset;
    std::string error;
    try {
        asset = loader(key.second, error);
    } catch (...) {
        // Nothing is kept: the Load that follows meets the same fault and it reaches its caller.
        asset = nullptr;
    }
    std::lock_guard lock(t.mutex);
    Settle(t, key, entry, asset);
}
} // namespace

void Assets::RegisterLoader(const std::string& kind, Loader loader, Threads threads) {
    AssetTables& t = tables();
    std::lock_guard lock(t.mutex);
    t.loaders[kind] = {std::move(loader), threads};
}

std::shared_ptr<Asset> Assets::Load(const std::string& kind, const std::string& name,
                                    std::string& error) {
    AssetTables& t = tables();
    Key key(kind, name);
    std::unique_lock lock(t.mutex);
    for (;;) {
        if (auto cached = t.cache.find(key); cached != t.cache.end()) {
            return cached->second;
        }
        auto underway = t.underway.find(key);
        if (underway == t.underway.end()) {
            break;
        }
        if (underway->second->state == Underway::State::Queued) {
            // Still waiting for a worker: loading it here is sooner than waiting behind the
            // rest of the queue.
            underway->second->state = Underway::State::Dropped;
            t.underway.erase(underway);
            break;
        }
        // Another thread loads it. When that ends it is in the cache, or the load failed and
        // this one tries again, so that the fault is reported here as it would have been.
        t.settled.wait(lock);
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
    auto registration = t.loaders.find(kind);
    if (registration == t.loaders.end()) {
        error = "no loader for assets of kind '" + kind + "'";
        return nullptr;
    }
    const Loader loader = registration->second.loader;
    auto entry = std::make_shared<Underway>();
    entry->state = Underway::State::Started;
    t.underway.emplace(key, entry);
    // However the loader ends (it may throw), the key is free again for the next request.
    struct Release {
        AssetTables& t;
        const Key& key;
        const std::shared_ptr<Underway>& entry;
        std::shared_ptr<Asset> asset;
        ~Release() {
            std::lock_guard relock(t.mutex);
            Settle(t, key, entry, asset);
        }
    } release{t, key, entry, nullptr};
    lock.unlock();
    release.asset = loader(name, error);
    return release.asset;
}

void Assets::Prefetch(const std::string& kind, const std::string& name) {
    if (!CanPrefetch() || !IsValidName(name)) {
        return;
    }
    AssetTables& t = tables();
    Key key(kind, name);
    std::shared_ptr<Underway> entry;
    Loader loader;
    {
        std::lock_guard lock(t.mutex);
        auto registration = t.loaders.find(kind);
        // Most requests of a scene seen before end here, so nothing is made before this.
        if (registration == t.loaders.end() || registration->second.threads != Threads::Any ||
            t.cache.count(key) != 0 || t.underway.count(key) != 0) {
            return;
        }
        loader = registration->second.loader;
        entry = std::make_shared<Underway>();
        t.underway.emplace(key, entry);
    }
    WorkerPool::Shared().Submit([key = std::move(key), entry = std::move(entry),
                                 loader = std::move(loader)] { RunPrefetch(key, entry, loader); });
}

bool Assets::CanPrefetch() {
    return WorkerPool::Shared().threads() > 0;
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
    AssetTables& t = tables();
    std::lock_guard lock(t.mutex);
    std::vector<std::string> kinds;
    for (const auto& [kind, loader] : t.loaders) {
        kinds.push_back(kind);
    }
    return kinds;
}

const std::string& Assets::Root() {
    return tables().root;
}
void Assets::SetRoot(std::string root) {
    AssetTables& t = tables();
    std::unique_lock lock(t.mutex);
    DrainUnderway(t, lock);
    t.root = std::move(root);
    t.cache.clear();
}
const std::string& Assets::GeneratedRoot() {
    return tables().generatedRoot;
}
void Assets::SetGeneratedRoot(std::string root) {
    AssetTables& t = tables();
    std::unique_lock lock(t.mutex);
    DrainUnderway(t, lock);
    t.generatedRoot = std::move(root);
    t.cache.clear();
}
void Assets::ClearCache() {
    AssetTables& t = tables();
    // The assets are let go after the lock: freeing one may free others it holds.
    std::map<Key, std::shared_ptr<Asset>> released;
    std::unique_lock lock(t.mutex);
    DrainUnderway(t, lock);
    released.swap(t.cache);
    lock.unlock();
}
