/*
 * Turns SDL's game-controller events into input events on one shared InputState, and sends rumble
 * the other way. HandleEvent is the entry point: device events open and close pads, while button
 * and axis events are matched to an open pad by instance id, translated and queued. Each pad also
 * remembers which buttons it holds and which axes it has moved, so that Release can undo them when
 * the pad is unplugged or ReleaseAll is called. SDL's controller subsystem is started in the
 * constructor and must outlive the open controllers.
 */
#include "app/GamepadInput.h"

#include "platform/core/Debug.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace {

// PadButton::Count stands for "no such button" and makes HandleEvent drop the event, so a further
// button needs a case here before the game can see it.
PadButton FromSdlButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DPadRight;
    default:
        return PadButton::Count; // the guide button, paddles, touch pads: not the game's
    }
}

// As with the buttons, PadAxis::Count marks an axis that HandleEvent ignores.
PadAxis FromSdlAxis(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return PadAxis::RightTrigger;
    default:
        return PadAxis::Count;
    }
}

InputEvent PadButtonEvent(PadButton button, bool down) {
    InputEvent e{};
    e.kind = down ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp;
    e.padButton = button;
    return e;
}

InputEvent PadAxisEvent(PadAxis axis, float value) {
    InputEvent e{};
    e.kind = InputEvent::Kind::PadAxis;
    e.padAxis = axis;
    e.value = value;
    return e;
}

// SDL takes motor strength as 0 to 65535. The clamp comes first because a float outside that range
// has no defined conversion to Uint16; 0.5 becomes 32767 and 1.5 becomes 65535.
Uint16 MotorStrength(float strength) {
    return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
}

} // namespace

// A failed start is only logged: the game goes on without pads, and initialised_ keeps the
// destructor from quitting a subsystem that was not started.
GamepadInput::GamepadInput(InputState& input) : input_(input) {
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!initialised_) {
        Debug::LogWarning(std::string("game controllers are not available (") + SDL_GetError() +
                          ")");
    }
    // Pads already plugged in arrive as "added" events like the ones plugged in later.
}

// Controllers are closed before their subsystem quits. No release events are queued here, unlike
// in Close.
GamepadInput::~GamepadInput() {
    for (Pad& pad : pads_) {
        SDL_GameControllerClose(pad.controller);
    }
    pads_.clear();
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

float GamepadInput::AxisValue(PadAxis axis, std::int16_t raw) {
    // The raw range is lopsided: 32767 gives exactly 1, but -32768 gives slightly less than -1,
    // hence the lower limit.
    const float value = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
    switch (axis) {
    case PadAxis::LeftY:
    case PadAxis::RightY:
        return -value; // SDL counts down as positive
    case PadAxis::LeftTrigger:
    case PadAxis::RightTrigger:
        // A trigger rests at 0 and has no negative side.
        return std::max(value, 0.0f);
    default:
        return value;
    }
}

// The pointer goes into pads_, so it is good only until a pad is added or erased. Null means the
// id belongs to no open pad.
GamepadInput::Pad* GamepadInput::FindPad(std::int32_t instanceId) {
    for (Pad& pad : pads_) {
        if (pad.instanceId == instanceId) {
            return &pad;
        }
    }
    return nullptr;
}

// Takes a device index, which is SDL's current numbering and can shift as devices come and go. The
// pad is stored under its instance id, which stays the same while it is connected and is what
// later events carry.
void GamepadInput::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return; // a joystick SDL has no mapping for: its buttons would mean nothing
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A second "added" event for an open pad must not create a second entry, or its controller
    // would be opened twice.
    if (FindPad(id) != nullptr) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        Debug::LogWarning(std::string("a game controller does not open (") + SDL_GetError() + ")");
        return;
    }
    const char* name = SDL_GameControllerName(controller);
    Debug::Log(std::string("🎮 game controller connected: ") + (name != nullptr ? name : "pad"));
    pads_.push_back({controller, id, {}, {}});
}

// Queues a button-up for each held button and a zero for each moved axis, then forgets them, so a
// second call queues nothing. The pad itself stays open and usable.
void GamepadInput::Release(Pad& pad) {
    for (PadButton button : pad.held) {
        input_.QueueEvent(PadButtonEvent(button, false));
    }
    for (PadAxis axis : pad.moved) {
        input_.QueueEvent(PadAxisEvent(axis, 0.0f));
    }
    pad.held.clear();
    pad.moved.clear();
}

void GamepadInput::Close(std::int32_t instanceId) {
    Pad* pad = FindPad(instanceId);
    if (pad == nullptr) {
        return;
    }
    // The release needs the pad's lists, and the close needs its controller, so both come before
    // the entry is erased. After the erase the pad pointer must not be used.
    Release(*pad);
    SDL_GameControllerClose(pad->controller);
    Debug::Log("🎮 game controller disconnected");
    std::erase_if(pads_, [instanceId](const Pad& p) { return p.instanceId == instanceId; });
}

// True means the event was a controller event, even if it was dropped because the pad is unknown
// or the control is not the game's.
bool GamepadInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For "added" SDL puts a device index in which; for "removed" the same field is an
        // instance id.
        Open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* pad = FindPad(event.cbutton.which);
        const PadButton button = FromSdlButton(event.cbutton.button);
        if (pad == nullptr || button == PadButton::Count) {
            return true;
        }
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        // Erasing before adding keeps a button in the list at most once, so Release sends one
        // button-up for it.
        std::erase(pad->held, button);
        if (down) {
            pad->held.push_back(button);
        }
        input_.QueueEvent(PadButtonEvent(button, down));
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad* pad = FindPad(event.caxis.which);
        const PadAxis axis = FromSdlAxis(event.caxis.axis);
        if (pad == nullptr || axis == PadAxis::Count) {
            return true;
        }
        // An axis is listed once and stays listed even after it returns to the centre; the extra
        // zero from Release then changes nothing.
        if (std::find(pad->moved.begin(), pad->moved.end(), axis) == pad->moved.end()) {
            pad->moved.push_back(axis);
        }
        input_.QueueEvent(PadAxisEvent(axis, AxisValue(axis, event.caxis.value)));
        return true;
    }
    default:
        return false;
    }
}

void GamepadInput::Rumble(const RumbleRequest& rumble) {
    // SDL wants whole milliseconds: 0.25 seconds becomes 250, and a negative time becomes 0.
    const auto ms = static_cast<Uint32>(std::max(rumble.seconds, 0.0f) * 1000.0f);
    for (Pad& pad : pads_) {
        // Pads without motors answer -1; there is nothing to do about that.
        SDL_GameControllerRumble(pad.controller, MotorStrength(rumble.lowFrequency),
                                 MotorStrength(rumble.highFrequency), ms);
    }
}

void GamepadInput::ReleaseAll() {
    for (Pad& pad : pads_) {
        Release(pad);
    }
}
