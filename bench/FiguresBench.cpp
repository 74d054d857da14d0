// What figures in view cost a rendered frame at Medium: 0, 10, 50 and 100 of the outbreak's
// zombies standing in rows 3 to 30 units ahead of the eye on a sunlit ground, each animating, drawn
// offscreen at 1280 x 720. The CPU time is the main thread's (where a software GL shades the
// vertices), so the cost of a figure is read off as the difference to the empty scene over the
// count.
#include "BenchLevel.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"
#include "platform/data/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>

namespace {

constexpr const char* kZombies[] = {"ZombieA", "ZombieB", "ZombieC",
                                    "ZombieD", "ZombieE", "ZombieF"};
constexpr int kPerRow = 10;

// Figure i's place: rows of ten, 1.2 units apart, the first row 3 units ahead, each further row
// 3 units further and a little wider, so that all stay in the view.
glm::vec3 Place(int i) {
    const int row = i / kPerRow;
    const int column = i % kPerRow;
    const float depth = 3.0f + 3.0f * static_cast<float>(row);
    const float spacing = 0.35f + 0.12f * depth;
    return {(static_cast<float>(column) - 4.5f) * spacing, 0.0f, depth};
}

bool BuildScene(benchmark::State& state, PlatformRuntime& runtime, int count) {
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    auto scene = std::make_unique<Scene>("Figures");
    Scene* open = scene.get();
    runtime.StartScene(std::move(scene));
    GameObject* eye = open->CreateGameObject("Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, 1.7f, -1.0f});
    eye->transform()->setEulerAngles({12.0f, 0.0f, 0.0f});
    eye->AddComponent<Camera>();
    open->CreateGameObject("Sun")->AddComponent<Light>()->transform()->setEulerAngles(
        {50.0f, -30.0f, 0.0f});
    GameObject* ground = open->CreateGameObject("Ground");
    ground->transform()->setLocalScale({8.0f, 1.0f, 8.0f});
    ground->transform()->setPosition({0.0f, 0.0f, 15.0f});
    auto* floor = ground->AddComponent<MeshRenderer>();
    floor->setMesh(std::make_shared<Mesh>(Mesh::Plane()));
    floor->setSharedMaterial(Assets::Load<Material>("door_metal"));
    ground->AddComponent<BoxCollider>()->setSize({10.0f, 0.02f, 10.0f});
    for (int i = 0; i < count; ++i) {
        const auto prefab = Assets::Load<Prefab>(std::string("zombies/") + kZombies[i % 6]);
        const glm::quat facing = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
        if (!prefab || Instantiate(prefab, Place(i), facing) == nullptr) {
            state.SkipWithError("a zombie did not load");
            return false;
        }
    }
    return true;
}

void BM_RenderFigures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BenchLevel level;
    PlayerPrefs::SetInt("QualityLevel", QualitySettings::kMedium);
    if (!level.RenderOffscreen(state, 1280, 720) || !BuildScene(state, level.runtime, count)) {
        return;
    }
    level.Steps(30); // started, posed, programs warmed
    level.MeasureSteadyFrames(state);
    state.counters["figures"] = count;
}
BENCHMARK(BM_RenderFigures)
    ->ArgName("figures")
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

} // namespace
