// The frame's clocks: scaled and real frame time, the time scale and the fixed physics step.
#pragma once

#include <cstdint>

// The runtime's own record of time; game code reads it through Time.
struct Clock {
    double timeScale = 1.0;
    double deltaTime = 0.0;         // scaled, seconds
    double unscaledDeltaTime = 0.0; // real, seconds
    double time = 0.0;              // scaled time since the first frame
    double realtimeSinceStartup = 0.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0; // a long stall never becomes one huge step
    double fixedAccumulator = 0.0;
    bool inFixedStep = false;
    std::uint64_t frameCount = 0;

    // Starts frame `frame`; its real duration is `realDeltaTime`. The first frame is at time 0.
    void BeginFrame(std::uint64_t frame, double realDeltaTime);
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float realtimeSinceStartup();
    static float timeScale();
    static void setTimeScale(float scale);
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float step);
    static std::uint64_t frameCount();
};
