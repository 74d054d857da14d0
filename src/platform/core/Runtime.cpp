#include "platform/core/Runtime.h"

#include "platform/core/Asset.h"
#include "platform/core/AssetPath.h"
#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/PrintableText.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <nlohmann/json.hpp>
#include <utility>

std::uint64_t ChangeCounters::NextMovedRound() {
    // Round 0 is the one a transform that was never listed holds.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void ChangeCounters::TakeMoved(std::vector<const Transform*>& into) {
    into.clear();
    into.swap(moved);
    movedRound = NextMovedRound();
}

namespace {
Runtime* currentRuntime = nullptr;
// Fixed steps are sums of frame times too: a step that is due must not slip by rounding.
constexpr double kStepEpsilon = 1e-9;
} // namespace

// ---- scene requests ----

SceneRequest SceneRequest::Parse(const std::string& text) {
    int index = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, index);
    if (!text.empty() && ec == std::errc() && ptr == end) {
        return ByIndex(index);
    }
    if (text.size() > 5 && text.ends_with(".json")) {
        return ByFile(text);
    }
    return ByName(text);
}

std::string SceneRequest::Describe() const {
    switch (kind) {
    case Kind::Index:
        return "build index " + std::to_string(index);
    case Kind::File:
        return "file '" + text + "'";
    case Kind::Name:
        break;
    }
    return "'" + text + "'";
}

// ---- clocks ----

void Clock::BeginFrame(std::uint64_t frame, double realDeltaTime) {
    frameCount = frame;
    unscaledDeltaTime = realDeltaTime;
    deltaTime = std::min(realDeltaTime, maximumDeltaTime) * timeScale;
    // The first frame stands at time 0; every later one adds its own frame time.
    if (frame > 0) {
        time += deltaTime;
        realtimeSinceStartup += realDeltaTime;
        fixedAccumulator += deltaTime;
    }
}

float Time::deltaTime() {
    const Clock& c = Runtime::Current().clock();
    return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(Runtime::Current().clock().unscaledDeltaTime);
}
float Time::time() {
    return static_cast<float>(Runtime::Current().clock().time);
}
double Time::timeAsDouble() {
    return Runtime::Current().clock().time;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Runtime::Current().clock().realtimeSinceStartup);
}
float Time::timeScale() {
    return static_cast<float>(Runtime::Current().clock().timeScale);
}
void Time::setTimeScale(float scale) {
    Runtime::Current().clock().timeScale = std::max(0.0f, scale);
}
float Time::fixedDeltaTime() {
    return static_cast<float>(Runtime::Current().clock().fixedDeltaTime);
}
void Time::setFixedDeltaTime(float step) {
    if (step > 0.0f) {
        Runtime::Current().clock().fixedDeltaTime = step;
    }
}
std::uint64_t Time::frameCount() {
    return Runtime::Current().clock().frameCount;
}

// ---- the runtime ----

