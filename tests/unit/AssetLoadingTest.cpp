// Loading assets from several threads: one load of each asset however many ask for it at once,
// prefetches that leave faults for the Load that follows to report in its own words, a cache
// cleared with no load left under way, and scenes whose assets are read on the workers getting
// every asset and reporting a broken one exactly as a load on one thread does.
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFile.h"
#include "platform/core/MeshFile.h"
#include "platform/core/Scene.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/CollisionMesh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// ---- the cache itself, with loaders that record each call ----

class ProbeAsset : public Asset {};

// What the probe loaders were asked for, and where.
struct Probe {
    // Guards the two maps, which loaders on worker threads write while the test reads them. The
    // running count is atomic and needs no lock.
    std::mutex mutex;
    std::map<std::string, int> calls;
    std::map<std::string, std::thread::id> lastThread;
    std::atomic<int> running{0};

    // Leaves the running count alone, since it is meant to drop to zero by itself once the loads
    // are over.
    void Reset() {
        std::lock_guard lock(mutex);
        calls.clear();
        lastThread.clear();
    }
    int Calls(const std::string& name) {
        std::lock_guard lock(mutex);
        // Looks before indexing, because operator[] would add an entry for a name that was never
        // loaded.
        return calls.count(name) != 0 ? calls[name] : 0;
    }
    std::thread::id LastThread(const std::string& name) {
        std::lock_guard lock(mutex);
        // A name never loaded gives a default id, which equals that of no running thread.
        return lastThread[name];
    }
};

Probe& probe() {
    // A function-local static is built on first use, and the language makes that first use
    // thread-safe, so whichever thread loads first can create it.
    static Probe instance;
    return instance;
}

// "broken..." fails with a message, "throws..." throws, anything else is built. Each call
// lasts a little, so that requests from several threads overlap.
std::shared_ptr<Asset> ProbeLoad(const std::string& name, std::string& error) {
    Probe& p = probe();
    p.running.fetch_add(1);
    {
        std::lock_guard lock(p.mutex);
        ++p.calls[name];
        p.lastThread[name] = std::this_thread::get_id();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    // Lowered before the failing branches, so a loader that returns null or throws does not leave
    // the count raised.
    p.running.fetch_sub(1);
    if (name.starts_with("broken")) {
        error = "cannot make " + name;
        return nullptr;
    }
    if (name.starts_with("throws")) {
        throw std::runtime_error("thrown for " + name);
    }
    return std::make_shared<ProbeAsset>();
}

constexpr const char* kAnyThread = "probe-any";
constexpr const char* kMainThread = "probe-main";

// Registers both probe kinds while static objects are initialised, before any test runs. They
// share one loader function and differ only in where it may run: the second kind leaves the
// threads argument out and so is not loaded in the background.
const bool kProbesRegistered = [] {
    Assets::RegisterLoader(kAnyThread, ProbeLoad, Assets::Threads::Any);
    Assets::RegisterLoader(kMainThread, ProbeLoad);
    return true;
}();

class AssetLoads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kProbesRegistered);
        // The order matters: clearing waits for loads still under way, so none of them can add to
        // the counts after Reset.
        Assets::ClearCache();
        probe().Reset();
    }
    // Leaves no probe assets in the process-wide cache for the tests that follow.
    void TearDown() override { Assets::ClearCache(); }

    static std::vector<std::string> Names(const std::string& stem, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(stem + std::to_string(i));
        }
        return names;
    }
};

