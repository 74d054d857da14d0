// A steady frame of a play scene with people at the checkpoint: Level3 after the intro with the
// guard standing, once as it is and once with ten generated characters walking back and forth
// in the yards (CharacterAI steering along a long path between two points, each Animator on
// "Walk", skinned bodies and clothes, their colliders following). Reports heap allocations a
// frame.
#include "BenchLevel.h"
#include "game/checkpoint/CharacterAI.h"
#include "platform/animation/Animator.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"
#include "platform/data/Prefab.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
constexpr int kPeople = 10;
constexpr const char* kNames[kPeople] = {"Anna", "Marco", "Lena", "Tom",   "Aisha",
                                         "Greg", "Mei",   "Ivan", "Sofia", "Dmitri"};

// The line in the yards where person i walks.
float Row(int i) {
    return 10.0f + 0.8f * static_cast<float>(i);
}

void CrowdFrame(benchmark::State& state, bool withPeople) {
    BenchLevel level;
    if (!level.Open(state, "Level3")) {
        return;
    }
    PlatformRuntime& runtime = level.runtime;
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
        level.Steps(1); // each finds its animator as it starts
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
    level.Steps(240); // into the stride, past the first turns
    level.MeasureSteadyFrames(state);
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
