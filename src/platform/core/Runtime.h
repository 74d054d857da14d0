// The runtime: the active scene, the build list, the clocks, input, routines and the frame loop.
#pragma once

#include "platform/core/Application.h"
#include "platform/core/RuntimeService.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class Component;
class Object;
class Scene;
class Transform;

// What a scene request names: a build scene by name or index, or a scene file outside the build.
struct SceneRequest {
    enum class Kind { Name, Index, File } kind = Kind::Name;
    std::string text;
    int index = -1;

    static SceneRequest ByName(std::string name) { return {Kind::Name, std::move(name), -1}; }
    static SceneRequest ByIndex(int index) { return {Kind::Index, "", index}; }
    static SceneRequest ByFile(std::string path) { return {Kind::File, std::move(path), -1}; }
    // "MainMenu", "3" or "path/to/scene.json".
    static SceneRequest Parse(const std::string& text);
    std::string Describe() const;
};

// Things outside the game that take part in every frame: the scenario runner, the window's
// renderer. All hooks are optional; where each runs is in the frame order beside Runtime::Step.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    // After the clocks start the frame, before input is sampled.
    virtual void BeforeFrame(std::uint64_t /*frame*/) {}
    // After the frame's scene change and the overlay pass, with the world in its final state.
    virtual void Render() {}
    virtual void AfterFrame(std::uint64_t /*frame*/) {}
};

// Counters that go up with every change of their kind to an object of the run's running scene,
// so that whoever mirrors the world (the physics) can tell at once that nothing changed.
struct ChangeCounters {
    std::uint64_t transforms = 0; // local position, rotation, scale or parent
    std::uint64_t layers = 0;

    // Which transforms changed, each listed once, for a mirror that wants to catch up with only
    // those: it turns `logMoves` on and takes the list with TakeMoved. The entries are never
    // dereferenced by the log; one may outlive its transform.
    bool logMoves = false;
    std::vector<const Transform*> moved;
    // Hands over the transforms listed since the last take and starts a new list.
    void TakeMoved(std::vector<const Transform*>& into);
    // A transform is listed again once its last listing is not this round's. Rounds are unique
    // across runs, so that a listing in another run's round never hides a change.
    std::uint64_t movedRound = NextMovedRound();
    static std::uint64_t NextMovedRound();
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime the static facades (Time, Input, Application, ...) reach: the one running a
    // frame or changing its scene; outside of those, the last constructed one that still lives.
    // Current() stops the process when there is none.
    static Runtime& Current();
    static Runtime* TryCurrent();

