// What a rendered frame costs on this machine's GL (Mesa's software rasteriser here): the
// render check scene at 1280 x 720, a thousand lit cubes at a small size, where the CPU side
// (gathering, culling, uniforms, draw calls) dominates, skinned bodies whose bones move every
// frame, and the guard desk with none, one or all three zone cameras drawing their monitors.
// Each frame is waited for. Also the coarse copies of a figure's meshes, made once a mesh.
#include "app/Screenshot.h"
#include "app/Window.h"
#include "platform/PlatformRuntime.h"
#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshDetail.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowMeshSimplifier.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/backend/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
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

// A chain of `bones` boxes stacked up y, box i on bone i, bound where the chain stands.
std::shared_ptr<Mesh> ChainMesh(const std::vector<Transform*>& bones, const Transform& body) {
    const Mesh cube = Mesh::Cube();
    auto mesh = std::make_shared<Mesh>();
    for (std::size_t bone = 0; bone < bones.size(); ++bone) {
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        for (std::size_t i = 0; i < cube.vertices.size(); ++i) {
            mesh->vertices.push_back(cube.vertices[i] * glm::vec3(0.3f, 0.25f, 0.3f) +
                                     glm::vec3(0, 0.25f * static_cast<float>(bone) + 0.125f, 0));
            mesh->normals.push_back(cube.normals[i]);
            mesh->uvs.push_back(cube.uvs[i]);
            mesh->boneIndices.emplace_back(bone, 0, 0, 0);
            mesh->boneWeights.emplace_back(1, 0, 0, 0);
        }
        for (std::uint32_t index : cube.indices) {
            mesh->indices.push_back(base + index);
        }
        mesh->bindPoses.push_back(glm::inverse(bones[bone]->localToWorldMatrix()) *
                                  body.localToWorldMatrix());
    }
    mesh->MarkModified();
    return mesh;
}

// Ten bodies of 16 bones, every bone turned each frame, as walking characters are; with
// skinned:0 the same bodies have no bones and draw rigidly, for comparison. Reports the heap
// allocations of a steady frame (the runtime's step, not the read-back that waits for it).
void BM_RenderTenBodies(benchmark::State& state) {
    const bool skinned = state.range(0) != 0;
    OffscreenGame game(320, 180);
    if (!game.ready()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    constexpr int kBodies = 10;
    constexpr int kBones = 16;
    auto scene = std::make_unique<Scene>("Bodies");
    GameObject* eye = scene->CreateGameObject("Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 2, -10});
    eye->AddComponent<Camera>();
    scene->CreateGameObject("Sun")->AddComponent<Light>()->transform()->setEulerAngles(
        {50, -30, 0});
    const auto material = Assets::Load<Material>("door_metal");
    std::vector<Transform*> allBones;
    for (int b = 0; b < kBodies; ++b) {
        GameObject* body = scene->CreateGameObject("Body");
        body->transform()->setPosition({static_cast<float>(b) - 4.5f, 0, 0});
        std::vector<Transform*> bones;
        Transform* parent = body->transform();
        for (int i = 0; i < kBones; ++i) {
            Transform* bone = scene->CreateGameObject("Bone", parent)->transform();
            bone->setLocalPosition({0, i == 0 ? 0.0f : 0.25f, 0});
            bones.push_back(bone);
            parent = bone;
        }
        auto* renderer = body->AddComponent<SkinnedMeshRenderer>();
        renderer->setMesh(ChainMesh(bones, *body->transform()));
        renderer->setSharedMaterial(material);
        for (Transform* bone : bones) {
            if (skinned) {
                renderer->bones.emplace_back(bone);
            }
        }
        allBones.insert(allBones.end(), bones.begin(), bones.end());
    }
    game.runtime().StartScene(std::move(scene));
    float time = 0.0f;
    auto bend = [&] {
        time += 1.0f / 60.0f;
        for (Transform* bone : allBones) {
            bone->setLocalRotation(
                glm::angleAxis(0.1f * std::sin(3.0f * time), glm::vec3(0, 0, 1)));
        }
    };
    for (int i = 0; i < 3; ++i) {
        bend();
        game.Frame();
    }
    std::uint64_t allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        bend();
        const std::uint64_t before = HeapAllocationCount();
        game.runtime().Step(1.0 / 60);
        allocations += HeapAllocationCount() - before;
        benchmark::DoNotOptimize(ReadFramebuffer(1, 1).pixels.data());
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    Report(state, game);
}
BENCHMARK(BM_RenderTenBodies)
    ->ArgName("skinned")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// The night yard with its two floodlights off (0) or thrown on by the lever (1): what the spot
// lights cost a full frame, and that they allocate nothing per frame.
void BM_RenderFloodlights(benchmark::State& state) {
    OffscreenGame game(1280, 720);
    std::string error;
    const std::string scene = Assets::Root() + "/../tests/data/floodlights_night.json";
    if (!game.ready() || !game.runtime().OpenScene(SceneRequest::ByFile(scene), error)) {
        state.SkipWithError(("cannot set up: " + error).c_str());
        return;
    }
    game.runtime().Step(1.0 / 60); // the scene starts
    GameObject* lever = game.runtime().activeScene()->FindByPath("FloodlightLever");
    Animator* animator = lever != nullptr ? lever->GetComponent<Animator>() : nullptr;
    if (animator == nullptr) {
        state.SkipWithError("no lever");
        return;
    }
    if (state.range(0) != 0) {
        animator->Play("New Animation");
    }
    for (int i = 0; i < 45; ++i) {
        game.Frame(); // the throw is over; shaders, meshes and buffers settle
    }
    const std::uint64_t before = game.stepAllocations();
    for (auto _ : state) {
        game.Frame();
    }
    Report(state, game);
    state.counters["allocs_per_frame"] = static_cast<double>(game.stepAllocations() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderFloodlights)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The coarse shadow copy made when a figure's mesh is first drawn (a zombie spawning mid-wave):
// a sphere about as fine as a body, 2,400 rings by segments.
void BM_ShadowMeshSimplify(benchmark::State& state) {
    const Mesh sphere = Mesh::Sphere(64, 40);
    const std::uint64_t before = HeapAllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShadowMeshSimplifier::Simplify(sphere, 32).data());
    }
    state.counters["allocs"] = static_cast<double>(HeapAllocationCount() - before) /
                               static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShadowMeshSimplify)->Unit(benchmark::kMicrosecond);

// Every coarse copy of every mesh of the dearest zombie, made when it is first drawn.
void BM_FigureDetailCopies(benchmark::State& state) {
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (const char* part : {"Body", "Eyes", "Hair", "Trousers", "Shirt", "Coat", "Shoes"}) {
        meshes.push_back(Assets::Load<Mesh>(std::string("zombies/ZombieE_") + part));
        if (!meshes.back()) {
            state.SkipWithError(part);
            return;
        }
    }
    for (auto _ : state) {
        for (const auto& mesh : meshes) {
            for (const int cells : MeshDetail::kCellsAcross) {
                benchmark::DoNotOptimize(ShadowMeshSimplifier::Simplify(*mesh, cells).data());
            }
        }
    }
}
BENCHMARK(BM_FigureDetailCopies)->Unit(benchmark::kMillisecond);

} // namespace
