// The frame order and the lifecycle hooks, as game components experience them.
#include "TestComponents.h"
#include "platform/PlatformRuntime.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/Objects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Starts a one-frame routine and a delayed call from Start, so one frame shows every phase.
class PhaseProbe : public Recorder {
    REFLECT_COMPONENT(PhaseProbe)
public:
    // The base Start writes the journal line, so it goes first. The routine runs at once up to its
    // NextFrame, and the call falls due at 0.01, within the next 0.02 step: both therefore show in
    // frame 1 and not in frame 0.
    void Start() override {
        Recorder::Start();
        StartCoroutine(WaitAFrame());
        Invoke("Ping", 0.01f);
    }

private:
    Routine WaitAFrame() {
        co_await NextFrame{};
        // Only the resumption is journalled, so the line marks the phase in which waiting routines
        // continue.
        Journal().push_back(name() + ".Routine");
    }
};

} // namespace

// Adds no methods of its own: the "Ping" that Invoke looks up by name comes from Recorder.
REFLECT_BEGIN(PhaseProbe, Recorder) {}

namespace {

class RuntimeLifecycle : public ::testing::Test {
protected:
    // The journal is static and outlives each test, so entries left by an earlier one would
    // otherwise fail the first expectation.
    void SetUp() override { Recorder::Journal().clear(); }
    // Copies and empties the journal, so each expectation sees just the hooks called since the
    // previous take.
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> j = Recorder::Journal();
        Recorder::Journal().clear();
        return j;
    }
    PlatformRuntime runtime;
};

TEST_F(RuntimeLifecycle, OneFrameRunsThePhasesInOrder) {
    auto scene = std::make_unique<Scene>("Test");
    scene->CreateGameObject("A")->AddComponent<PhaseProbe>();
    runtime.StartScene(std::move(scene));
    // StartScene itself wakes and enables the active objects, before any Step; Start is left for
    // the first frame.
    EXPECT_THAT(TakeJournal(), ElementsAre("A.Awake", "A.OnEnable"));

    runtime.Step(0.02); // frame 0 stands at time 0: no fixed step yet
    EXPECT_THAT(TakeJournal(), ElementsAre("A.Start", "A.Update", "A.LateUpdate", "A.OnGUI"));

    runtime.Step(0.02); // one fixed step of 0.02, the call due at 0.01, the routine's frame
    EXPECT_THAT(TakeJournal(), ElementsAre("A.FixedUpdate", "A.Update", "A.Ping", "A.Routine",
                                           "A.LateUpdate", "A.OnGUI"));
}

TEST_F(RuntimeLifecycle, InactiveObjectsWakeAtTheirFirstActivation) {
    auto scene = std::make_unique<Scene>("Test");
    GameObject* early = scene->CreateGameObject("Early");
    early->AddComponent<Recorder>();
    GameObject* late = scene->CreateGameObject("Late");
    late->AddComponent<Recorder>();
    // Switched off before StartScene, so the component has not been woken yet and its first Awake
    // is still to come.
    late->SetActive(false);
    // Active itself, but under an inactive parent: it sleeps until the parent is activated and
    // then wakes right after it.
    GameObject* child = scene->CreateGameObject("Child", late->transform());
    child->AddComponent<Recorder>();
    runtime.StartScene(std::move(scene));
    EXPECT_THAT(TakeJournal(), ElementsAre("Early.Awake", "Early.OnEnable"));

    runtime.Step(1.0 / 60);
    TakeJournal();
    late->SetActive(true); // wakes the subtree at once; Start waits for the next frame
    EXPECT_THAT(TakeJournal(),
                ElementsAre("Late.Awake", "Late.OnEnable", "Child.Awake", "Child.OnEnable"));
    // Each phase finishes for all objects before the next begins, so both Starts come before even
    // Early's Update. No FixedUpdate appears because the clock stands at 1/60 s, about 0.017,
    // short of the first fixed step at 0.02.
    runtime.Step(1.0 / 60);
    EXPECT_THAT(TakeJournal(),
                ElementsAre("Late.Start", "Child.Start", "Early.Update", "Late.Update",
                            "Child.Update", "Early.LateUpdate", "Late.LateUpdate",
                            "Child.LateUpdate", "Early.OnGUI", "Late.OnGUI", "Child.OnGUI"));

    late->SetActive(false);
    EXPECT_THAT(TakeJournal(), ElementsAre("Late.OnDisable", "Child.OnDisable"));
    late->SetActive(true); // Awake and Start happen once in a component's life
    EXPECT_THAT(TakeJournal(), ElementsAre("Late.OnEnable", "Child.OnEnable"));
}