    // ---- scenes ----
    // Reads assets/scenes/build.json: {"scenes": ["MainMenu", "Level1", ...]}.
    bool LoadBuildList(std::string& error);
    void SetBuildList(std::vector<std::string> sceneNames) { buildList_ = std::move(sceneNames); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
    // Builds the scene at once, replacing the active one; false (and the old scene kept) on
    // a fault.
    bool OpenScene(const SceneRequest& request, std::string& error);
    // The scene change happens at the end of the running frame.
    void RequestScene(const SceneRequest& request);
    // Starts an already built scene (tests build scenes in code).
    void StartScene(std::unique_ptr<Scene> scene);
    Scene* activeScene() const { return activeScene_.get(); }

    // ---- the frame ----
    // Runs one frame. The frame order, as this does it (the one place it is written down):
    //  0. The clocks start the frame: deltaTime = min(real frame time, maximumDeltaTime) x
    //     timeScale. The first frame stands at time 0; every later one adds its scaled time to
    //     `time` and to the fixed-step debt, its real time to realtimeSinceStartup. The
    //     scheduler takes the new clocks. Then FrameHooks::BeforeFrame.
    //  1. Input is sampled: RuntimeService::BeginFrame.
    //  2. Start for the running components that have not started yet, including the ones a
    //     Start enables in this same pass.
    //  3. Fixed steps, one for each whole fixedDeltaTime of scaled time owed, at most
    //     maxFixedStepsPerFrame (beyond that the debt is dropped). In each: FixedUpdate (while
    //     Time::deltaTime() reads fixedDeltaTime), then RuntimeService::FixedStep (the physics
    //     step, with its trigger enters and exits).
    //  4. RuntimeService::DispatchEvents: the UI pointer events queued since the last frame reach
    //     their handlers (and, by install order after them, the key and pad navigation's).
    //  5. Update.
    //  6. Delayed calls that are due (and were set in an earlier frame), then routines that are
    //     due.
    //  7. LateUpdate.
    //  8. Destroys that are due (those they ask for wait for the next frame), then a requested
    //     scene change: the new scene is built first and a fault keeps the old one; otherwise the
    //     old one is torn down (RuntimeService::SceneTeardown, its routines, delayed calls and
    //     pending destroys dropped, OnDisable and OnDestroy) and the new one wakes (Awake,
    //     OnEnable); its Starts wait for step 2 of the next frame.
    //  9. The overlay pass collects the frame's labels (RuntimeService::BeforeOverlayPass, then
    //     OnGUI); then FrameHooks::Render draws the frame with them on top, FrameHooks::
    //     AfterFrame runs and the frame count goes up.
    // Steps 3, 5, 7 and 9 call only components that have started, in the order they went live;
    // one that goes live during a step waits for its Start in the next frame. Services' hooks
    // run in the order the services were installed, FrameHooks in the order they were added.
    void Step(double realDeltaTime);
    std::uint64_t frameCount() const { return clock_.frameCount; }
    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    void AddHooks(FrameHooks* hooks);
    void RemoveHooks(FrameHooks* hooks);
    int maxFixedStepsPerFrame = 8;

    // ---- services of the layers above ----
    // Installs (or replaces) the service reached as T; its hooks run from the next frame.
    template <class T> T& Install(std::unique_ptr<T> service) {
        T& installed = *service;
        InstallService(detail::ServiceKey<T>(), std::move(service));
        return installed;
    }
    // nullptr when no service of that kind is installed (a core-only runtime).
    template <class T> T* Find() const {
        return static_cast<T*>(FindService(detail::ServiceKey<T>()));
    }
    // The installed service; a missing one is a programming fault and stops the process.
    template <class T> T& Get() const {
        return *static_cast<T*>(RequireService(detail::ServiceKey<T>(), typeid(T).name()));
    }

    // ---- per-run state behind the core's static facades ----
    ApplicationState& application() { return application_; }
    ChangeCounters& changes() { return changes_; }
    const ChangeCounters& changes() const { return changes_; }
    // The size of what this run draws to (its window or offscreen target), in pixels; a run
    // that draws nowhere keeps 1280 x 720.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

    // ---- objects ----
    void RequestDestroy(Object& object, double delay);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // The lifecycle keeps the lists of running components through these.
    void AddLive(Component& component);
    void RemoveLive(Component& component);
    std::size_t liveCount() const { return liveCount_; }
    // The running components that one per-frame hook (a FrameHook bit) is called on.
    std::size_t HookedCount(std::uint8_t frameHook) const;

private:
    class CurrentScope;
    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };

    std::unique_ptr<Scene> BuildScene(const SceneRequest& request, std::string& error) const;
    void SwapScene(std::unique_ptr<Scene> scene);
    void TeardownActiveScene();
    void RunStarts();
    void RunFixedSteps();
    template <class Hook> void ForEachService(Hook hook);
    void InstallService(const void* key, std::unique_ptr<RuntimeService> service);
    RuntimeService* FindService(const void* key) const;
    RuntimeService* RequireService(const void* key, const char* typeName) const;
    template <class Hook> void ForEachHooked(std::size_t list, Hook hook);
    void ProcessDestroys();
    void ProcessSceneRequest();
    void CompactLive();

    // The running components that override one per-frame hook, in the order they went live.
    // A component that stops running leaves a gap, closed once a frame, so that the order of
    // the rest never changes and a walk in progress is never disturbed.
    struct HookList {
        std::vector<Component*> members;
        bool hasGaps = false;
    };
    static constexpr std::size_t kHookLists = 4;

    struct InstalledService {
        const void* key;
        std::unique_ptr<RuntimeService> service;
    };

    Clock clock_;
    Scheduler scheduler_;
    ApplicationState application_;
    ChangeCounters changes_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    std::vector<InstalledService> services_;
    std::vector<FrameHooks*> hooks_;
    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> activeScene_;
    std::optional<SceneRequest> pendingScene_;
    std::array<HookList, kHookLists> hooked_;
    std::size_t liveCount_ = 0;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> startBatch_;
    std::vector<PendingDestroy> destroys_;
    bool quitRequested_ = false;
    Runtime* previous_ = nullptr;
};

// Scene changes as game code asks for them; they happen at the end of the frame.
class SceneManager {
public:
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static Scene& GetActiveScene();
    static int sceneCountInBuildSettings();
};