// A runtime is current while it runs a frame or changes its scene, even when a newer runtime
// lives: its game code must reach its own clocks, services and state.
class Runtime::CurrentScope {
public:
    explicit CurrentScope(Runtime& runtime) : saved_(std::exchange(currentRuntime, &runtime)) {}
    ~CurrentScope() { currentRuntime = saved_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Runtime* saved_;
};

Runtime::Runtime() : previous_(currentRuntime) {
    currentRuntime = this;
}

Runtime::~Runtime() {
    {
        CurrentScope scope(*this);
        TeardownActiveScene();
    }
    // Runtimes usually end newest first; one that ends earlier leaves the chain of older ones
    // intact, so the newer ones fall back to a runtime that still lives.
    if (currentRuntime == this) {
        currentRuntime = previous_;
        return;
    }
    for (Runtime* newer = currentRuntime; newer != nullptr; newer = newer->previous_) {
        if (newer->previous_ == this) {
            newer->previous_ = previous_;
            break;
        }
    }
}

Runtime& Runtime::Current() {
    if (currentRuntime == nullptr) {
        // Game code and facades run inside a frame; reaching here is a fault of the caller.
        std::fputs("fatal: no runtime is running\n", stderr);
        std::abort();
    }
    return *currentRuntime;
}
Runtime* Runtime::TryCurrent() {
    return currentRuntime;
}

void Runtime::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

bool Runtime::LoadBuildList(std::string& error) {
    const std::string path = Assets::Root() + "/scenes/build.json";
    nlohmann::json data;
    if (!ReadJsonFile(path, data, error)) {
        return false;
    }
    if (!data.is_object() || !data.contains("scenes") || !data["scenes"].is_array()) {
        error = path + ": expected {\"scenes\": [names in build order]}";
        return false;
    }
    std::vector<std::string> names;
    for (const auto& name : data["scenes"]) {
        if (!name.is_string()) {
            error = path + ": scene names must be texts";
            return false;
        }
        // Each name becomes the path of a scene file under assets/scenes.
        if (!Assets::IsValidName(name.get<std::string>())) {
            error = path + ": '" + Printable(name.get<std::string>()) +
                    "' is not a scene name: scene names are relative paths inside assets/scenes";
            return false;
        }
        names.push_back(name.get<std::string>());
    }
    buildList_ = std::move(names);
    return true;
}

std::unique_ptr<Scene> Runtime::BuildScene(const SceneRequest& request, std::string& error) const {
    std::string name;
    int index = -1;
    switch (request.kind) {
    case SceneRequest::Kind::Index:
        if (request.index < 0 || request.index >= sceneCountInBuildSettings()) {
            error = "Scene with build index " + std::to_string(request.index) +
                    " couldn't be loaded: the build has " +
                    std::to_string(sceneCountInBuildSettings()) + " scenes";
            return nullptr;
        }
        index = request.index;
        name = buildList_[static_cast<std::size_t>(index)];
        break;
    case SceneRequest::Kind::Name: {
        auto it = std::find(buildList_.begin(), buildList_.end(), request.text);
        if (it == buildList_.end()) {
            error = "Scene '" + request.text + "' couldn't be loaded: it is not in the build list";
            return nullptr;
        }
        index = static_cast<int>(it - buildList_.begin());
        name = request.text;
        break;
    }
    case SceneRequest::Kind::File:
        break;
    }
    SceneSource* source = Find<SceneSource>();
    if (source == nullptr) {
        error = "Scene " + request.Describe() + " couldn't be loaded: no scene source installed";
        return nullptr;
    }
    if (request.kind == SceneRequest::Kind::File) {
        return source->LoadSceneFile(request.text, error);
    }
    std::string path;
    if (!AssetPath::Resolve(Assets::Root() + "/scenes", name + ".json", path, error)) {
        error = "Scene " + request.Describe() + " couldn't be loaded: " + error;
        return nullptr;
    }
    std::unique_ptr<Scene> scene = source->LoadSceneFile(path, error);
    if (scene) {
        scene->setIdentity(name, index);
    }
    return scene;
}

bool Runtime::OpenScene(const SceneRequest& request, std::string& error) {
    std::unique_ptr<Scene> scene = BuildScene(request, error);
    if (!scene) {
        return false;
    }
    SwapScene(std::move(scene));
    return true;
}

void Runtime::RequestScene(const SceneRequest& request) {
    pendingScene_ = request;
}

void Runtime::StartScene(std::unique_ptr<Scene> scene) {
    SwapScene(std::move(scene));
}

void Runtime::SwapScene(std::unique_ptr<Scene> scene) {
    CurrentScope scope(*this);
    TeardownActiveScene();
    activeScene_ = std::move(scene);
    Debug::Log("Scene '" + activeScene_->name() + "' loaded (build index " +
               std::to_string(activeScene_->buildIndex()) + ")");
    Lifecycle::StartScene(*activeScene_, *this);
}

void Runtime::TeardownActiveScene() {
    if (!activeScene_) {
        return;
    }
    ForEachService([](RuntimeService& s) { s.SceneTeardown(); });
    // Nothing of the old scene may run again: its routines and calls go before its objects.
    scheduler_.Clear();
    pendingStarts_.clear();
    destroys_.clear();
    Lifecycle::TeardownScene(*activeScene_);
    scheduler_.Clear(); // whatever OnDisable / OnDestroy scheduled
    activeScene_.reset();
    for (HookList& list : hooked_) {
        list.members.clear();
        list.hasGaps = false;
    }
    liveCount_ = 0;
}

void Runtime::AddHooks(FrameHooks* hooks) {
    hooks_.push_back(hooks);
}
void Runtime::RemoveHooks(FrameHooks* hooks) {
    std::erase(hooks_, hooks);
}

void Runtime::InstallService(const void* key, std::unique_ptr<RuntimeService> service) {
    for (InstalledService& s : services_) {
        if (s.key == key) {
            s.service = std::move(service);
            return;
        }
    }
    services_.push_back({key, std::move(service)});
}

RuntimeService* Runtime::FindService(const void* key) const {
    for (const InstalledService& s : services_) {
        if (s.key == key) {
            return s.service.get();
        }
    }
    return nullptr;
}

RuntimeService* Runtime::RequireService(const void* key, const char* typeName) const {
    RuntimeService* service = FindService(key);
    if (service == nullptr) {
        // typeid names are mangled ("12AudioService"); the message names the class.
        int status = 0;
        char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
        std::fprintf(stderr, "fatal: the runtime has no %s installed\n",
                     status == 0 && readable != nullptr ? readable : typeName);
        std::free(readable);
        std::abort();
    }
    return service;
}

template <class Hook> void Runtime::ForEachService(Hook hook) {
    for (InstalledService& s : services_) {
        hook(*s.service);
    }
}

void Runtime::RequestDestroy(Object& object, double delay) {
    if (delay <= 0.0) {
        object.MarkDestroyRequested();
    }
    destroys_.push_back({Ref<Object>(&object), clock_.time + std::max(0.0, delay)});
}

namespace {
// The hook lists in FrameHook bit order: list i holds the components with bit 1 << i.
constexpr std::size_t kFixedUpdateList = 0;
constexpr std::size_t kUpdateList = 1;
constexpr std::size_t kLateUpdateList = 2;
constexpr std::size_t kGuiList = 3;
constexpr std::size_t kPrefetchAhead = 8;

// The hooks a component's class overrides. A class without a table of its own reports its
// base's, which cannot speak for it: such a component is walked for every hook.
std::uint8_t FrameHooksOf(const Component& component) {
    const TypeInfo& type = component.GetType();
    if (type.cppType == nullptr || *type.cppType != typeid(component)) {
        return FrameHook::All;
    }
    return type.frameHooks;
}
} // namespace

void Runtime::AddLive(Component& component) {
    if (!component.frameHooksKnown_) {
        component.frameHooks_ = FrameHooksOf(component);
        component.frameHooksKnown_ = true;
    }
    for (std::size_t i = 0; i < kHookLists; ++i) {
        if ((component.frameHooks_ & (1u << i)) != 0) {
            std::vector<Component*>& members = hooked_[i].members;
            component.hookSlots_[i] = static_cast<std::int32_t>(members.size());
            members.push_back(&component);
        }
    }
    ++liveCount_;
    if (!component.started_) {
        pendingStarts_.emplace_back(&component);
    }
}

// The lifecycle calls this once for each AddLive, as the component stops running.
void Runtime::RemoveLive(Component& component) {
    for (std::size_t i = 0; i < kHookLists; ++i) {
        std::int32_t& slot = component.hookSlots_[i];
        if (slot >= 0) {
            hooked_[i].members[static_cast<std::size_t>(slot)] = nullptr;
            hooked_[i].hasGaps = true;
            slot = -1;
        }
    }
    --liveCount_;
}

std::size_t Runtime::HookedCount(std::uint8_t frameHook) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kHookLists; ++i) {
        if ((frameHook & (1u << i)) != 0) {
            const std::vector<Component*>& members = hooked_[i].members;
            count += static_cast<std::size_t>(std::count_if(
                members.begin(), members.end(), [](const Component* c) { return c != nullptr; }));
        }
    }
    return count;
}

