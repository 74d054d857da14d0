// A steady frame of a play scene with people at the checkpoint: Level3 after the intro with the
// guard standing, once as it is and once with ten generated characters walking back and forth
// in the yards (CharacterAI steering along a long path between two points, each Animator on
// "Walk", skinned bodies and clothes, their colliders following). Reports heap allocations a
// frame.
#include "Scripts/CharacterAI.h"
#include "platform/PlatformRuntime.h"
#include "platform/animation/Animator.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"
#include "platform/data/Prefab.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

std::uint64_t HeapAllocationCount();

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPeople = 10;
constexpr const char* kNames[kPeople] = {"Anna", "Marco", "Lena", "Tom",   "Aisha",
                                         "Greg", "Mei",   "Ivan", "Sofia", "Dmitri"};

// The line in the yards where person i walks.
float Row(int i) {
    return 10.0f + 0.8f * static_cast<float>(i);
}

void CrowdFrame(benchmark::State& state, bool withPeople) {
    PlatformRuntime runtime;
    Debug::SetEchoToConsole(false);
    auto store = PreferenceStore::Open(":memory:");
    PlayerPrefs::Use(store.get());
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error) ||
        !runtime.LoadBuildList(error) ||
        !runtime.OpenScene(SceneRequest::ByName("Level3"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 420; ++i) { // through the intro, and settled on the floor
        runtime.Step(kFrame);
    }
    std::vector<Coroutine> walks;
    std::vector<Animator*> animators;
    if (withPeople) {
        Scene* scene = runtime.activeScene();
        std::vector<CharacterAI*> people;
        for (int i = 0; i < kPeople; ++i) {
            auto prefab = Assets::Load<Prefab>(std::string("characters/") + kNames[i]);
            GameObject* person = prefab ? Instantiate(prefab, {-3.0f, 0.0f, Row(i)},
                                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
                                        : nullptr;
            if (person == nullptr) {
                state.SkipWithError("a character did not load");
                return;
            }
            people.push_back(person->GetComponent<CharacterAI>());
            animators.push_back(person->GetComponent<Animator>());
        }
        runtime.Step(kFrame); // each finds its animator as it starts
        // Each person goes to and fro between two points 6 units apart in the yards, for far
        // longer than the run: one path routine each, turning at every end.
        for (int i = 0; i < kPeople; ++i) {
            std::vector<Ref<Transform>> path;
            for (int leg = 0; leg < 400; ++leg) {
                GameObject* point = scene->CreateGameObject("Point");
                point->transform()->setPosition({leg % 2 == 0 ? 3.0f : -3.0f, 0.0f, Row(i)});
                path.emplace_back(point->transform());
            }
            CharacterAI* ai = people[static_cast<std::size_t>(i)];
            walks.push_back(ai->StartCoroutine(ai->FollowPath(std::move(path))));
        }
    }
    for (int i = 0; i < 240; ++i) { // into the stride, past the first turns
        runtime.Step(kFrame);
    }
    const std::uint64_t before = HeapAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocationCount() - before) / static_cast<double>(frames);
    for (const Coroutine& walk : walks) {
        if (!walk.running()) {
            state.SkipWithError("a walk ended before the run did");
        }
    }
    for (const Animator* animator : animators) {
        if (animator->currentStateName() != "Walk") {
            state.SkipWithError("a person is not walking");
        }
    }
    PlayerPrefs::Use(nullptr);
}

void BM_LevelFrameWithoutPeople(benchmark::State& state) {
    CrowdFrame(state, false);
}
void BM_LevelFrameWithTenWalkingPeople(benchmark::State& state) {
    CrowdFrame(state, true);
}
BENCHMARK(BM_LevelFrameWithoutPeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrameWithTenWalkingPeople)->Unit(benchmark::kMicrosecond);

} // namespace