TEST_F(AssetLoads, APrefetchedAssetIsLoadedOnceAndSharedByEveryLoad) {
    const auto names = Names("asset", 30);
    for (const std::string& name : names) {
        // Asking twice must not start a second load, whether the first one is waiting, running or
        // finished by then.
        Assets::Prefetch(kAnyThread, name);
        Assets::Prefetch(kAnyThread, name);
    }
    for (const std::string& name : names) {
        std::string error;
        const auto first = Assets::Load(kAnyThread, name, error);
        ASSERT_NE(first, nullptr) << name << ": " << error;
        EXPECT_EQ(first->name(), name);
        // The same pointer, not an equal copy: the cache hands out one shared object.
        EXPECT_EQ(Assets::Load(kAnyThread, name, error), first);
        // Two prefetches and two loads, but one run of the loader.
        EXPECT_EQ(probe().Calls(name), 1) << name;
    }
}

TEST_F(AssetLoads, APrefetchThatFailsLeavesTheFaultToTheLoadThatFollows) {
    struct Case {
        const char* kind;
        const char* name;
        const char* error;
    };
    // Covers a loader that fails on a worker, one that is not prefetched, a name that leaves the
    // assets folder and a kind nobody registered. Prefetch has no way to report any of these, so
    // it must stay silent and let Load give the full message.
    const Case cases[] = {
        {kAnyThread, "broken-a", "cannot make broken-a"},
        {kMainThread, "broken-b", "cannot make broken-b"},
        {kAnyThread, "../outside",
         "'../outside' is not a probe-any name: asset names are relative paths inside their "
         "folder under assets/"},
        {"no-such-kind", "anything", "no loader for assets of kind 'no-such-kind'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets::Prefetch(c.kind, c.name);
        // Asked twice: a fault is not kept, each Load meets it anew.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string error;
            EXPECT_EQ(Assets::Load(c.kind, c.name, error), nullptr);
            EXPECT_EQ(error, c.error);
        }
    }
    // The name is refused before the loader is called, so no loader has to check for paths that
    // climb out of its folder.
    EXPECT_EQ(probe().Calls("../outside"), 0);
}

TEST_F(AssetLoads, ALoaderThatThrowsThrowsToTheLoadAndNotOnAWorker) {
    // An exception that escaped a worker's thread function would end the whole process, so the
    // prefetch has to contain it.
    Assets::Prefetch(kAnyThread, "throws-x");
    std::string error;
    EXPECT_THROW(Assets::Load(kAnyThread, "throws-x", error), std::runtime_error);
    // The key is free again: the next request runs the loader again, and meets the same fault.
    EXPECT_THROW(Assets::Load(kAnyThread, "throws-x", error), std::runtime_error);
    // A loader that threw must not block later loads of other assets.
    const auto ok = Assets::Load(kAnyThread, "after-throws", error);
    EXPECT_NE(ok, nullptr) << error;
}

TEST_F(AssetLoads, ManyThreadsAskingAtOnceShareOneLoadOfEachAsset) {
    const auto names = Names("shared", 40);
    constexpr int kThreads = 8;
    // Sized before the threads start, and each thread writes only to its own row, so the results
    // need no lock.
    std::vector<std::vector<std::shared_ptr<Asset>>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::size_t> order(names.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = i;
            }
            // Each thread visits the names in its own order, so some ask for an asset first while
            // others arrive during or after its load. Seeding with the thread number keeps the
            // orders the same from run to run.
            std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            got[t].resize(names.size());
            for (std::size_t i : order) {
                // Half of the threads prefetch first, which mixes background loads with direct
                // ones for the same name.
                if (t % 2 == 0) {
                    Assets::Prefetch(kAnyThread, names[i]);
                }
                std::string error;
                // Threads 0, 3 and 6 ask for the main-thread kind and the others for the other
                // kind. The restriction concerns prefetching only: a Load runs on whichever thread
                // calls it.
                got[t][i] = Assets::Load(t % 3 == 0 ? kMainThread : kAnyThread, names[i], error);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Two kinds, each loaded once for the name.
        EXPECT_EQ(probe().Calls(names[i]), 2);
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_NE(got[t][i], nullptr);
            // Threads 0 and 1 stand for the two kinds, so each result is compared with that of a
            // thread that asked for the same kind.
            EXPECT_EQ(got[t][i], got[t % 3 == 0 ? 0 : 1][i]);
        }
        // The kind is part of what identifies an asset: the same name under two kinds gives two
        // objects.
        EXPECT_NE(got[0][i], got[1][i]);
    }
}

