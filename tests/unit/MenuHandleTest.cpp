// The menu's slider handles (the two volumes and the sensitivity) under a dragging pointer, at
// window sizes whose canvas scales differ: the handle stays under the pointer.
#include "RuntimeFixture.h"
#include "game/audio/AudioManager.h"
#include "game/menu/MainMenuManager.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/data/SceneLoader.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/PointerEventQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Loads the menu scene at four window sizes and drags each slider handle through the runtime's
// pointer event queue. The fixture sets the size, loads the scene and opens its settings; Drag
// then feeds a handle one movement and its end. The test compares the handle's local position with
// the limits kept by AudioManager and MainMenuManager, and its travel on screen with the pixels
// asked for.
struct WindowSize {
    const char* name;
    int width;
    int height;
};
void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.name;
}

class MenuHandles : public RuntimeFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        store = PreferenceStore::Open(":memory:");
        PlayerPrefs::Use(store.get());
        // Set before the scene loads, so that its first frame already runs at this window size.
        Screen::SetSize(GetParam().width, GetParam().height);
        std::string error;
        auto menu = SceneLoader::LoadFile(CHECKPOINT_TEST_DATA "/menu_with_handle.json", error);
        ASSERT_NE(menu, nullptr) << error;
        runtime.StartScene(std::move(menu));
        StepFrames(1);
        scene = &SceneManager::GetActiveScene();
        scene->FindByPath("Canvas/Settings")->SetActive(true);
        StepFrames(1);
    }
    void TearDown() override {
        // PlayerPrefs was given a raw pointer to the store, which dies with the fixture, so it
        // must let go first.
        PlayerPrefs::Use(nullptr);
        Screen::SetSize(1280, 720);
    }

    // One movement of a pointer's drag and, the next frame, its end.
    void Drag(Transform& handle, float pixels) {
        PointerEventData data;
        data.delta = {pixels, 0.0f};
        PointerEventQueue::Push(runtime, {PointerEventKind::Drag, handle.gameObject(), data});
        StepFrames(1);
        PointerEventQueue::Push(runtime, {PointerEventKind::EndDrag, handle.gameObject(), {}});
        StepFrames(1);
    }

    std::unique_ptr<PreferenceStore> store;
};

TEST_P(MenuHandles, AHandleMovesOnScreenAsFarAsThePointerUntilItsEnd) {
    auto* audio = scene->FindObjectOfType<AudioManager>();
    auto* menu = scene->FindObjectOfType<MainMenuManager>();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(menu, nullptr);
    struct Handle {
        const char* name;
        Transform* transform;
        float minX;
        float maxX;
    };
    const Handle handles[] = {
        {"music", audio->musicHandle.get(), audio->musicMinX, audio->musicMaxX},
        {"sound", audio->soundHandle.get(), audio->soundMinX, audio->soundMaxX},
        {"sensitivity", menu->sensitivityHandle.get(), menu->minX, menu->maxX},
    };
    for (const Handle& h : handles) {
        SCOPED_TRACE(h.name);
        ASSERT_NE(h.transform, nullptr);
        // Over twice the widest window's 2400 pixels, to end at the left limit with room for the
        // moves below.
        Drag(*h.transform, -5000.0f);
        EXPECT_FLOAT_EQ(h.transform->localPosition().x, h.minX);
        // Counted from the left limit these add up to 40, 65 and then 50 pixels, so the backward
        // move stays clear of the limit, which would cut it short.
        for (const float pixels : {40.0f, 25.0f, -15.0f}) {
            const float before = h.transform->position().x;
            Drag(*h.transform, pixels);
            // Travel is measured with position(), in pixels, while the limits are local: at a
            // canvas scale of 1.5, 40 pixels would be about 26.7 local units.
            EXPECT_NEAR(h.transform->position().x - before, pixels, 0.01f);
        }
        Drag(*h.transform, 5000.0f);
        EXPECT_FLOAT_EQ(h.transform->localPosition().x, h.maxX);
    }
}

// GoogleTest builds test names from these, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, MenuHandles,
    ::testing::Values(WindowSize{"w1280x720", 1280, 720}, WindowSize{"w1920x1080", 1920, 1080},
                      WindowSize{"phone2400x1080", 2400, 1080}, WindowSize{"w1024x768", 1024, 768}),
    [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

} // namespace
