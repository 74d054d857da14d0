#include "platform/PlatformRuntime.h"

#include "platform/animation/AnimatorWarnings.h"
#include "platform/audio/AudioService.h"
#include "platform/data/SceneFileSource.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/prefs/PreferenceService.h"
#include "platform/render/DrawList.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderRegistry.h"
#include "platform/ui/PointerEventQueue.h"
#include "platform/ui/UiNavigator.h"
#include "platform/ui/UiRendering.h"
#include "platform/ui/UiState.h"

PlatformRuntime::PlatformRuntime() {
    // Physics first: a scene teardown must forget the bodies before anything else lets go.
    Install<PhysicsSystem>(CreatePhysicsSystem());
    Install(std::make_unique<InputState>());
    Install(std::make_unique<PointerEventQueue>());
    Install(std::make_unique<UiState>());
    Install(std::make_unique<UiNavigator>());
    Install(std::make_unique<RenderRegistry>());
    Install(std::make_unique<FrameDrawLists>()).AddBuilder(BuildUiDrawLists);
    Install<SceneSource>(std::make_unique<SceneFileSource>());
    // In memory until the game installs the store it opened.
    Install(std::make_unique<PreferenceService>());
    // The renderer follows the graphics quality saved in the preferences, read every frame, so
    // a choice in the menu shows at once; a service the game installs later is the one read.
    Install(std::make_unique<QualitySettings>()).setLevelSource([this] {
        static const std::string kKey = "QualityLevel";
        return Get<PreferenceService>().store().GetInt(kKey, QualitySettings::kMedium);
    });
    Install(std::make_unique<AudioService>());
    Install(std::make_unique<AnimatorWarnings>());
    // A phone may end a game it has sent to the background without warning: whatever the
    // store still holds goes to the disk the moment the game loses focus.
    application().AddFocusListener([this](bool hasFocus) {
        if (!hasFocus) {
            Get<PreferenceService>().store().Save();
        }
    });
}
