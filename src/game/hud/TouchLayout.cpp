/*
 * Holds the fixed table of movable controls and the player's layout of them, saved separately per
 * screen shape. ScreenShapeOf picks the shape, which Key builds into each preference name; Load
 * fills a layout through the clamping setters, and Save or its partial forms write it back. An
 * index means the same control in kControls and in places_, so the two must stay in step. Edits
 * live in memory until a save call.
 */
#include "game/hud/TouchLayout.h"

#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A phone held sideways is 19.5:9 or longer; 16:9 and 16:10 screens are wide; tablets and old
// monitors are squarer.
constexpr float kPhoneAspect = 1.9f;
// A 16:10 screen sits exactly on this limit, and the >= test keeps it Wide.
constexpr float kWideAspect = 1.6f;

// The next-entry button ends 436 units from the left edge; the mirrored weapon column would
// start at 400.
constexpr glm::vec2 kWeaponColumnNudge{120.0f, 0.0f};

// On a phone the entry's verdict line, under NEXT ENTRY on the left, comes down to where the
// mirrored RUN would reach; RUN comes down to just clear FIRE.
constexpr glm::vec2 kRunNudge{0.0f, -45.0f};

// A row's position is its control index, and its first word is part of the saved keys. Renaming
// that word loses touch with values already saved; reordering rows does not, as loading goes by
// name.
constexpr std::array<TouchControlSlot, TouchLayout::kControlCount> kControls = {{
    {"Joystick", "STICK", "Canvas/TouchControls/Joystick", "Base", true},
    {"TrackPad", "LOOK PAD", "Canvas/TouchControls/TrackPad", nullptr, true},
    {"Fire", "FIRE", "Canvas/TouchControls/FireButton", "", true},
    {"Jump", "JUMP", "Canvas/TouchControls/JumpButton", "", true},
    {"Crouch", "CROUCH", "Canvas/TouchControls/CrouchButton", "", true},
    {"Run", "RUN", "Canvas/TouchControls/RunButton", "", true, kRunNudge},
    {"Reload", "RELOAD", "Canvas/Weapon/ReloadButton", "", true, kWeaponColumnNudge},
    {"Swap", "SWAP", "Canvas/Weapon/SwitchButton", "", true, kWeaponColumnNudge},
    {"Melee", "MELEE", "Canvas/Weapon/MeleeButton", "", true, kWeaponColumnNudge},
    {"NextEntry", "NEXT ENTRY", "Canvas/Checkpoint/NextEntry", "", false},
    {"ChooseZone", "CHOOSE ZONE", "Canvas/Checkpoint/ZoneSelect", "", false},
    {"Pause", "PAUSE", "Canvas/PauseButton", "", false},
}};

// A value from the store that is not a number would carry a control off to nowhere.
float FiniteOr(float value, float fallback) {
    // Clamping would not do this job: a NaN compares false with both limits and passes through,
    // and offsets are not clamped at all.
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// Long side over short, so turning the device does not change its class. 2340 by 1080 gives about
// 2.17, Phone; 1920 by 1080 about 1.78, Wide; 2048 by 1536 about 1.33, Tablet.
ScreenShape ScreenShapeOf(int width, int height) {
    const float longSide = static_cast<float>(std::max(width, height));
    // At least 1, so a window with no height does not divide by zero.
    const float shortSide = static_cast<float>(std::max(1, std::min(width, height)));
    const float aspect = longSide / shortSide;
    if (aspect >= kPhoneAspect) {
        return ScreenShape::Phone;
    }
    return aspect >= kWideAspect ? ScreenShape::Wide : ScreenShape::Tablet;
}

std::string_view ScreenShapeName(ScreenShape shape) {
    switch (shape) {
    case ScreenShape::Phone:
        return "phone";
    case ScreenShape::Wide:
        return "wide";
    case ScreenShape::Tablet:
        return "tablet";
    }
    return "wide";
}

const std::array<TouchControlSlot, TouchLayout::kControlCount>& TouchLayout::Controls() {
    return kControls;
}

// The match is exact: "Fire" and "FIRE" are found, "fire" is not. setPlace and SaveControl ignore
// the value for none, but place() indexes without a check, so test the result before calling it.
std::size_t TouchLayout::IndexOf(std::string_view nameOrLabel) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (nameOrLabel == kControls[i].name || nameOrLabel == kControls[i].label) {
            return i;
        }
    }
    return kControlCount;
}

std::string TouchLayout::Key(ScreenShape shape, std::string_view part) {
    std::string key = "TouchLayout.";
    key += ScreenShapeName(shape);
    key += '.';
    key += part;
    return key;
}

TouchLayout TouchLayout::Load(ScreenShape shape) {
    TouchLayout layout;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const std::string name = kControls[i].name;
        TouchControlPlace place;
        place.offset.x = FiniteOr(PlayerPrefs::GetFloat(Key(shape, name + ".x"), 0.0f), 0.0f);
        place.offset.y = FiniteOr(PlayerPrefs::GetFloat(Key(shape, name + ".y"), 0.0f), 0.0f);
        place.size = FiniteOr(PlayerPrefs::GetFloat(Key(shape, name + ".size"), 1.0f), 1.0f);
        layout.setPlace(i, place);
    }
    layout.setOpacity(FiniteOr(PlayerPrefs::GetFloat(Key(shape, "opacity"), 1.0f), 1.0f));
    // Set directly and not through Mirror: the offsets were saved already mirrored, and Mirror
    // would flip them a second time.
    layout.leftHanded_ = PlayerPrefs::GetInt(Key(shape, "leftHanded"), 0) != 0;
    return layout;
}

void TouchLayout::Save(ScreenShape shape) const {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        SaveControl(shape, i);
    }
    SaveLooks(shape);
}

void TouchLayout::SaveControl(ScreenShape shape, std::size_t control) const {
    if (control >= kControls.size()) {
        return;
    }
    const std::string name = kControls[control].name;
    PlayerPrefs::SetFloat(Key(shape, name + ".x"), places_[control].offset.x);
    PlayerPrefs::SetFloat(Key(shape, name + ".y"), places_[control].offset.y);
    PlayerPrefs::SetFloat(Key(shape, name + ".size"), places_[control].size);
}

void TouchLayout::SaveLooks(ScreenShape shape) const {
    PlayerPrefs::SetFloat(Key(shape, "opacity"), opacity_);
    PlayerPrefs::SetInt(Key(shape, "leftHanded"), leftHanded_ ? 1 : 0);
}

void TouchLayout::setPlace(std::size_t control, TouchControlPlace place) {
    if (control >= places_.size()) {
        return;
    }
    // Only the size is limited, so a stored 3 loads as 1.6; the offset is kept as given.
    place.size = std::clamp(place.size, kMinSize, kMaxSize);
    places_[control] = place;
}

// The lower limit keeps the controls from fading out of sight.
void TouchLayout::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, kMinOpacity, 1.0f);
}

void TouchLayout::Mirror() {
    leftHanded_ = !leftHanded_;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        // A move of 30 to the right becomes 30 to the left, and a second call restores it.
        // Controls that are not touchOnly stay put under the mirror, so their offsets must too.
        if (kControls[i].touchOnly) {
            places_[i].offset.x = -places_[i].offset.x;
        }
    }
}
