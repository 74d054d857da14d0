/*
 * Applies the player's saved comfort sizes to the level HUD. Start reads both sizes from
 * PlayerPrefs, and Apply turns them into a canvas scale and a subtitle font size, then writes
 * these to the parts it finds by path or name. Scaling starts from the resolution kept in
 * unscaled_, so Apply can run again with other sizes without the scales piling up.
 */
#include "game/hud/HudComfort.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

REFLECT_BEGIN(HudComfort, Behaviour) {
    t.Field("appliedScale", &HudComfort::appliedScale);
}

namespace {
// The readouts and the touch controls; the panels, cards and screen tints keep their size.
constexpr const char* kReadoutsPath = "Canvas";
constexpr const char* kTutorialCanvas = "TutorialCanvas";
constexpr const char* kSubtitlePath = "Canvas/Checkpoint/Dialogue";

// Null when the path leads nowhere or the object there has no T, so a part the scene lacks is
// skipped.
template <typename T> T* PartAt(Transform& root, const char* path) {
    Transform* found = root.Find(path);
    return found != nullptr ? found->gameObject()->GetComponent<T>() : nullptr;
}
} // namespace

float HudComfort::HudScale(ComfortSize size) {
    switch (size) {
    case ComfortSize::Small:
        return 0.95f;
    case ComfortSize::Large:
        return 1.02f;
    case ComfortSize::Normal:
        break;
    }
    return 1.0f;
}

std::int32_t HudComfort::SubtitleFontSize(ComfortSize size) {
    switch (size) {
    case ComfortSize::Small:
        return 28;
    case ComfortSize::Large:
        return 32;
    case ComfortSize::Normal:
        break;
    }
    return 30;
}

std::string HudComfort::Name(ComfortSize size) {
    switch (size) {
    case ComfortSize::Small:
        return "SMALL";
    case ComfortSize::Large:
        return "LARGE";
    case ComfortSize::Normal:
        break;
    }
    return "NORMAL";
}

namespace {
// The stored integer is merely cast, so it may match no enumerator or a size this list lacks. It
// counts only when offered: a saved 2 gives Large for the subtitles but Normal for the HUD, whose
// list ends at Normal.
template <std::size_t N> ComfortSize SavedOf(const char* key, const ComfortSize (&offered)[N]) {
    const auto saved = static_cast<ComfortSize>(
        PlayerPrefs::GetInt(key, static_cast<std::int32_t>(ComfortSize::Normal)));
    for (const ComfortSize size : offered) {
        if (size == saved) {
            return size;
        }
    }
    return ComfortSize::Normal;
}
} // namespace

ComfortSize HudComfort::SavedHudScale() {
    return SavedOf(kHudScale, kHudScales);
}

ComfortSize HudComfort::SavedSubtitleSize() {
    return SavedOf(kSubtitleSize, kSubtitleSizes);
}

void HudComfort::Start() {
    Apply(SavedHudScale(), SavedSubtitleSize());
}

void HudComfort::Scale(Canvas* canvas) {
    if (canvas == nullptr) {
        return;
    }
    // try_emplace stores the resolution on a canvas's first visit and hands that same value back
    // later. A width of 1900 becomes 2000 at 0.95, and returns to 1900 at Normal.
    const auto [kept, _] = unscaled_.try_emplace(canvas, canvas->referenceResolution);
    // A smaller reference resolution is a larger scale factor at every screen size.
    canvas->referenceResolution = kept->second / appliedScale;
}

void HudComfort::Apply(ComfortSize hudScale, ComfortSize subtitleSize) {
    appliedScale = HudScale(hudScale);
    Scale(PartAt<Canvas>(*transform(), kReadoutsPath));
    // The tutorial's hints are laid out against the readouts, so they grow with them.
    if (GameObject* tutorial = GameObject::Find(kTutorialCanvas)) {
        Scale(tutorial->GetComponent<Canvas>());
    }
    if (auto* subtitle = PartAt<Text>(*transform(), kSubtitlePath)) {
        subtitle->fontSize = SubtitleFontSize(subtitleSize);
    }
}
