/*
 * Opens one offscreen window and one GL renderer for a whole suite, then lets each test step its
 * own runtime once with that renderer hooked in and read the pixels back.
 */
#include "OffscreenFrameTest.h"

#include "platform/core/Screen.h"

#include <filesystem>

glm::vec3 Pixel(const FrameImage& image, int x, int y) {
    const std::uint8_t* p = image.At(x, y);
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

void OffscreenFrameTest::SetUpTestSuite() {
    std::string error;
    // The static pointer takes over ownership here, so TearDownTestSuite has to delete it.
    window = Window::Open(Window::Kind::Offscreen, {kWidth, kHeight}, false, error).release();
    ASSERT_NE(window, nullptr) << error;
    renderer = new GlRenderer();
    ASSERT_EQ(renderer->error(), "");
}

void OffscreenFrameTest::TearDownTestSuite() {
    // The renderer goes before the window it was created in.
    delete renderer;
    delete window;
    renderer = nullptr;
    window = nullptr;
}

void OffscreenFrameTest::SetUp() {
    ASSERT_NE(renderer, nullptr);
    Screen::SetSize(kWidth, kHeight);
}

void OffscreenFrameTest::TearDown() {
    // The screen size is process-wide, so the suite's small size must not reach later tests.
    Screen::SetSize(1280, 720);
}

FrameImage OffscreenFrameTest::DrawFrame(const std::string& name) {
    runtime.AddHooks(renderer);
    runtime.Step(1.0 / 60);
    // Unhooked because the renderer is shared by the suite while the runtime belongs to one test.
    runtime.RemoveHooks(renderer);
    FrameImage image = ReadFramebuffer(kWidth, kHeight);
    const auto folder = std::filesystem::path(CHECKPOINT_EXE).parent_path() / "test-output";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(WritePng(image, (folder / (name + ".png")).string(), error)) << error;
    return image;
}
