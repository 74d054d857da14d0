// What a rendered frame costs on this machine's GL (Mesa's software rasteriser here): the
// render check scene at 1280 x 720, a thousand lit cubes at a small size, where the CPU side
// (gathering, culling, uniforms, draw calls) dominates, and the guard desk with none, one or all
// three zone cameras drawing their monitors. Each frame is waited for.
#include "app/Screenshot.h"
#include "app/Window.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/backend/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

std::uint64_t HeapAllocationCount();

namespace {

class OffscreenGame {
public:
    OffscreenGame(int width, int height) {
        Debug::SetEchoToConsole(false);
        Screen::SetSize(width, height);
        std::string error;
        Layers::LoadTable(Assets::Root() + "/layers.json", error);
        window_ = Window::Open(Window::Kind::Offscreen, {width, height}, false, error);
        if (window_) {
            renderer_ = std::make_unique<GlRenderer>();
            runtime_.AddHooks(renderer_.get());
        }
    }
    ~OffscreenGame() {
        if (renderer_) {
            runtime_.RemoveHooks(renderer_.get());
        }
        renderer_.reset();
        window_.reset();
        Screen::SetSize(1280, 720);
    }
    bool ready() const { return renderer_ != nullptr && renderer_->error().empty(); }
    Runtime& runtime() { return runtime_; }
    const GlRenderer& renderer() const { return *renderer_; }

    // One frame, drawn and finished (reading a pixel back waits for the GPU).
    void Frame() {
        const std::uint64_t before = HeapAllocationCount();
        runtime_.Step(1.0 / 60);
        stepAllocations_ += HeapAllocationCount() - before;
        benchmark::DoNotOptimize(ReadFramebuffer(1, 1).pixels.data());
    }
    // Heap allocations of the frames themselves (the read-back's buffer not counted).
    std::uint64_t stepAllocations() const { return stepAllocations_; }

private:
    PlatformRuntime runtime_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::uint64_t stepAllocations_ = 0;
};

void Report(benchmark::State& state, const OffscreenGame& game) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = game.renderer().stats().drawCalls;
}

void BM_RenderCheckScene(benchmark::State& state) {
    OffscreenGame game(1280, 720);
    std::string error;
    const std::string scene = Assets::Root() + "/../tests/data/render_check.json";
    if (!game.ready() || !game.runtime().OpenScene(SceneRequest::ByFile(scene), error)) {
        state.SkipWithError(("cannot set up: " + error).c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) {
        game.Frame(); // shaders, meshes and buffers settle
    }
    for (auto _ : state) {
        game.Frame();
    }
    Report(state, game);
}
BENCHMARK(BM_RenderCheckScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderThousandCubes(benchmark::State& state) {
    OffscreenGame game(320, 180);
    if (!game.ready()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    auto scene = std::make_unique<Scene>("Cubes");
    GameObject* eye = scene->CreateGameObject("Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 10, -40});
    eye->AddComponent<Camera>();
    scene->CreateGameObject("Sun")->AddComponent<Light>()->transform()->setEulerAngles(
        {50, -30, 0});
    const auto cube = Assets::Load<Mesh>("Cube");
    const auto material = Assets::Load<Material>("door_metal");
    for (int i = 0; i < 1000; ++i) {
        GameObject* object = scene->CreateGameObject("Cube");
        object->transform()->setPosition(
            {static_cast<float>(i % 40 - 20), 0.5f, static_cast<float>(i / 40) * 2.0f});
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->setMesh(cube);
        renderer->setSharedMaterial(material);
    }
    game.runtime().StartScene(std::move(scene));
    for (int i = 0; i < 3; ++i) {
        game.Frame();
    }
    for (auto _ : state) {
        game.Frame();
    }
    Report(state, game);
}
BENCHMARK(BM_RenderThousandCubes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The desk seen from the guard's place with range(0) of the three zone cameras on.
void BM_RenderDeskMonitors(benchmark::State& state) {
    OffscreenGame game(1280, 720);
    std::string error;
    const std::string scene = Assets::Root() + "/../tests/data/zone_monitors.json";
    if (!game.ready() || !game.runtime().OpenScene(SceneRequest::ByFile(scene), error)) {
        state.SkipWithError(("cannot set up: " + error).c_str());
        return;
    }
    game.runtime().Step(1.0 / 60); // the scene starts
    const char* cameras[] = {"SafeZoneCamera", "QuarantineCamera", "EliminationCamera"};
    for (int i = 0; i < 3; ++i) {
        GameObject* camera = game.runtime().activeScene()->FindByPath(
            std::string("CheckpointRoom/ZoneMonitors/") + cameras[i]);
        if (camera == nullptr) {
            state.SkipWithError(cameras[i]);
            return;
        }
        camera->SetActive(i < state.range(0));
    }
    for (int i = 0; i < 3; ++i) {
        game.Frame();
    }
    const std::uint64_t before = game.stepAllocations();
    for (auto _ : state) {
        game.Frame();
    }
    Report(state, game);
    state.counters["pictures"] = game.renderer().stats().renderTextures;
    state.counters["allocs_per_frame"] = static_cast<double>(game.stepAllocations() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderDeskMonitors)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