TEST_F(AssetLoads, AKindForTheMainThreadIsNeverPrefetched) {
    Assets::Prefetch(kMainThread, "main-only");
    Assets::ClearCache(); // waits for anything under way
    EXPECT_EQ(probe().Calls("main-only"), 0);
    // With nothing loaded ahead, this call has to run the loader itself, on the test's own thread.
    std::string error;
    ASSERT_NE(Assets::Load(kMainThread, "main-only", error), nullptr) << error;
    EXPECT_EQ(probe().LastThread("main-only"), std::this_thread::get_id());
}

TEST_F(AssetLoads, APrefetchRunsOnAWorkerWhereThereAreThreads) {
    if (!Assets::CanPrefetch()) {
        GTEST_SKIP() << "no worker threads here";
    }
    Assets::Prefetch(kAnyThread, "background");
    // Waits up to about ten seconds for a worker to begin. Without the wait, Load could get there
    // first and run the loader on this thread, and the last check would fail. The count rises as
    // the loader starts, so Load may still join a load in progress.
    for (int wait = 0; wait < 10000 && probe().Calls("background") == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string error;
    ASSERT_NE(Assets::Load(kAnyThread, "background", error), nullptr) << error;
    EXPECT_EQ(probe().Calls("background"), 1);
    EXPECT_NE(probe().LastThread("background"), std::this_thread::get_id());
}

TEST_F(AssetLoads, ClearingTheCacheWaitsForLoadsUnderWayAndKeepsNoneOfThem) {
    const auto names = Names("cleared", 40);
    // Repeated because how many prefetches have started when the cache is cleared varies with
    // thread timing.
    for (int round = 0; round < 5; ++round) {
        for (const std::string& name : names) {
            Assets::Prefetch(kAnyThread, name);
        }
        Assets::ClearCache();
        // Read right after clearing: had ClearCache returned early, a worker could still be inside
        // the loader here.
        EXPECT_EQ(probe().running.load(), 0);
        for (const std::string& name : names) {
            // Not in the cache, and nothing of the prefetch lands there later: this Load runs
            // the loader once more, and no other run follows it.
            const int before = probe().Calls(name);
            std::string error;
            ASSERT_NE(Assets::Load(kAnyThread, name, error), nullptr) << error;
            EXPECT_EQ(probe().Calls(name), before + 1) << name;
        }
        // Every round starts with an empty cache, otherwise the next prefetches would find their
        // assets already there.
        Assets::ClearCache();
    }
}

// ---- scenes whose assets are read on the workers ----

// A little 16-bit PCM mono WAV file of `frames` frames at 48 kHz.
std::vector<char> Wav(int frames) {
    std::vector<char> bytes;
    // Appends the lowest `size` bytes of the value, low byte first as WAV requires: 48000 is
    // 0xBB80, so four bytes come out as 80 BB 00 00.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    // Copies four characters and leaves out the terminating zero.
    const auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    // One channel of 16-bit samples takes two bytes a frame.
    const auto dataBytes = static_cast<std::uint32_t>(frames * 2);
    tag("RIFF");
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 100 frames the value is 36 + 200 = 236.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    // The length of the format fields that follow, up to and including the bits.
    put(16, 4);
    put(1, 2);         // PCM
    put(1, 2);         // mono
    put(48000, 4);     // rate
    put(48000 * 2, 4); // bytes a second
    put(2, 2);         // bytes a frame
    put(16, 2);        // bits
    tag("data");
    put(dataBytes, 4);
    for (int i = 0; i < frames; ++i) {
        // A rising ramp. The longest file here has 111 frames, so the highest sample is 110 * 37 =
        // 4070, well within 16 bits.
        put(static_cast<std::uint32_t>(i * 37), 2);
    }
    return bytes;
}

// An assets folder of its own, with meshes, sounds and a prefab; put back on teardown.
class SceneAssets : public ::testing::Test {
protected:
    // Enough files of each sort for several loads to be under way together.
    static constexpr int kEach = 12;

    void SetUp() override {
        savedRoot = Assets::Root();
        // The test's name is part of the folder name, so tests of this suite do not share files.
        root =
            fs::temp_directory_path() /
            ("scene-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "meshes");
        fs::create_directories(root / "sounds");
        fs::create_directories(root / "prefabs");
        for (int i = 0; i < kEach; ++i) {
            // Sizes identify the files: Part0 has one triangle and tone0 has 100 frames, Part11
            // has twelve and tone11 has 111. An asset given to the wrong object shows up as a
            // wrong count.
            WriteMesh("Part" + std::to_string(i), i + 1);
            WriteBytes(root / "sounds" / ("tone" + std::to_string(i) + ".wav"), Wav(100 + i));
        }
        WriteBytes(root / "meshes" / "Broken.mesh", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'e'});
        // Begins with the right tag but ends after six bytes, so it fails as a cut-off file and
        // not as a missing one.
        WriteBytes(root / "sounds" / "broken.wav", {'R', 'I', 'F', 'F', 0, 0});
        std::ofstream(root / "prefabs" / "Crate.json") << R"({"name": "Crate",
            "components": [{"type": "MeshRenderer", "mesh": "Part0"},
                           {"type": "AudioSource", "clip": "tone1"}],
            "children": [{"name": "Lid", "components": [
                {"type": "MeshCollider", "sharedMesh": "Part2"}]}]})";
        // The JSON stops in the middle of the array, so the prefab file exists but cannot be
        // parsed.
        std::ofstream(root / "prefabs" / "Bad.json") << R"({"name": "Bad", "components": [)";
        // Done last, when all files are written. Each stream above is a temporary that closes at
        // the end of its statement.
        Assets::SetRoot(root.string());
    }
    void TearDown() override {
        // The root is process-wide, so it is put back before the folder it points to is removed.
        Assets::SetRoot(savedRoot);
        fs::remove_all(root);
    }

    // A fan of `triangles` triangles, its vertex count telling the files apart.
    void WriteMesh(const std::string& name, int triangles) {
        // Vertex 0 is the centre, shared by all triangles.
        std::vector<glm::vec3> vertices = {glm::vec3(0.0f)};
        std::vector<glm::vec3> normals = {glm::vec3(0, 0, -1)};
        std::vector<std::uint32_t> indices;
        // Runs one step past the count because n triangles need n + 1 points on the rim. One
        // triangle gives three vertices with the indices 0, 2, 1.
        for (int i = 0; i <= triangles; ++i) {
            const float angle = 0.3f * static_cast<float>(i);
            vertices.emplace_back(std::cos(angle), std::sin(angle), 0.0f);
            normals.emplace_back(0, 0, -1);
            if (i > 0) {
                // The later rim point comes before the earlier one, so the triangle faces -z, as
                // its normals say.
                indices.insert(indices.end(), {0u, static_cast<std::uint32_t>(i + 1),
                                               static_cast<std::uint32_t>(i)});
            }
        }
        MeshFile::Arrays arrays;
        arrays.vertices = vertices;
        arrays.normals = normals;
        arrays.indices = indices;
        std::string error;
        ASSERT_TRUE(MeshFile::Write((root / "meshes" / (name + ".mesh")).string(), arrays, error))
            << error;
    }
    static void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::unique_ptr<Scene> Load(const json& data, std::string& error) {
        return SceneLoader::LoadJson(data, "test.json", error);
    }

    PlatformRuntime runtime;
    std::string savedRoot;
    fs::path root;
};

