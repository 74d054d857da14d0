// Steady frames do not allocate: every scene of the build list, opened as the game opens it
// (headless, with a silent sound device, an in-memory preference store and the headless seed),
// is run past its intro and a few settling seconds, and then a stretch of frames must not reach
// operator new at all. This program replaces the global operator new to count; it runs alone,
// apart from the unit tests, and the sanitizer build (which has its own operator new) leaves
// it out.
//
// When a frame does allocate, the failure names the frame and the sizes asked for. For the
// stack, run the one case under gdb with a breakpoint on SteadyFrameAllocation:
//   gdb -ex 'break SteadyFrameAllocation' -ex run -ex bt
//       --args build/tests/alloc/alloc_tests --gtest_filter='*Level4'
#include "app/Screenshot.h"
#include "app/Window.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/MarkGlowPool.h"
#include "game/checkpoint/QueueManager.h"
#include "game/combat/GunScript.h"
#include "game/combat/ObjectHealth.h"
#include "game/combat/PrefabPool.h"
#include "game/combat/ShotHitEvent.h"
#include "game/combat/WeaponInventory.h"
#include "game/level/GameManager.h"
#include "game/level/ObjectSwitcher.h"
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/prefs/PreferenceService.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/backend/GlRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::atomic<std::uint64_t> allocations{0};
// While a stretch is counted, the first few sizes asked for (written without allocating).
std::atomic<bool> recording{false};
constexpr std::size_t kRecorded = 16;
std::array<std::size_t, kRecorded> recordedSizes{};
std::atomic<std::size_t> recordedCount{0};

void* Allocate(std::size_t size);

} // namespace

// Every allocation while a stretch is counted comes through here: a place for a breakpoint.
extern "C" [[gnu::noinline]] void SteadyFrameAllocation(std::size_t size) {
    const std::size_t slot = recordedCount.fetch_add(1, std::memory_order_relaxed);
    if (slot < kRecorded) {
        recordedSizes[slot] = size;
    }
    asm volatile("" ::: "memory"); // keeps the call, for the breakpoint
}

