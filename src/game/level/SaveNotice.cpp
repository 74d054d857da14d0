#include "game/level/SaveNotice.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

REFLECT_BEGIN(SaveNotice, Behaviour) {
    t.Field("label", &SaveNotice::label);
}

namespace {

// Below the heads-up bar along the top of the levels and the menu's title.
constexpr glm::vec2 kPlace{0.0f, -150.0f};
constexpr glm::vec2 kSize{1200.0f, 96.0f};
constexpr int kFontSize = 28;
constexpr glm::vec4 kPanelColour{0.08f, 0.08f, 0.1f, 0.95f};
constexpr glm::vec4 kTextColour{1.0f, 0.85f, 0.35f, 1.0f};

// The panel and its message, anchored to the top middle of the notice's canvas. Neither takes
// a pointer: the notice never stands between the player and a button under it.
Text* BuildMessage(Scene& scene, GameObject& canvas) {
    GameObject* panel = scene.CreateGameObject("Panel", canvas.transform());
    auto* box = panel->AddComponent<RectTransform>();
    box->setAnchorMin({0.5f, 1.0f});
    box->setAnchorMax({0.5f, 1.0f});
    box->setPivot({0.5f, 1.0f});
    box->setSizeDelta(kSize);
    box->setAnchoredPosition(kPlace);
    auto* background = panel->AddComponent<Image>();
    background->color = kPanelColour;
    background->raycastTarget = false;

    GameObject* message = scene.CreateGameObject("Message", panel->transform());
    message->AddComponent<RectTransform>();
    auto* text = message->AddComponent<Text>();
    text->fontSize = kFontSize;
    text->color = kTextColour;
    text->alignment = TextAnchor::MiddleCenter;
    text->richText = false;
    text->raycastTarget = false;
    return text;
}

} // namespace

SaveNotice& SaveNotice::In(Scene& scene) {
    if (SaveNotice* notice = scene.FindObjectOfType<SaveNotice>(true)) {
        return *notice;
    }
    // Built hidden, so that nothing of it wakes before there is something to say.
    GameObject* root = scene.CreateGameObject(kObjectName);
    root->SetActive(false);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    auto* notice = root->AddComponent<SaveNotice>();
    notice->label = BuildMessage(scene, *root);
    return *notice;
}

void SaveNotice::Show(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    if (label) {
        label->text = text;
    }
    gameObject()->SetActive(!lines.empty());
}
