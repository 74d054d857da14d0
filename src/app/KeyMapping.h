// Which of our key codes a physical key is. Scancodes name positions, so WASD stays where the
// fingers are on any keyboard layout.
#pragma once

#include "platform/input/Input.h"

// SDL_Scancode values; KeyCode::None for keys the game has no name for.
KeyCode KeyCodeFromScancode(int scancode);