namespace {

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (recording.load(std::memory_order_relaxed)) {
        SteadyFrameAllocation(size);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (recording.load(std::memory_order_relaxed)) {
        SteadyFrameAllocation(size);
    }
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

// The replaced global operator new and delete, plain and over-aligned (the array and nothrow
// forms of the library come here too). g++ cannot see that delete frees with free() as well.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The stretch counted starts at 10.2 s, after the last event of the start-up (the run is the
// same every time: a fixed frame time and the headless seed). The intro ends at 6 s (frames 360
// and 361 make the play HUD and the first of the wave) and the zombies of a wave come out
// every half second after it. Then, in Level4 and Level7, the outbreak overlay (the level
// HUD's ObjectController) shows for 4 s: each second its clock, the device's date and time, is
// formatted in the device's locale through a string stream (2 allocations). None of those is a
// steady frame. From 12.5 s (frame 752 in Level8, 782 in Level7, 783 in Level4 and Level5) the
// zombies reach the guard, who stands still here, and strike him: the attack's routine, the
// scheduler's entry for it, the "Zombie hit player" log line and the pad's rumble all reuse
// room made before.
constexpr int kStartUpFrames = 612;
constexpr int kSteadyFrames = 120;
// Past the stretch above, a minute more: in Levels 4, 5, 7 and 8 the zombies reach the guard
// and strike him again and again, until he falls (frame 4611 at the earliest, in Level8). His
// fall ends the shift: the card's texts are written and the progress is saved, once.
constexpr int kFightFrames = 3600;

// Opens `scene` as the game opens it, on `runtime`.
void OpenAsTheGameDoes(PlatformRuntime& runtime, AudioSession& audio, const char* scene) {
    (void)audio; // the silent device lives as long as the run
    std::string error;
    ASSERT_TRUE(Layers::LoadTable(Assets::Root() + "/layers.json", error)) << error;
    Debug::SetEchoToConsole(false);
    runtime.Install(std::make_unique<PreferenceService>(PreferenceStore::Open(":memory:")));
    Random::InitState(0);
    ASSERT_TRUE(runtime.LoadBuildList(error)) << error;
    ASSERT_TRUE(runtime.OpenScene(SceneRequest::ByName(scene), error)) << error;
}

// Steps `frames` frames while counting; the failure text names the frames that allocated and
// the first sizes asked for, empty when none did.
std::string CountedFrames(PlatformRuntime& runtime, int frames, int firstFrame) {
    // The counter is live: this program's operator new is the one the runtime calls.
    const std::uint64_t probe = allocations.load();
    ::operator delete(::operator new(16));
    if (allocations.load() == probe) {
        return "the replaced operator new is not in use";
    }
    std::vector<std::uint64_t> perFrame(static_cast<std::size_t>(frames));
    recordedCount.store(0);
    recording.store(true);
    for (int i = 0; i < frames; ++i) {
        const std::uint64_t before = allocations.load();
        runtime.Step(kFrame);
        perFrame[static_cast<std::size_t>(i)] = allocations.load() - before;
    }
    recording.store(false);

    std::uint64_t total = 0;
    std::ostringstream report;
    for (int i = 0; i < frames; ++i) {
        if (const std::uint64_t n = perFrame[static_cast<std::size_t>(i)]; n != 0) {
            total += n;
            report << " frame " << firstFrame + i << ": " << n << ";";
        }
    }
    if (total == 0) {
        return {};
    }
    report << " first sizes (bytes):";
    const std::size_t recorded = std::min(recordedCount.load(), kRecorded);
    for (std::size_t i = 0; i < recorded; ++i) {
        report << " " << recordedSizes[i];
    }
    return std::to_string(total) + " allocations:" + report.str();
}

class SteadyFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(SteadyFrames, DoNotAllocate) {
    PlatformRuntime runtime;
    AudioSession audio(true);
    ASSERT_NO_FATAL_FAILURE(OpenAsTheGameDoes(runtime, audio, GetParam()));
    for (int i = 0; i < kStartUpFrames; ++i) {
        runtime.Step(kFrame);
    }
    EXPECT_EQ(CountedFrames(runtime, kSteadyFrames, kStartUpFrames), "")
        << GetParam() << " over " << kSteadyFrames << " steady frames";
    EXPECT_EQ(CountedFrames(runtime, kFightFrames, kStartUpFrames + kSteadyFrames), "")
        << GetParam() << " over the " << kFightFrames << " frames that follow";
}

// A found mark: the frame the beam finds it, and the seconds of its glow and of the alert that
// follow. In Level2 the guard lets Marco in, who carries a mark on his forearm, and a found
// mark also starts the virus alert's routine; in Level3 he lets Tom in, sends him to the safe
// zone and lets Aisha in, with a mark on her upper arm, and no alert shows. The scanner's fire
// point is put in front of the mark (as a scenario's place and lookat do). The hint the alert
// leaves in Level2 is text the HUD has not shown before, and is not counted.
struct MarkCase {
    const char* scene;
    std::vector<std::pair<double, KeyCode>> taps; // at what second, which key
    double settled;                               // when the person stands inside
    bool alert;                                   // whether the find starts the alert
};

class FoundMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(FoundMark, DoesNotAllocate) {
    const MarkCase& c = GetParam();
    PlatformRuntime runtime;
    AudioSession audio(true);
    ASSERT_NO_FATAL_FAILURE(OpenAsTheGameDoes(runtime, audio, c.scene));
    int frame = 0;
    const auto runTo = [&](double seconds) {
        for (; frame * kFrame < seconds; ++frame) {
            runtime.Step(kFrame);
        }
    };
    const auto tap = [&](KeyCode key) {
        for (const InputEvent::Kind kind : {InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}) {
            InputEvent event{};
            event.kind = kind;
            event.key = key;
            runtime.Get<InputState>().QueueEvent(event);
            runtime.Step(kFrame);
            ++frame;
        }
    };
    for (const auto& [seconds, key] : c.taps) {
        runTo(seconds);
        tap(key);
    }
    runTo(c.settled);

    // The person let in, through the queue's reflected field (as a scenario reaches it).
    ASSERT_TRUE(QueueManager::instance);
    const FieldInfo* inside = QueueManager::StaticType().FindField("currentInsideCharacter");
    ASSERT_NE(inside, nullptr);
    const auto& person =
        *static_cast<const Ref<CharacterAI>*>(inside->address(QueueManager::instance.get()));
    ASSERT_TRUE(person) << c.scene;
    Transform* mark = nullptr;
    for (Transform* t : person->gameObject()->GetComponentsInChildren<Transform>(true)) {
        if (t->gameObject()->name() == "VirusMark1") {
            mark = t;
        }
    }
    ASSERT_NE(mark, nullptr) << c.scene;
    GunShootCloth* scanner = SceneManager::GetActiveScene().FindObjectOfType<GunShootCloth>();
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(MarkGlowPool::Instance);
    Transform* firePoint = scanner->firePoint.get();
    // A first scan of the person's clothes, away from the mark: the beam's first use takes its
    // room (the see-through circle's properties, the beam's particles), as BM_FirstScanFrame
    // measures; the find is counted after it.
    const Transform* body = person->transform();
    const glm::vec3 chest = body->position() + glm::vec3(0.0f, 1.3f, 0.0f);
    firePoint->setPosition(chest + body->forward() * 0.5f);
    firePoint->setRotation(Rotation::LookRotation(-body->forward(), {0.0f, 1.0f, 0.0f}));
    for (int i = 0; i < 10; ++i, ++frame) {
        runtime.Step(kFrame);
    }
    ASSERT_TRUE(mark->gameObject()->activeSelf()) << c.scene << ": the first scan found the mark";
    firePoint->setPosition(mark->position() + mark->forward() * 0.4f);
    firePoint->setRotation(Rotation::LookRotation(-mark->forward(), {0.0f, 1.0f, 0.0f}));

    EXPECT_EQ(CountedFrames(runtime, 1, frame), "") << c.scene << ": the frame of the find";
    EXPECT_FALSE(mark->gameObject()->activeSelf());
    EXPECT_EQ(scanner->alertActive, c.alert) << c.scene;
    ASSERT_TRUE(MarkGlowPool::Instance->glows[0]->isShowing());
    EXPECT_EQ(CountedFrames(runtime, 70, frame + 1), "") << c.scene << ": the glow's second";
    EXPECT_FALSE(MarkGlowPool::Instance->glows[0]->isShowing());
    // The alert flashes for 2 s from the find and leaves its hint a second later (frame 180).
    EXPECT_EQ(CountedFrames(runtime, 100, frame + 71), "") << c.scene << ": the alert's time";
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutTheAlert, FoundMark,
    ::testing::Values(
        MarkCase{"Level2", {{7.0, KeyCode::N}}, 15.0, true},
        MarkCase{"Level3",
                 {{7.0, KeyCode::N}, {15.5, KeyCode::F}, {16.0, KeyCode::J}, {20.0, KeyCode::N}},
                 28.0,
                 false}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.scene); });

// The answer to a shot that hits a zombie, in the same stretch of Level5: the health's hit (its
// sound, and the zombie's flinch), the crosshair's marks, the kill sound, a pooled impact, and
// blows on the guard's bar for the damage vignette. One round first, since the first play of a
// sound or a spray may take its room; after that, a hit every 10 frames must not allocate. (The
// shot itself, its projectile, muzzle flash and tracer, is HeldFire's.)
TEST(ShotHitFeedback, DoesNotAllocate) {
    std::string error;
    ASSERT_TRUE(Layers::LoadTable(Assets::Root() + "/layers.json", error)) << error;
    Debug::SetEchoToConsole(false);

    PlatformRuntime runtime;
    runtime.Install(std::make_unique<PreferenceService>(PreferenceStore::Open(":memory:")));
    Random::InitState(0);
    AudioSession audio(true);
    ASSERT_TRUE(runtime.LoadBuildList(error)) << error;
    ASSERT_TRUE(runtime.OpenScene(SceneRequest::ByName("Level5"), error)) << error;
    for (int i = 0; i < kStartUpFrames; ++i) {
        runtime.Step(kFrame);
    }
    GameObject* zombie = GameObject::Find("Zombies/Zombie1");
    ASSERT_NE(zombie, nullptr);
    ASSERT_TRUE(zombie->activeInHierarchy());
    auto* health = zombie->GetComponent<ObjectHealth>();
    ASSERT_NE(health, nullptr);
    GameManager* level = GameManager::Instance.get();
    ASSERT_TRUE(level != nullptr && level->playerHealth);
    ASSERT_GE(ShotHitEvent::listenerCount(), 2u) << "the marks and the impacts are not listening";

    auto hit = [&](int frame) {
        health->TakeDamage(1);
        const glm::vec3 wound = zombie->transform()->position() + glm::vec3(0.0f, 1.2f, 0.0f);
        ShotHitEvent::Raise(ShotHit{health, wound, {0, 0, -1}, {0, 0, 1}, frame % 40 == 0});
        level->playerHealth->fillAmount -= 0.009f;
    };
    for (int i = 0; i < 40; ++i) {
        if (i % 10 == 0) {
            hit(i);
        }
        runtime.Step(kFrame);
    }

    std::uint64_t total = 0;
    recordedCount.store(0);
    recording.store(true);
    for (int i = 0; i < kSteadyFrames - 40; ++i) {
        const std::uint64_t before = allocations.load();
        if (i % 10 == 0) {
            hit(i);
        }
        runtime.Step(kFrame);
        total += allocations.load() - before;
    }
    recording.store(false);
    std::ostringstream sizes;
    const std::size_t recorded = std::min(recordedCount.load(), kRecorded);
    for (std::size_t i = 0; i < recorded; ++i) {
        sizes << " " << recordedSizes[i];
    }
    EXPECT_EQ(total, 0u) << "hits on a zombie allocated; first sizes (bytes):" << sizes.str();
}

// Held fire with the rifle in Level4, ten shots a second: each shot makes a projectile, a
// muzzle flash and a tracer, and a shot that hits leaves the material's mark. All of them come
// from the level's pool. A first magazine's worth fills the rooms that the first uses take (the
// crate's list of children, the particles of a first spray); the counted second of fire after
// it must not allocate, at the crate and at the open sky.
class HeldFire : public ::testing::TestWithParam<bool> {};

TEST_P(HeldFire, DoesNotAllocate) {
    const bool atTheCrate = GetParam();
    PlatformRuntime runtime;
    AudioSession audio(true);
    ASSERT_NO_FATAL_FAILURE(OpenAsTheGameDoes(runtime, audio, "Level4"));
    for (int i = 0; i < kStartUpFrames; ++i) {
        runtime.Step(kFrame);
    }
    GameObject* crate = GameObject::Find("Destructibles/WoodCrate1");
    auto* inventory = SceneManager::GetActiveScene().FindObjectOfType<WeaponInventory>(true);
    ASSERT_TRUE(crate != nullptr && inventory != nullptr && ObjectSwitcher::instance);
    ASSERT_TRUE(PrefabPool::Instance) << "the level has no pool for its shots";
    ObjectSwitcher::instance->SwitchToGun();
    inventory->Select(1);
    for (int i = 0; i < 30; ++i) {
        runtime.Step(kFrame);
    }
    GunScript* rifle = inventory->weapons[1].get();
    ASSERT_TRUE(rifle != nullptr && rifle->fireStyle == FireStyle::Auto && rifle->bulletSpawn);
    rifle->magazineSize = 1000;
    rifle->bulletsInMagazine = 1000;
    auto* health = crate->GetComponent<ObjectHealth>();
    health->currentHealth = 1000000;
    Transform* muzzle = rifle->bulletSpawn.get();
    const glm::vec3 target = atTheCrate
                                 ? crate->transform()->position() + glm::vec3(0.0f, 0.4f, 0.0f)
                                 : muzzle->position() + glm::vec3(0.0f, 50.0f, 10.0f);
    runtime.Get<InputState>().QueueEvent(
        {InputEvent::Kind::ButtonDown, KeyCode::None, "Fire1", 0.0f});
    // The aim is put back every frame: the recoil and the crosshair's aim turn the muzzle.
    const auto aimedFrames = [&](int frames, int firstFrame, bool counted) {
        std::uint64_t total = 0;
        std::ostringstream report;
        for (int i = 0; i < frames; ++i) {
            muzzle->setRotation(Rotation::LookRotation(target - muzzle->position()));
            rifle->aimAtCrosshair = false;
            const std::uint64_t before = allocations.load();
            runtime.Step(kFrame);
            if (const std::uint64_t n = allocations.load() - before; counted && n != 0) {
                total += n;
                report << " frame " << firstFrame + i << ": " << n << ";";
            }
        }
        return total == 0 ? std::string() : std::to_string(total) + " allocations:" + report.str();
    };
    const std::int32_t roundsBefore = rifle->bulletsInMagazine;
    const std::int32_t healthBefore = health->currentHealth;
    aimedFrames(180, 0, false);
    recordedCount.store(0);
    recording.store(true);
    const std::string counted = aimedFrames(60, 180, true);
    recording.store(false);
    std::ostringstream sizes;
    for (std::size_t i = 0; i < std::min(recordedCount.load(), kRecorded); ++i) {
        sizes << " " << recordedSizes[i];
    }
    const int shots = roundsBefore - rifle->bulletsInMagazine;
    EXPECT_GE(shots, 38) << "the rifle did not keep firing";
    EXPECT_EQ(health->currentHealth < healthBefore, atTheCrate) << "hit or miss as aimed";
    EXPECT_EQ(counted, "") << (atTheCrate ? "fire at the crate" : "fire at the sky")
                           << "; first sizes (bytes):" << sizes.str();
}

INSTANTIATE_TEST_SUITE_P(HitAndMiss, HeldFire, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AtTheCrate" : "AtTheSky");
                         });