void Runtime::Step(double realDeltaTime) {
    CurrentScope scope(*this);
    const std::uint64_t frame = clock_.frameCount;
    clock_.BeginFrame(frame, realDeltaTime);
    scheduler_.SetClock(frame, clock_.time, clock_.realtimeSinceStartup);
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        hooks_[i]->BeforeFrame(frame);
    }
    ForEachService([](RuntimeService& s) { s.BeginFrame(); });
    RunStarts();
    RunFixedSteps();
    ForEachService([](RuntimeService& s) { s.DispatchEvents(); });
    ForEachHooked(kUpdateList, [](Component& c) { c.Update(); });
    scheduler_.RunDue();
    ForEachHooked(kLateUpdateList, [](Component& c) { c.LateUpdate(); });
    ProcessDestroys();
    ProcessSceneRequest();
    CompactLive();
    // The overlay pass collects its labels first; the renderer draws them over everything.
    ForEachService([](RuntimeService& s) { s.BeforeOverlayPass(); });
    ForEachHooked(kGuiList, [](Component& c) { c.OnGUI(); });
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        hooks_[i]->Render();
    }
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        hooks_[i]->AfterFrame(frame);
    }
    clock_.frameCount = frame + 1;
}

void Runtime::RunStarts() {
    // Starts may enable more components; those start in this same pass.
    while (!pendingStarts_.empty()) {
        startBatch_.swap(pendingStarts_);
        for (const Ref<Component>& ref : startBatch_) {
            Component* c = ref.get();
            if (c != nullptr && c->live_ && !c->started_) {
                c->started_ = true;
                c->Start();
            }
        }
        startBatch_.clear();
    }
}

