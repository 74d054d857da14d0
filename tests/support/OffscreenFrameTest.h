// Test suites that draw through the real renderer into a small offscreen window: the window and
// the renderer are made once per suite, and each frame drawn is read back and kept as a PNG.
#pragma once

#include "app/Screenshot.h"
#include "app/Window.h"
#include "platform/PlatformRuntime.h"
#include "platform/render/backend/GlRenderer.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <string>

// A pixel of `image` as colour from 0 to 1, (0, 0) at the bottom left.
glm::vec3 Pixel(const FrameImage& image, int x, int y);

class OffscreenFrameTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Sets the screen to the window's size (a fixture's own SetUp calls this first, then
    // stops when HasFatalFailure() says there is no renderer).
    void SetUp() override;
    void TearDown() override;

    // One frame of `runtime` with the renderer hooked in; the picture is also written to
    // test-output/NAME.png beside the test binary.
    FrameImage DrawFrame(const std::string& name);

    static inline Window* window = nullptr;
    static inline GlRenderer* renderer = nullptr;
    PlatformRuntime runtime;
};
