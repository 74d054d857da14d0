// Where the player put the on-screen controls: per control a move and a size, the controls'
// opacity and the left-handed mirror, kept in the preferences per screen shape.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class GameObject;
class RectTransform;
class Transform;

// A phone and a tablet keep layouts of their own: what suits a long, low screen crowds a
// squarer one. Classed by the long side over the short one.
enum class ScreenShape { Phone, Wide, Tablet };
ScreenShape ScreenShapeOf(int width, int height);
// "phone", "wide", "tablet": the word in the preference keys and on the editor's title.
std::string_view ScreenShapeName(ScreenShape shape);

// One control the player may move, as the level HUD holds it.
struct TouchControlSlot {
    const char* name;    // the word in the preference keys ("Fire")
    const char* label;   // what the editor calls it ("FIRE")
    const char* hudPath; // from the HUD's root ("Canvas/TouchControls/FireButton")
    // The part that is seen, from the control ("Base" for the joystick's ring); "" for the
    // control's own rectangle, nullptr for an area that is not drawn (the track pad takes the
    // drags that land nowhere else, under the buttons).
    const char* facePath;
    // Shown for fingers alone: the opacity and the left-handed mirror apply to it. The
    // others (next entry, choose zone, pause) are the keyboard's and the pad's too, and stay
    // where every player looks for them.
    bool touchOnly;
    // Where the mirror puts it beyond its mirrored place, in canvas units: the left side has
    // NEXT ENTRY and the entry's verdict, which stay, where the right has other readouts.
    glm::vec2 mirrorNudge{0.0f};
};

struct TouchLayoutReadout {
    const char* hudPath;
    const char* label; // for the editor's message ("your health")
};

// What the HUD shows that a control must never cover.
inline constexpr std::array<TouchLayoutReadout, 11> kTouchLayoutReadouts = {{
    {"Canvas/Balance", "the balance"},
    {"Canvas/PlayerHealth", "your health"},
    {"Canvas/Inspection", "the scan readout"},
    {"Canvas/Checkpoint/Cleared", "the cleared count"},
    {"Canvas/Checkpoint/LastVerdict", "the last verdict"},
    {"Canvas/Checkpoint/EntryVerdict", "the entry's verdict"},
    {"Canvas/Checkpoint/Dialogue", "the subtitles"},
    {"Canvas/Checkpoint/UseButton", "the USE button"},
    {"Canvas/Weapon/Ammo", "the ammo count"},
    {"Canvas/ToolButtons/TakeGun", "the gun button"},
    {"Canvas/ToolButtons/TakeThermometer", "the thermometer button"},
}};

struct TouchControlPlace {
    glm::vec2 offset{0.0f}; // canvas units from where the HUD puts it (after the mirror)
    float size = 1.0f;      // times the HUD's size

    bool operator==(const TouchControlPlace&) const = default;
};

class TouchLayout {
public:
    static constexpr std::size_t kControlCount = 12;
    static constexpr float kMinSize = 0.6f;
    static constexpr float kMaxSize = 1.6f;
    static constexpr float kMinOpacity = 0.2f;

    static const std::array<TouchControlSlot, kControlCount>& Controls();
    // The index of a control by its key word or label; kControlCount for none.
    static std::size_t IndexOf(std::string_view nameOrLabel);

    // The saved layout for `shape`; the HUD as built where nothing is saved.
    static TouchLayout Load(ScreenShape shape);
    void Save(ScreenShape shape) const;
    // Saves one control's place, or the opacity and the mirror, alone: a slider writes often.
    void SaveControl(ScreenShape shape, std::size_t control) const;
    void SaveLooks(ScreenShape shape) const;
    // "TouchLayout.phone.Fire.x", "TouchLayout.wide.opacity", ...
    static std::string Key(ScreenShape shape, std::string_view part);

    const TouchControlPlace& place(std::size_t control) const { return places_[control]; }
    void setPlace(std::size_t control, TouchControlPlace place);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool leftHanded() const { return leftHanded_; }
    // The thumbs' controls turned over left to right: the stick goes right, the buttons left,
    // and every move the player made is mirrored with them. Twice is the layout it started as.
    void Mirror();

    bool operator==(const TouchLayout&) const = default;

private:
    std::array<TouchControlPlace, kControlCount> places_{};
    float opacity_ = 1.0f;
    bool leftHanded_ = false;
};