// A drawn frame: the scene, its shadows and the HUD's text, offscreen as the benchmarks draw
// them (where this machine has no GL the case is skipped). The level runs headless to its
// steady stretch, then is drawn; the first drawn frames upload what the view holds.
class RenderedFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderedFrames, DoNotAllocate) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 360;
    PlatformRuntime runtime;
    AudioSession audio(true);
    ASSERT_NO_FATAL_FAILURE(OpenAsTheGameDoes(runtime, audio, GetParam()));
    for (int i = 0; i < kStartUpFrames - 30; ++i) {
        runtime.Step(kFrame);
    }
    std::string error;
    Screen::SetSize(kWidth, kHeight);
    std::unique_ptr<Window> window =
        Window::Open(Window::Kind::Offscreen, {kWidth, kHeight}, false, error);
    if (!window) {
        GTEST_SKIP() << "no offscreen GL: " << error;
    }
    auto renderer = std::make_unique<GlRenderer>();
    ASSERT_EQ(renderer->error(), "");
    runtime.AddHooks(renderer.get());
    for (int i = 0; i < 30; ++i) {
        runtime.Step(kFrame);
    }
    const std::string counted = CountedFrames(runtime, 30, kStartUpFrames);
    // Reading a pixel back waits for the frames drawn.
    (void)ReadFramebuffer(1, 1);
    runtime.RemoveHooks(renderer.get());
    renderer.reset();
    window.reset();
    Screen::SetSize(1280, 720);
    EXPECT_EQ(counted, "") << GetParam() << " drawn";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, RenderedFrames,
                         ::testing::Values("MainMenu", "Level1", "Level2", "Level3", "Level4",
                                           "Level5", "Level6", "Level7", "Level8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(EveryScene, SteadyFrames,
                         ::testing::Values("MainMenu", "Level1", "Level2", "Level3", "Level4",
                                           "Level5", "Level6", "Level7", "Level8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
