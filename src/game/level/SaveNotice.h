// The short notice at the top of the screen that tells the player their progress or settings
// cannot be kept: an overlay of its own, over every other canvas, that no pointer ever hits.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

class Scene;

class SaveNotice : public Behaviour {
    REFLECT_COMPONENT(SaveNotice)
public:
    // Above every canvas of the menu and the levels.
    static constexpr int kSortingOrder = 1000;
    // The object the notice builds its canvas on, at the scene's root.
    static constexpr const char* kObjectName = "SaveNotice";

    Ref<Text> label; // the message, a child of the notice's own canvas

    // The notice of `scene`, built there (hidden) the first time it is asked for.
    static SaveNotice& In(Scene& scene);
    // Shows these lines, one under the other; none hides the notice.
    void Show(const std::vector<std::string>& lines);
};
