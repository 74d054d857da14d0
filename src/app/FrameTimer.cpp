/*
 * Timestamps the runtime's hooks and turns the gaps between them into one frame's split.
 * AfterFrame leaves that split pending; Presented adds the wait and folds it into the averages.
 */
#include "app/FrameTimer.h"

namespace {
// Each frame moves the averages this share of the way: about a second's memory at 60 fps.
constexpr float kBlend = 1.0f / 60.0f;
} // namespace

float FrameTimer::Millis(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<float, std::milli>(to - from).count();
}

void FrameTimer::BeforeFrame(std::uint64_t) {
    start_ = Clock::now();
    input_ = fixed_ = render_ = start_;
}

void FrameTimer::BeginFrame() {
    // fixed_ starts level with input_, so a frame without fixed steps counts 0 ms for them.
    input_ = fixed_ = Clock::now();
}

void FrameTimer::FixedStep(float) {
    fixed_ = Clock::now();
}

void FrameTimer::Render() {
    render_ = Clock::now();
}

void FrameTimer::AfterFrame(std::uint64_t) {
    end_ = Clock::now();
    pending_ = {Millis(start_, input_), Millis(input_, fixed_), Millis(fixed_, render_),
                Millis(render_, end_), 0.0f};
    framed_ = true;
}

void FrameTimer::Presented() {
    // When several frames are stepped before one is shown, the last alone counts.
    if (!framed_) {
        return;
    }
    pending_.present = Millis(end_, Clock::now());
    last_ = pending_;
    Fold(pending_);
    framed_ = false;
}

void FrameTimer::Fold(Split frame) {
    // An average of 10 ms meeting a 16 ms frame becomes 10.1.
    const auto blend = [](float& into, float sample) { into += (sample - into) * kBlend; };
    blend(average_.input, frame.input);
    blend(average_.fixed, frame.fixed);
    blend(average_.update, frame.update);
    blend(average_.render, frame.render);
    blend(average_.present, frame.present);
}