// An object with a drawn mesh, a sound and a collider of its own.
json Fitted(const std::string& name, const std::string& mesh, const std::string& clip,
            const std::string& collider) {
    // The JSON library turns a braced list of name and value pairs into an object and other lists
    // into arrays, so "components" becomes an array of three objects.
    return {{"name", name},
            {"components",
             {{{"type", "MeshRenderer"}, {"mesh", mesh}},
              {{"type", "AudioSource"}, {"clip", clip}},
              {{"type", "MeshCollider"}, {"sharedMesh", collider}}}}};
}

TEST_F(SceneAssets, EveryObjectGetsTheAssetsItNames) {
    json objects = json::array();
    // The collider uses the part five places further on, so the drawn mesh and the collision mesh
    // come from different files. For Thing10 that is (10 + 5) % 12 = 3, so Part3.
    for (int i = 0; i < kEach; ++i) {
        const std::string n = std::to_string(i);
        objects.push_back(
            Fitted("Thing" + n, "Part" + n, "tone" + n, "Part" + std::to_string((i + 5) % kEach)));
    }
    // Prefab instances name their assets inside the prefab file, so those assets are not visible
    // in the scene's own JSON.
    for (int i = 0; i < 3; ++i) {
        objects.push_back({{"prefab", "Crate"}, {"name", "Crate" + std::to_string(i)}});
    }
    // Repeated with an empty cache because the workers may finish in a different order each time.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        Assets::ClearCache();
        std::string error;
        auto scene = Load({{"objects", objects}}, error);
        ASSERT_NE(scene, nullptr) << error;
        for (int i = 0; i < kEach; ++i) {
            const std::string n = std::to_string(i);
            GameObject* thing = scene->FindByPath("Thing" + n);
            ASSERT_NE(thing, nullptr);
            const auto& mesh = thing->GetComponent<MeshRenderer>()->mesh();
            ASSERT_NE(mesh, nullptr);
            // Loading the mesh again must give the very object the renderer holds, so the scene
            // filled the shared cache and made no copy.
            EXPECT_EQ(mesh, Assets::Load<Mesh>("Part" + n));
            EXPECT_EQ(mesh->name(), "Part" + n);
            // Part i has i + 1 triangles of three indices each.
            EXPECT_EQ(mesh->indices.size(), static_cast<std::size_t>(3 * (i + 1)));
            const auto& clip = thing->GetComponent<AudioSource>()->clip();
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip, Assets::Load<AudioClip>("tone" + n));
            EXPECT_EQ(clip->samples(), 100 + i);
            const auto& collider = thing->GetComponent<MeshCollider>()->sharedMesh();
            ASSERT_NE(collider, nullptr);
            // The container holds three entries for each triangle. For Thing10, with Part3, that
            // is 3 * (3 + 1) = 12.
            EXPECT_EQ(collider->triangles.size(),
                      static_cast<std::size_t>(3 * ((i + 5) % kEach + 1)));
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* crate = scene->FindByPath("Crate" + std::to_string(i));
            ASSERT_NE(crate, nullptr);
            EXPECT_EQ(crate->GetComponent<MeshRenderer>()->mesh(), Assets::Load<Mesh>("Part0"));
            EXPECT_EQ(crate->GetComponent<AudioSource>()->clip(), Assets::Load<AudioClip>("tone1"));
            // The slash leads from an instance to its child, whose collider comes from the
            // prefab's nested object.
            GameObject* lid = scene->FindByPath("Crate" + std::to_string(i) + "/Lid");
            ASSERT_NE(lid, nullptr);
            EXPECT_EQ(lid->GetComponent<MeshCollider>()->sharedMesh(),
                      Assets::Load<CollisionMesh>("Part2"));
        }
    }
}