TEST_F(RuntimeLifecycle, DisabledComponentSkipsUpdatesButKeepsItsObjectAwake) {
    // The third Step below reaches 2/60 s, about 0.033, and would pass the 0.02 fixed step,
    // putting a FixedUpdate into the expected journal.
    runtime.clock().fixedDeltaTime = 100.0; // no fixed steps in this test
    auto scene = std::make_unique<Scene>("Test");
    auto* recorder = scene->CreateGameObject("A")->AddComponent<Recorder>();
    runtime.StartScene(std::move(scene));
    runtime.Step(1.0 / 60);
    TakeJournal();
    recorder->setEnabled(false);
    runtime.Step(1.0 / 60);
    // The one entry comes from switching the component off; the whole frame that follows adds
    // none.
    EXPECT_THAT(TakeJournal(), ElementsAre("A.OnDisable"));
    recorder->setEnabled(true);
    runtime.Step(1.0 / 60);
    // Enabling again repeats OnEnable but neither Awake nor Start.
    EXPECT_THAT(TakeJournal(), ElementsAre("A.OnEnable", "A.Update", "A.LateUpdate", "A.OnGUI"));
}

TEST_F(RuntimeLifecycle, DestroyHappensAtTheEndOfTheFrameAndOnlyAwokenComponentsHearIt) {
    auto scene = std::make_unique<Scene>("Test");
    GameObject* a = scene->CreateGameObject("A");
    a->AddComponent<Recorder>();
    GameObject* sleeper = scene->CreateGameObject("Sleeper");
    sleeper->AddComponent<Recorder>();
    sleeper->SetActive(false);
    runtime.StartScene(std::move(scene));
    runtime.Step(1.0 / 60);
    TakeJournal();

    // Taken before the destruction because the raw pointers dangle after the next Step, while a
    // Ref can still be asked.
    Ref<GameObject> ref = a;
    Ref<GameObject> sleeperRef = sleeper;
    Destroy(a);
    Destroy(sleeper);
    EXPECT_TRUE(ref); // still there for the rest of the frame
    // Destroy was called between frames, so the object lives through Update and LateUpdate of this
    // one. It goes before the GUI phase, which is why no A.OnGUI is expected.
    runtime.Step(1.0 / 60);
    EXPECT_THAT(TakeJournal(),
                ElementsAre("A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(sleeperRef); // never awake: gone without a word
}

TEST_F(RuntimeLifecycle, DelayedDestroyWaitsForScaledTime) {
    auto scene = std::make_unique<Scene>("Test");
    GameObject* a = scene->CreateGameObject("A");
    runtime.StartScene(std::move(scene));
    Ref<GameObject> ref = a;
    // Asked for at time 0, before the first frame, so it falls due at 0.2. Frame 0 stands at time
    // 0, which makes the thirteenth Step, frame 12, the one that reaches 12/60.
    Destroy(a, 0.2f);
    for (int frame = 0; frame < 12; ++frame) { // frames 0..11 reach time 11/60 < 0.2
        runtime.Step(1.0 / 60);
    }
    EXPECT_TRUE(ref);
    runtime.Step(1.0 / 60); // time 0.2
    EXPECT_FALSE(ref);
}

TEST_F(RuntimeLifecycle, WeakReferencesReadEmptyAfterASceneChange) {
    auto first = std::make_unique<Scene>("First");
    GameObject* a = first->CreateGameObject("A");
    auto* recorder = a->AddComponent<Recorder>();
    runtime.StartScene(std::move(first));
    // One reference each to an object, a component and a transform, since all three kinds must
    // notice the loss of their target.
    Ref<GameObject> objectRef = a;
    Ref<Recorder> componentRef = recorder;
    Ref<Transform> transformRef = a->transform();
    ASSERT_TRUE(objectRef && componentRef && transformRef);

    // Replaces the scene at once, with no Step needed, unlike RequestScene. The raw pointers `a`
    // and `recorder` are dead from here on.
    runtime.StartScene(std::make_unique<Scene>("Second"));
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(componentRef.get(), nullptr);
}

TEST_F(RuntimeLifecycle, FindsByTagAndTypeAndAcrossTheHierarchy) {
    auto scene = std::make_unique<Scene>("Test");
    GameObject* root = scene->CreateGameObject("Root");
    GameObject* mid = scene->CreateGameObject("Mid", root->transform());
    GameObject* leaf = scene->CreateGameObject("Leaf", mid->transform());
    leaf->setTag("Player");
    auto* leafRecorder = leaf->AddComponent<Recorder>();
    auto* rootRecorder = root->AddComponent<Recorder>();
    GameObject* hidden = scene->CreateGameObject("Hidden");
    hidden->setTag("Player");
    auto* hiddenRecorder = hidden->AddComponent<Recorder>();
    // Carries the same tag and component as the leaf, so each search below shows whether it skips
    // inactive objects.
    hidden->SetActive(false);
    // Taken before the move empties `scene`; the object itself lives on in the runtime.
    Scene* running = scene.get();
    runtime.StartScene(std::move(scene));

    EXPECT_EQ(GameObject::FindWithTag("Player"), leaf);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    // Mid has no Recorder, so the search climbs to the root. From the leaf, two lines down, it
    // stops at once: the search begins with the object itself.
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), rootRecorder);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), leafRecorder);
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), leafRecorder);
    // Two of the three recorders are on active objects; passing true adds the hidden one, which
    // comes last.
    EXPECT_EQ(running->FindObjectsOfType<Recorder>().size(), 2u);
    EXPECT_EQ(running->FindObjectsOfType<Recorder>(true).size(), 3u);
    EXPECT_EQ(running->FindObjectsOfType<Recorder>(true).back(), hiddenRecorder);
    EXPECT_EQ(running->FindByPath("Root/Mid/Leaf"), leaf);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr); // Find sees active objects only
    // Even when asked directly, an inactive object does not offer its own component unless true is
    // passed.
    EXPECT_EQ(hidden->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Recorder>(true), hiddenRecorder);
}

