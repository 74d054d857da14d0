// The size of the screen (window or offscreen target) in pixels.
#pragma once

class Screen {
public:
    static int width();
    static int height();
    // The window or the offscreen target sets it; headless runs default to 1280 x 720.
    static void SetSize(int width, int height);
};
