// Writes through scene references that scene data may leave empty: an unset one is skipped, so
// a level without, say, a tutorial panel or a read-out simply shows nothing there.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

inline void SetActiveIfSet(const Ref<GameObject>& object, bool state) {
    if (object) {
        object->SetActive(state);
    }
}

inline void SetTextIfSet(const Ref<Text>& label, std::string text) {
    if (label) {
        label->text = std::move(text);
    }
}

inline void SetFillIfSet(const Ref<Image>& image, float fill) {
    if (image) {
        image->fillAmount = fill;
    }
}
