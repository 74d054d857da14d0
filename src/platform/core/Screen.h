// The size of the screen (window or offscreen target) in pixels.
#pragma once

// The current run's screen: each run draws to its own window or offscreen target, and a run
// must not lay out its UI for the window of a run that has ended.
class Screen {
public:
    static int width();
    static int height();
    // The window or the offscreen target sets it; headless runs default to 1280 x 720.
    static void SetSize(int width, int height);
};
