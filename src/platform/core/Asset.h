// Named assets (prefabs, clips, materials, ...) loaded once by kind and name, shared by reference.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

// A field of type AssetRef<T> refers to an asset by name in scene data; T names its kind with
// `static constexpr const char* kKind`.
template <class T> using AssetRef = std::shared_ptr<T>;

class Assets {
public:
    // Builds the asset of `kind` called `name`, or returns nullptr and sets `error`.
    using Loader =
        std::function<std::shared_ptr<Asset>(const std::string& name, std::string& error)>;
    // Whether a kind's loader may run on a worker thread: it reads files and builds the asset
    // from them, and touches nothing shared (no log, no graphics, no other running state). It
    // may Load only assets of kinds that may load on any thread too.
    enum class Threads { MainOnly, Any };

    static void RegisterLoader(const std::string& kind, Loader loader,
                               Threads threads = Threads::MainOnly);
    // The asset, loaded at the first request and kept for the rest of the run. Safe to call
    // from any thread; a request for an asset that another thread is loading waits for it.
    static std::shared_ptr<Asset> Load(const std::string& kind, const std::string& name,
                                       std::string& error);
    // Starts loading the asset on a worker thread, so that a Load later finds it ready. Does
    // nothing for an asset already loaded or on its way, for a kind whose loader runs on the
    // main thread only, for a name Load would refuse, or where there are no worker threads.
    // A load that fails here leaves no trace: the Load that follows tries again and reports
    // the fault itself, exactly as if there had been no prefetch.
    static void Prefetch(const std::string& kind, const std::string& name);
    // Whether Prefetch can start anything at all (there are worker threads).
    static bool CanPrefetch();
    template <class T> static std::shared_ptr<T> Load(const std::string& name) {
        std::string error;
        return std::dynamic_pointer_cast<T>(Load(T::kKind, name, error));
    }
    static std::vector<std::string> Kinds();

    // An asset name is a relative name inside its kind's folder ("Zombie", "ui/button"): not
    // empty, no NUL, not absolute and no ".." step. Load refuses any other name.
    static bool IsValidName(const std::string& name);

    // The folder that holds assets/ (scenes, prefabs, sounds, ...). Settable for tests.
    static const std::string& Root();
    // Both wait for the loads under way to end, so none of them lands in the cache afterwards.
    static void SetRoot(std::string root);
    // The folder of what the build makes (sounds/, meshes/, prefabs/), searched after the same
    // kind's folder under Root(); empty when there is none. The build's own folder unless an
    // installed game set it beside its assets.
    static const std::string& GeneratedRoot();
    static void SetGeneratedRoot(std::string root);
    static void ClearCache();
};
