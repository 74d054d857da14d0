// Game controllers through SDL's game-controller API: plugged in and out while the game runs,
// their buttons and axes turned into the game's input events, and rumble passed on to them.
#pragma once

#include "platform/input/Input.h"

#include <cstdint>
#include <vector>

class InputState;
union SDL_Event;
struct _SDL_GameController;

// SDL maps each pad to the same layout from its own mapping database (and any mappings given
// in SDL_GAMECONTROLLERCONFIG), so the game sees an Xbox-style pad whatever is plugged in.
// Every open pad feeds the one input state; a pad pulled out lets go of what it held.
class GamepadInput {
public:
    explicit GamepadInput(InputState& input);
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // The controller events of SDL's queue (added, removed, buttons, axes); false for others.
    bool HandleEvent(const SDL_Event& event);
    // Rumbles every open pad that has motors.
    void Rumble(const RumbleRequest& rumble);
    // Lets go of every held button and centres every axis (the window lost focus).
    void ReleaseAll();
    int padCount() const { return static_cast<int>(pads_.size()); }

    // SDL's raw axis value (-32768..32767, y down) as the game's (-1..1, y up; triggers 0..1).
    static float AxisValue(PadAxis axis, std::int16_t raw);

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        std::int32_t instanceId = -1;
        std::vector<PadButton> held;
        std::vector<PadAxis> moved;
    };

    void Open(int deviceIndex);
    void Close(std::int32_t instanceId);
    void Release(Pad& pad);
    Pad* FindPad(std::int32_t instanceId);

    InputState& input_;
    bool initialised_ = false;
    std::vector<Pad> pads_;
};
