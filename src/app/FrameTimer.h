// Where a frame's time goes, for the developer overlay: the input, the fixed steps (their
// scripts and the physics), the update (events, scripts, late update, layout), the render
// submit and the wait for the picture to reach the screen.
#pragma once

#include "platform/core/Runtime.h"
#include "platform/core/RuntimeService.h"

#include <chrono>
#include <cstdint>

class FrameTimer final : public FrameHooks, public RuntimeService {
public:
    // Milliseconds, each a running average over the last second or so of frames.
    struct Split {
        float input = 0.0f;
        float fixed = 0.0f;
        float update = 0.0f;
        float render = 0.0f;
        float present = 0.0f;
        float total() const { return input + fixed + update + render + present; }
    };

    // Its Render hook marks where drawing starts, so it must be added before the renderer's.
    void BeforeFrame(std::uint64_t frame) override;
    void BeginFrame() override;
    void FixedStep(float step) override;
    void Render() override;
    void AfterFrame(std::uint64_t frame) override;
    // The window calls this once the frame is shown.
    void Presented();

    const Split& average() const { return average_; }
    // The last frame shown, unaveraged.
    const Split& last() const { return last_; }

private:
    using Clock = std::chrono::steady_clock;
    static float Millis(Clock::time_point from, Clock::time_point to);
    void Fold(Split frame);

    Clock::time_point start_, input_, fixed_, render_, end_;
    Split average_;
    Split last_;
    Split pending_;
    bool framed_ = false;
};
