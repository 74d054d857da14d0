// Asks the window to hold the mouse (relative mode: no cursor, every movement turns the view)
// while the guard's look is live, and to let it go whenever the player needs a cursor.
#pragma once

#include "game/player/FirstPersonLook.h"
#include "game/player/PressPrompt.h"
#include "platform/core/Component.h"

#include <vector>

// The look is live while all of these hold:
// - the look component is active and enabled (the verdict panel's freeze disables it);
// - the scene's movement, when there is one, is active and enabled, and its track pad is
//   enabled (the scanner offer switches the track pad off while its panel is open);
// - time runs (the pause menu and the P pause set the time scale to 0);
// - no panel covers the middle of the view, where the crosshair is: the topmost UI raycast
//   target there, if any, belongs to the touch controls (a level-complete card, say, does not);
// - no prompt that waits for a press (a PressPrompt) is shown, wherever it stands.
// It is checked after every Update of the frame, so a panel opened this frame counts.
class MouseLookCapture : public Behaviour {
    REFLECT_COMPONENT(MouseLookCapture)
public:
    Ref<FirstPersonLook> look; // the one on this object when not set

    // Whether the look is live now, by the rules above.
    bool LookIsLive() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool holdsMouse = false; // what the last frame asked for
    // Whether the mouse is held after that ask: false too once Escape freed it (for scripts and
    // the developer overlay; the runtime's Input::mouseHeld is the one answer).
    bool mouseHeld = false;
    // The scene's prompts, found once: they are scene data, never made at run time, and the
    // look is checked every frame.
    std::vector<Ref<PressPrompt>> prompts_;
};