TEST_F(RuntimeLifecycle, SceneChangeRequestedMidFrameHappensAtItsEnd) {
    runtime.SetBuildList({"First", "Second"});
    auto first = std::make_unique<Scene>("First", 0);
    first->CreateGameObject("A")->AddComponent<Recorder>();
    runtime.StartScene(std::move(first));
    runtime.Step(1.0 / 60);
    TakeJournal();
    // A scene file is needed for a build scene; a file request shows the same timing.
    runtime.RequestScene(SceneRequest::ByFile(CHECKPOINT_TEST_DATA "/small_scene.json"));
    // The request is only noted: the old scene stays active until the next Step has run its frame.
    EXPECT_EQ(runtime.activeScene()->name(), "First");
    runtime.Step(1.0 / 60);
    // The old scene still gets its Update and LateUpdate, then is torn down before OnGUI, at the
    // same point where Destroy takes effect.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
    EXPECT_EQ(runtime.activeScene()->name(), "Small");
}

TEST_F(RuntimeLifecycle, RefusedSceneLeavesThePlayerWhereTheyAre) {
    auto first = std::make_unique<Scene>("First");
    first->CreateGameObject("A")->AddComponent<Recorder>();
    runtime.StartScene(std::move(first));
    // This test sets no build list and no scene has that name, so the request is accepted here and
    // fails only when the Step tries to carry it out.
    runtime.RequestScene(SceneRequest::ByName("Nowhere"));
    runtime.Step(1.0 / 60);
    // The failure must come before the old scene is given up; otherwise the run would be left with
    // no scene at all.
    EXPECT_EQ(runtime.activeScene()->name(), "First");
    EXPECT_TRUE(Debug::CaptureContains("Scene 'Nowhere' couldn't be loaded"));
}

} // namespace