TEST_F(SceneAssets, TheFirstBrokenAssetIsReportedAndEachKeepsItsOwnMessage) {
    const std::string brokenMesh = (root / "meshes" / "Broken.mesh").string();
    const std::string brokenSound = (root / "sounds" / "broken.wav").string();
    std::string jsonError;
    json unused;
    // Takes the JSON reader's own message for the broken prefab, so the expected text below does
    // not depend on how the parser words it.
    ASSERT_FALSE(ReadJsonFile((root / "prefabs" / "Bad.json").string(), unused, jsonError));

    const std::string meshFault = "test.json: object 'Drawn': component MeshRenderer, field "
                                  "'mesh': mesh 'Broken' does not resolve: " +
                                  brokenMesh + ": not a mesh file";
    const std::string soundFault = "test.json: object 'Heard': component AudioSource, field "
                                   "'clip': audioclip 'broken' does not resolve: " +
                                   brokenSound + ": not a RIFF/WAVE file";
    // The same broken file as in the mesh fault, but read as another kind: the message has to name
    // the kind and field that asked for it.
    const std::string colliderFault = "test.json: object 'Hit': component MeshCollider, field "
                                      "'sharedMesh': collisionmesh 'Broken' does not resolve: " +
                                      brokenMesh + ": not a mesh file";
    const std::string missingFault =
        "test.json: object 'Quiet': component AudioSource, field 'clip': audioclip 'missing' "
        "does not resolve: no sound 'missing' in assets/sounds or in the generated sounds";
    // In each of these objects exactly one of the three assets is at fault, so the object's name
    // in the message shows which fault was reported.
    const json drawn = Fitted("Drawn", "Broken", "tone0", "Part0");
    const json heard = Fitted("Heard", "Part1", "broken", "Part1");
    const json hit = Fitted("Hit", "Part2", "tone2", "Broken");
    const json quiet = Fitted("Quiet", "Part3", "missing", "Part3");
    const json badPrefab = {{"prefab", "Bad"}};
    struct Case {
        const char* label;
        json objects;
        std::string error;
    };
    // With workers, a later fault may be found before an earlier one. The message must still
    // follow the order of the objects in the scene, which is why the first two cases swap the same
    // pair. The last case differs: the unreadable prefab is reported although it stands after both
    // broken assets.
    const Case cases[] = {
        {"mesh, then sound", {drawn, heard}, meshFault},
        {"sound, then mesh", {heard, drawn}, soundFault},
        {"collider first", {hit, drawn, heard}, colliderFault},
        {"missing sound before a broken mesh",
         {Fitted("Fine", "Part4", "tone4", "Part4"), quiet, drawn},
         missingFault},
        {"broken prefab after broken assets",
         {drawn, heard, badPrefab},
         "test.json: prefab 'Bad': " + jsonError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A result that depended on which worker finished first could pass once by luck, so each
        // case is repeated from an empty cache.
        for (int round = 0; round < 10; ++round) {
            Assets::ClearCache();
            std::string error;
            EXPECT_EQ(Load({{"objects", c.objects}}, error), nullptr);
            EXPECT_EQ(error, c.error);
        }
    }
    // The loads that failed in the background kept nothing: each asset reports its own fault.
    std::string error;
    // Asked for directly, the message is the loader's alone, without the scene, object and field
    // that SceneLoader puts in front.
    EXPECT_EQ(Assets::Load(Mesh::kKind, "Broken", error), nullptr);
    EXPECT_EQ(error, brokenMesh + ": not a mesh file");
    EXPECT_EQ(Assets::Load(AudioClip::kKind, "broken", error), nullptr);
    EXPECT_EQ(error, brokenSound + ": not a RIFF/WAVE file");
    // The file already failed as a drawn mesh just above; as a collision mesh it is tried
    // separately and fails with the same words.
    EXPECT_EQ(Assets::Load(CollisionMesh::kKind, "Broken", error), nullptr);
    EXPECT_EQ(error, brokenMesh + ": not a mesh file");
}

} // namespace
