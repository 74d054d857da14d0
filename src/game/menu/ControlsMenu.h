// The CONTROLS screen of the settings: each action's key and pad button, which the player
// changes by choosing one and pressing the new key or button, and a second page of comfort
// options (inverted look, a look sensitivity per device, hold or toggle, vibration, the HUD's
// scale and the subtitles' size). Builds its
// rows itself from the action table, so a new action shows without new scene data.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"

#include <array>
#include <cstdint>
#include <string>

class Button;
class Image;
class GameObject;
class Text;

class ControlsMenu : public Behaviour {
    REFLECT_COMPONENT(ControlsMenu)
public:
    // How far one press of a sensitivity's step buttons moves it, and its range.
    static constexpr float kSensitivityStep = 0.05f;
    static constexpr float kSensitivityMin = 0.05f;
    static constexpr float kSensitivityMax = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Buttons' calls (scene data and the screen's own buttons).
    void Open();
    void Close();
    void ShowBindings();
    void ShowComfort();
    void ResetBindings();
    void ConfirmSwap();
    void KeepBinding();

    // What the status line says now (for tests and the dump).
    std::string status() const;

private:
    enum class Column { Key, Pad };
    enum class Mode { Idle, Waiting, Confirming };

    void BuildBindingRows();
    void BuildComfortRows();
    void BuildFooter();
    GameObject* MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                           glm::vec2 position, glm::vec2 size, glm::vec4 color,
                           glm::vec2 anchor = {0.5f, 1.0f});
    Text* MakeLabel(GameObject* parent, const std::string& name, const std::string& text,
                    glm::vec2 position, glm::vec2 size, int fontSize,
                    glm::vec2 anchor = {0.5f, 1.0f});
    void AddStepper(GameObject* page, const std::string& name, const std::string& caption,
                    const char* prefKey, float y);
    void AddSwitch(GameObject* page, const std::string& name, const std::string& caption, float y,
                   std::string (*read)(), void (*flip)());

    void Choose(Action action, Column column);
    // A key or pad button pressed while waiting: binds it, or asks first when it is taken.
    void Offer(KeyCode key, PadButton button);
    void Apply(const ControlBindings& bindings);
    void Refresh();
    void RefreshRow(Action action);
    void SetMode(Mode mode);
    // Lights the tab of the page shown.
    void MarkTab(bool bindings);

    GameObject* bindingsPage_ = nullptr;
    GameObject* comfortPage_ = nullptr;
    GameObject* swap_ = nullptr;
    GameObject* keep_ = nullptr;
    GameObject* back_ = nullptr;
    Image* keysTab_ = nullptr;
    Image* comfortTab_ = nullptr;
    Text* status_ = nullptr;
    std::array<Text*, kActionCount> keyLabels_{};
    std::array<Text*, kActionCount> padLabels_{};
    std::array<Text*, 3> sensitivityLabels_{};
    std::array<Text*, 6> switchLabels_{};
    std::array<std::string (*)(), 6> switchReads_{};
    int switchCount_ = 0;
    bool built_ = false;

    Mode mode_ = Mode::Idle;
    Action chosen_ = Action::Count;
    Column column_ = Column::Key;
    std::uint64_t chosenFrame_ = 0;
    KeyCode offeredKey_ = KeyCode::None;
    PadButton offeredPad_ = PadButton::Count;
    Action taker_ = Action::Count; // the action that has the offered key or button now
    std::string note_;             // why the last press was not taken
};