template <class Hook> void Runtime::ForEachHooked(std::size_t list, Hook hook) {
    // Components that go live during the pass have not started and wait for the next frame.
    // Indices, not iterators: a hook may make other components go live.
    std::vector<Component*>& members = hooked_[list].members;
    const std::size_t count = members.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The pool keeps components (and transforms) made in a row next to each other, but
        // the list's order is the order they went live, and what was made at different times
        // lies apart. When there are more than the caches hold, asking early for the ones
        // ahead, and then for the part of their transforms that a move touches (which most
        // hooks do), hides most of the wait for memory.
        if (i + 2 * kPrefetchAhead < count && members[i + 2 * kPrefetchAhead] != nullptr) {
            __builtin_prefetch(members[i + 2 * kPrefetchAhead]);
        }
        if (i + kPrefetchAhead < count && members[i + kPrefetchAhead] != nullptr) {
            __builtin_prefetch(members[i + kPrefetchAhead]->transform_->poseData());
        }
        Component* c = members[i];
        if (c != nullptr && c->started_) {
            hook(*c);
        }
    }
}

void Runtime::RunFixedSteps() {
    int steps = 0;
    while (clock_.fixedAccumulator + kStepEpsilon >= clock_.fixedDeltaTime) {
        if (steps == maxFixedStepsPerFrame) {
            // Too far behind: drop the debt rather than spiral into ever longer frames.
            clock_.fixedAccumulator = 0.0;
            break;
        }
        clock_.inFixedStep = true;
        ForEachHooked(kFixedUpdateList, [](Component& c) { c.FixedUpdate(); });
        const auto step = static_cast<float>(clock_.fixedDeltaTime);
        ForEachService([step](RuntimeService& s) { s.FixedStep(step); });
        clock_.inFixedStep = false;
        clock_.fixedAccumulator -= clock_.fixedDeltaTime;
        ++steps;
    }
}

void Runtime::ProcessDestroys() {
    if (destroys_.empty()) {
        return;
    }
    // Collected first: a destroy may ask for more destroys, which wait for the next frame.
    std::vector<Ref<Object>> due;
    for (PendingDestroy& d : destroys_) {
        if (d.due <= clock_.time + 1e-6) {
            due.push_back(d.target);
            d.target.reset();
        }
    }
    std::erase_if(destroys_, [](const PendingDestroy& d) { return !d.target; });
    for (const Ref<Object>& ref : due) {
        Object* object = ref.get();
        if (auto* go = dynamic_cast<GameObject*>(object)) {
            Lifecycle::DestroyNow(*go);
        } else if (auto* component = dynamic_cast<Component*>(object)) {
            Lifecycle::DestroyNow(*component);
        }
    }
}

void Runtime::ProcessSceneRequest() {
    if (!pendingScene_) {
        return;
    }
    const SceneRequest request = *pendingScene_;
    pendingScene_.reset();
    std::string error;
    std::unique_ptr<Scene> scene = BuildScene(request, error);
    if (!scene) {
        // The player stays where they are rather than in a half-built scene.
        Debug::LogError(error);
        return;
    }
    SwapScene(std::move(scene));
}

void Runtime::CompactLive() {
    for (std::size_t i = 0; i < kHookLists; ++i) {
        HookList& list = hooked_[i];
        if (!list.hasGaps) {
            continue;
        }
        list.hasGaps = false;
        std::size_t kept = 0;
        for (Component* c : list.members) {
            if (c != nullptr) {
                c->hookSlots_[i] = static_cast<std::int32_t>(kept);
                list.members[kept++] = c;
            }
        }
        list.members.resize(kept);
    }
}

// ---- scene manager ----

void SceneManager::LoadScene(const std::string& name) {
    Runtime::Current().RequestScene(SceneRequest::ByName(name));
}
void SceneManager::LoadScene(int buildIndex) {
    Runtime::Current().RequestScene(SceneRequest::ByIndex(buildIndex));
}
Scene& SceneManager::GetActiveScene() {
    return *Runtime::Current().activeScene();
}
int SceneManager::sceneCountInBuildSettings() {
    return Runtime::Current().sceneCountInBuildSettings();
}
