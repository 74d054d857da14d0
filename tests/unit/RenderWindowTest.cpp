// The window's side of the game: headless screenshots through the executable, focus
// listeners, and the physical keys the game knows by name.
#include "CheckpointProcess.h"
#include "app/KeyMapping.h"
#include "platform/core/Application.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

TEST(Screenshots, AHeadlessRunDrawsTheAskedFrameOffscreen) {
    const auto folder = std::filesystem::path(CHECKPOINT_EXE).parent_path() / "test-output";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "render_check.png").string();
    std::filesystem::remove(path);
    const std::string scene = std::string("--scene ") + CHECKPOINT_TEST_DATA "/render_check.json";

    const CheckpointRun run =
        RunCheckpoint(scene + " --frames 12 --screenshot " + path + " --at 10");
    ASSERT_EQ(run.status, 0) << run.output;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Sky on top (the camera's background colour), grey floor at the bottom: not upside down.
    const stbi_uc* top = pixels + (static_cast<std::size_t>(5) * width + width / 2) * 3;
    const stbi_uc* bottom = pixels + (static_cast<std::size_t>(height - 5) * width + width / 2) * 3;
    EXPECT_NEAR(top[0], 140, 2);
    EXPECT_NEAR(top[1], 168, 2);
    EXPECT_NEAR(top[2], 199, 2);
    EXPECT_LT(std::abs(bottom[0] - bottom[2]), 12) << "a grey floor";
    EXPECT_LT(bottom[2], 160);
    stbi_image_free(pixels);

    const CheckpointRun late =
        RunCheckpoint(scene + " --frames 5 --screenshot " + path + ".late.png --at 8");
    EXPECT_EQ(late.status, 2);
    EXPECT_NE(late.output.find("before frame 8"), std::string::npos) << late.output;
}

TEST(FocusListeners, HearOnlyRealChangesAndMayLeaveWhileCalled) {
    Runtime runtime; // the focus is its run's
    std::vector<std::string> heard;
    int second = 0;
    const int first = Application::AddFocusListener([&](bool focused) {
        heard.push_back(std::string("first ") + (focused ? "in" : "out"));
        Application::RemoveFocusListener(second); // leaves before its turn comes
    });
    second = Application::AddFocusListener([&](bool) { heard.push_back("second"); });

    Application::NotifyFocusChanged(true); // already focused: nothing to say
    EXPECT_TRUE(heard.empty());
    Application::NotifyFocusChanged(false);
    EXPECT_FALSE(Application::isFocused());
    Application::NotifyFocusChanged(false);
    Application::NotifyFocusChanged(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first out", "first in"}));
    Application::RemoveFocusListener(first);
    Application::NotifyFocusChanged(false);
    Application::NotifyFocusChanged(true);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(KeyMapping, PhysicalKeysGetTheirNames) {
    // SDL scancodes are the USB keyboard usage numbers, fixed by the standard.
    const std::pair<int, KeyCode> cases[] = {
        {4, KeyCode::A},           {26, KeyCode::W},
        {29, KeyCode::Z},          {30, KeyCode::Alpha1},
        {38, KeyCode::Alpha9},     {39, KeyCode::Alpha0},
        {58, KeyCode::F1},         {68, KeyCode::F11},
        {69, KeyCode::F12},        {44, KeyCode::Space},
        {40, KeyCode::Return},     {41, KeyCode::Escape},
        {225, KeyCode::LeftShift}, {224, KeyCode::LeftControl},
        {82, KeyCode::UpArrow},    {80, KeyCode::LeftArrow},
        {57, KeyCode::None}, // caps lock: not one of ours
    };
    for (const auto& [scancode, key] : cases) {
        EXPECT_EQ(KeyCodeFromScancode(scancode), key) << scancode;
    }
}

} // namespace
