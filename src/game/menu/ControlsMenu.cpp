/*
 * Builds the controls screen in code and runs rebinding as a small state machine. Awake makes the
 * bindings page, the comfort page and the footer in that order, since the footer hangs its reset
 * button on the first page and Refresh needs the labels of both. Pressing a cell calls Choose,
 * which starts a wait; Update passes the next key or pad button to Offer, which binds it at once
 * or asks about a swap first. Changes are stored as preferences, and Refresh redraws the labels
 * from the current values. mode_, chosen_ and column_ carry the state between frames.
 */
#include "game/menu/ControlsMenu.h"

#include "game/hud/HudComfort.h"
#include "game/player/ControlPreferences.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigator.h"

#include <algorithm>
#include <cmath>

REFLECT_BEGIN(ControlsMenu, Behaviour) {
    t.Method("Open", &ControlsMenu::Open);
    t.Method("Close", &ControlsMenu::Close);
    t.Method("ShowBindings", &ControlsMenu::ShowBindings);
    t.Method("ShowComfort", &ControlsMenu::ShowComfort);
    t.Method("ResetBindings", &ControlsMenu::ResetBindings);
    t.Method("ConfirmSwap", &ControlsMenu::ConfirmSwap);
    t.Method("KeepBinding", &ControlsMenu::KeepBinding);
}

namespace {
// Canvas units of the 1920 x 1080 reference screen.
constexpr int kRowsPerColumn = 12;
// The screen is laid out for the narrowest canvas a screen shape gives (4:3, 1663 units wide)
// and the lowest (2.22:1, 967 high): the rows hang from the top, the buttons stand on the bottom.
constexpr float kFirstRowY = -190.0f;
// Twelve rows at this step put the last centre at -190 - 11 * 54 = -784. The 48 unit cells leave 6
// units between rows.
constexpr float kRowStep = 54.0f;
constexpr glm::vec2 kCellSize{190.0f, 48.0f};
// Where a column's caption, key and pad button sit from the column's left edge.
constexpr float kCaptionX = 165.0f;
// Measured from the column's left edge, the caption spans 0 to 330, the key cell 350 to 540 and
// the pad cell 550 to 740, so widening one means moving its neighbours too.
constexpr glm::vec2 kCaptionSize{330.0f, 48.0f};
constexpr float kKeyX = 445.0f;
constexpr float kPadX = 645.0f;
constexpr std::array<float, 2> kColumnX = {-790.0f, 40.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
// The status line's upper edge is 110 + 28 = 138 from the bottom, or 829 from the top of a canvas
// 967 high. The last binding row ends at 784 + 24 = 808, which leaves 21 units.
constexpr float kStatusY = 110.0f; // from the bottom
constexpr float kFooterY = 42.0f;
constexpr glm::vec4 kCellColor{0.24f, 0.28f, 0.35f, 1.0f};
constexpr glm::vec4 kWaitingColor{0.95f, 0.72f, 0.16f, 1.0f};
constexpr glm::vec4 kPlainButton{0.24f, 0.28f, 0.35f, 1.0f};
constexpr glm::vec4 kGoButton{0.16f, 0.62f, 0.36f, 1.0f};
constexpr glm::vec4 kCaptionColor{0.72f, 0.77f, 0.83f, 1.0f};

// Keys that keep their menu meaning whatever the player binds: Escape backs out (and cancels
// the wait for a key), Return confirms, Tab moves the focus.
bool ReservedForMenus(KeyCode key) {
    return key == KeyCode::Escape || key == KeyCode::Return || key == KeyCode::Tab;
}

std::string PadLabel(PadButton button) {
    return button == PadButton::Count ? "—" : std::string(PadGlyph(button));
}

InputState& InputMap() {
    return Runtime::Current().Get<InputState>();
}

std::string OnOff(const char* key, std::int32_t byDefault) {
    return PlayerPrefs::GetInt(key, byDefault) != 0 ? "ON" : "OFF";
}

void Flip(const std::string& key, std::int32_t byDefault) {
    // An option not stored yet flips away from its default: vibration, with default 1, is stored
    // as 0 by the first press. The default given here must match the one used for showing, or the
    // first press would seem to do nothing.
    PlayerPrefs::SetInt(key, PlayerPrefs::GetInt(key, byDefault) != 0 ? 0 : 1);
    ControlPreferences::Load();
}

std::string HoldOrToggle(Action action) {
    return PlayerPrefs::GetInt(ControlPreferences::ToggleKey(action), 0) != 0 ? "TOGGLE" : "HOLD";
}

// The comfort page's two-way switches: what each shows and how a press changes it.
std::string InvertShown() {
    return OnOff(ControlPreferences::kInvertLookY, 0);
}
void InvertFlip() {
    Flip(ControlPreferences::kInvertLookY, 0);
}
std::string CrouchShown() {
    return HoldOrToggle(Action::Crouch);
}
void CrouchFlip() {
    Flip(ControlPreferences::ToggleKey(Action::Crouch), 0);
}
std::string RunShown() {
    return HoldOrToggle(Action::Run);
}
void RunFlip() {
    Flip(ControlPreferences::ToggleKey(Action::Run), 0);
}
std::string VibrationShown() {
    return OnOff(ControlPreferences::kVibration, 1);
}
void VibrationFlip() {
    Flip(ControlPreferences::kVibration, 1);
}
std::string HudScaleShown() {
    return HudComfort::Name(HudComfort::SavedHudScale());
}
void HudScaleFlip() {
    const ComfortSize next = HudComfort::Next(HudComfort::kHudScales, HudComfort::SavedHudScale());
    PlayerPrefs::SetInt(HudComfort::kHudScale, static_cast<std::int32_t>(next));
}
std::string SubtitleSizeShown() {
    return HudComfort::Name(HudComfort::SavedSubtitleSize());
}
void SubtitleSizeFlip() {
    const ComfortSize next =
        HudComfort::Next(HudComfort::kSubtitleSizes, HudComfort::SavedSubtitleSize());
    PlayerPrefs::SetInt(HudComfort::kSubtitleSize, static_cast<std::int32_t>(next));
}

// The sensitivity one step away, kept on the step grid and in range.
float Stepped(float value, int steps) {
    // Rounding comes after the step is added, so a value off the grid lands on it. With a step of
    // 0.05, 1.02 stepped up gives 20.4 + 1 = 21.4, rounded to 21, so 1.05. The clamp then keeps a
    // press at either limit from going past it.
    const float next =
        std::round(value / ControlsMenu::kSensitivityStep + steps) * ControlsMenu::kSensitivityStep;
    return std::clamp(next, ControlsMenu::kSensitivityMin, ControlsMenu::kSensitivityMax);
}

std::string SensitivityShown(const char* key) {
    // Two decimals at most, as the steps are twentieths.
    return FormatFloat(std::round(ControlPreferences::LookSensitivity(key) * 100.0f) / 100.0f);
}

// The order here gives each stepper its slot in sensitivityLabels_, in AddStepper and in Refresh
// alike.
constexpr std::array<const char*, 3> kSensitivityKeys = {ControlPreferences::kMouseSensitivity,
                                                         ControlPreferences::kTouchSensitivity,
                                                         ControlPreferences::kPadSensitivity};
} // namespace

void ControlsMenu::Awake() {
    // Building twice would add a second set of rows and listeners to the same object.
    if (built_) {
        return;
    }
    built_ = true;
    BuildBindingRows();
    BuildComfortRows();
    BuildFooter();
    // Comes last: it switches both pages and colours both tabs, which the builders above create.
    ShowBindings();
}

void ControlsMenu::OnEnable() {
    // Drops a wait left from the last time the screen was open. The page is not touched, so the
    // screen comes back on the tab it was closed on.
    SetMode(Mode::Idle);
    Refresh();
}

// Builds an image, a button and a child Text, and returns the object that carries the Button.
// Callers find the label again with GetComponentInChildren, and RefreshRow finds the image through
// the label's parent, so the label must stay a direct child.
GameObject* ControlsMenu::MakeButton(GameObject* parent, const std::string& name,
                                     const std::string& label, glm::vec2 position, glm::vec2 size,
                                     glm::vec4 color, glm::vec2 anchor) {
    GameObject* object = gameObject()->scene()->CreateGameObject(name, parent->transform());
    object->setLayer(gameObject()->layer());
    auto* rect = object->AddComponent<RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setPivot({0.5f, 0.5f});
    rect->setAnchoredPosition(position);
    rect->setSizeDelta(size);
    auto* image = object->AddComponent<Image>();
    image->color = color;
    image->sprite = Assets::Load<Texture>("rounded");
    image->cornerRadius = size.y / 2.0f;
    object->AddComponent<Button>();
    Text* text = MakeLabel(object, "Label", label, {0.0f, 0.0f}, size, 26);
    RectTransform* textRect = text->GetComponent<RectTransform>();
    // Stretches the label over the whole button, replacing the fixed size MakeLabel gave it.
    textRect->setAnchorMin({0.0f, 0.0f});
    textRect->setAnchorMax({1.0f, 1.0f});
    textRect->setSizeDelta({0.0f, 0.0f});
    text->color = glm::vec4(1.0f);
    text->alignment = TextAnchor::MiddleCenter;
    return object;
}

Text* ControlsMenu::MakeLabel(GameObject* parent, const std::string& name, const std::string& text,
                              glm::vec2 position, glm::vec2 size, int fontSize, glm::vec2 anchor) {
    GameObject* object = gameObject()->scene()->CreateGameObject(name, parent->transform());
    object->setLayer(gameObject()->layer());
    auto* rect = object->AddComponent<RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setAnchoredPosition(position);
    rect->setSizeDelta(size);
    auto* label = object->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = kCaptionColor;
    label->fontStyle = FontStyle::Bold;
    label->alignment = TextAnchor::MiddleLeft;
    label->wrapping = false;
    label->raycastTarget = false;
    return label;
}

namespace {
// An empty, full-size box that groups a page or a row.
GameObject* MakePage(GameObject* parent, const char* name) {
    GameObject* page = parent->scene()->CreateGameObject(name, parent->transform());
    page->setLayer(parent->layer());
    auto* rect = page->AddComponent<RectTransform>();
    // Stretched to the parent's edges with no margin, so a position inside a page or row counts
    // from the same place as one on the screen itself.
    rect->setAnchorMin({0.0f, 0.0f});
    rect->setAnchorMax({1.0f, 1.0f});
    rect->setSizeDelta({0.0f, 0.0f});
    return page;
}
} // namespace

void ControlsMenu::BuildBindingRows() {
    bindingsPage_ = MakePage(gameObject(), "Bindings");
    for (const float x : kColumnX) {
        MakeLabel(bindingsPage_, "KeyHeading", "KEY", {x + kKeyX, -140.0f}, kCellSize, 24)
            ->alignment = TextAnchor::MiddleCenter;
        MakeLabel(bindingsPage_, "PadHeading", "PAD", {x + kPadX, -140.0f}, kCellSize, 24)
            ->alignment = TextAnchor::MiddleCenter;
    }
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const Action action = static_cast<Action>(i);
        // Fills the left column downwards, then the right. Index 14 gives column 1 and row 2, so x
        // = 40 and y = -190 - 54 * 2 = -298. With two columns of twelve, kActionCount may not pass
        // 24, or kColumnX would be read past its end.
        const int column = static_cast<int>(i) / kRowsPerColumn;
        const int row = static_cast<int>(i) % kRowsPerColumn;
        const float x = kColumnX[static_cast<std::size_t>(column)];
        const float y = kFirstRowY - kRowStep * static_cast<float>(row);
        GameObject* rowObject = MakePage(bindingsPage_, std::string(InfoOf(action).name).c_str());
        // Right-aligned against the key, so a caption's first letter never leans out of its box.
        MakeLabel(rowObject, "Caption", std::string(InfoOf(action).label), {x + kCaptionX, y},
                  kCaptionSize, 26)
            ->alignment = TextAnchor::MiddleRight;
        GameObject* key = MakeButton(rowObject, "Key", "", {x + kKeyX, y}, kCellSize, kCellColor);
        GameObject* pad = MakeButton(rowObject, "Pad", "", {x + kPadX, y}, kCellSize, kCellColor);
        key->GetComponent<Button>()->onClick.AddListener(
            this, [this, action] { Choose(action, Column::Key); });
        pad->GetComponent<Button>()->onClick.AddListener(
            this, [this, action] { Choose(action, Column::Pad); });
        keyLabels_[i] = key->GetComponentInChildren<Text>();
        padLabels_[i] = pad->GetComponentInChildren<Text>();
    }
}

void ControlsMenu::AddStepper(GameObject* page, const std::string& name, const std::string& caption,
                              const char* prefKey, float y) {
    GameObject* row = MakePage(page, name.c_str());
    MakeLabel(row, "Caption", caption, {-300.0f, y}, {600.0f, kCellSize.y}, 30);
    GameObject* less = MakeButton(row, "Decrease", "−", {160.0f, y}, {64.0f, 64.0f}, kPlainButton);
    Text* value = MakeLabel(row, "Value", "", {300.0f, y}, {180.0f, kCellSize.y}, 30);
    value->alignment = TextAnchor::MiddleCenter;
    value->color = glm::vec4(1.0f);
    GameObject* more = MakeButton(row, "Increase", "+", {440.0f, y}, {64.0f, 64.0f}, kPlainButton);
    // Reads the current sensitivity at each press, not when the row is built, so several presses
    // add up. The new value is stored before ControlPreferences loads again and the labels are
    // redrawn.
    const auto step = [this, prefKey](int steps) {
        PlayerPrefs::SetFloat(prefKey,
                              Stepped(ControlPreferences::LookSensitivity(prefKey), steps));
        ControlPreferences::Load();
        Refresh();
    };
    less->GetComponent<Button>()->onClick.AddListener(this, [step] { step(-1); });
    more->GetComponent<Button>()->onClick.AddListener(this, [step] { step(1); });
    // Compares pointers, not text: prefKey must be one of the constants listed in
    // kSensitivityKeys. Another one would not be found, and its slot would lie past the last of
    // the three labels.
    const auto slot = std::find(kSensitivityKeys.begin(), kSensitivityKeys.end(), prefKey);
    sensitivityLabels_[static_cast<std::size_t>(slot - kSensitivityKeys.begin())] = value;
}

void ControlsMenu::AddSwitch(GameObject* page, const std::string& name, const std::string& caption,
                             float y, std::string (*read)(), void (*flip)()) {
    GameObject* row = MakePage(page, name.c_str());
    MakeLabel(row, "Caption", caption, {-300.0f, y}, {600.0f, kCellSize.y}, 30);
    GameObject* value = MakeButton(row, "Value", "", {300.0f, y}, {240.0f, 60.0f}, kPlainButton);
    value->GetComponent<Button>()->onClick.AddListener(this, [this, flip] {
        flip();
        Refresh();
    });
    // Switches are numbered in the order they are added. Label and read function share the index,
    // so Refresh can show each value without knowing which option it is; both arrays need room for
    // as many switches as BuildComfortRows adds.
    const auto index = static_cast<std::size_t>(switchCount_++);
    switchLabels_[index] = value->GetComponentInChildren<Text>();
    switchReads_[index] = read;
}

void ControlsMenu::BuildComfortRows() {
    comfortPage_ = MakePage(gameObject(), "Comfort");
    float y = -200.0f;
    const float step = 80.0f;
    // The y -= step arguments move down one row per call, so the order of the calls is the order
    // on the screen. Nine rows end at -200 - 8 * 80 = -840, and a 60 unit button there reaches
    // down to -870, above BACK's upper edge at -897 on a canvas 967 high.
    AddSwitch(comfortPage_, "InvertLookY", "INVERT LOOK Y", y, InvertShown, InvertFlip);
    AddStepper(comfortPage_, "MouseSensitivity", "MOUSE SENSITIVITY",
               ControlPreferences::kMouseSensitivity, y -= step);
    AddStepper(comfortPage_, "TouchSensitivity", "TOUCH SENSITIVITY",
               ControlPreferences::kTouchSensitivity, y -= step);
    AddStepper(comfortPage_, "PadSensitivity", "PAD SENSITIVITY",
               ControlPreferences::kPadSensitivity, y -= step);
    AddSwitch(comfortPage_, "Crouch", "CROUCH", y -= step, CrouchShown, CrouchFlip);
    AddSwitch(comfortPage_, "Run", "RUN", y -= step, RunShown, RunFlip);
    AddSwitch(comfortPage_, "Vibration", "PAD VIBRATION", y -= step, VibrationShown, VibrationFlip);
    AddSwitch(comfortPage_, "HudScale", "HUD SCALE", y -= step, HudScaleShown, HudScaleFlip);
    AddSwitch(comfortPage_, "SubtitleSize", "SUBTITLE SIZE", y -= step, SubtitleSizeShown,
              SubtitleSizeFlip);
}

void ControlsMenu::BuildFooter() {
    Text* title = MakeLabel(gameObject(), "Title", "CONTROLS", {0.0f, -60.0f}, {600.0f, 70.0f}, 48);
    title->alignment = TextAnchor::MiddleCenter;
    title->color = glm::vec4(1.0f);
    GameObject* keysTab = MakeButton(gameObject(), "KeysTab", "KEYS & PAD", {-640.0f, -60.0f},
                                     {300.0f, 64.0f}, kPlainButton);
    keysTab->GetComponent<Button>()->onClick.AddListener(this, &ControlsMenu::ShowBindings);
    keysTab_ = keysTab->GetComponent<Image>();
    GameObject* comfortTab = MakeButton(gameObject(), "ComfortTab", "COMFORT", {640.0f, -60.0f},
                                        {300.0f, 64.0f}, kPlainButton);
    comfortTab->GetComponent<Button>()->onClick.AddListener(this, &ControlsMenu::ShowComfort);
    comfortTab_ = comfortTab->GetComponent<Image>();

    status_ =
        MakeLabel(gameObject(), "Status", "", {-200.0f, kStatusY}, {1000.0f, 56.0f}, 26, kBottom);
    status_->color = kWaitingColor;
    swap_ = MakeButton(gameObject(), "Swap", "SWAP", {450.0f, kStatusY}, {200.0f, 56.0f}, kGoButton,
                       kBottom);
    swap_->GetComponent<Button>()->onClick.AddListener(this, &ControlsMenu::ConfirmSwap);
    swap_->AddComponent<ButtonShortcut>()->key = KeyCode::Return;
    keep_ = MakeButton(gameObject(), "Keep", "KEEP", {670.0f, kStatusY}, {200.0f, 56.0f},
                       kPlainButton, kBottom);
    keep_->GetComponent<Button>()->onClick.AddListener(this, &ControlsMenu::KeepBinding);

    // Reset puts the keys and pad buttons back; the comfort options are each one press away.
    GameObject* reset = MakeButton(bindingsPage_, "Reset", "RESET TO DEFAULTS", {-560.0f, kFooterY},
                                   {420.0f, 56.0f}, kPlainButton, kBottom);
    // The button is a child of bindingsPage_, so it hides along with that page.
    reset->GetComponent<Button>()->onClick.AddListener(this, &ControlsMenu::ResetBindings);
    back_ = MakeButton(gameObject(), "Back", "BACK", {560.0f, kFooterY}, {300.0f, 56.0f}, kGoButton,
                       kBottom);
    back_->GetComponent<Button>()->onClick.AddListener(this, &ControlsMenu::Close);
    back_->AddComponent<ButtonShortcut>()->key = KeyCode::Escape;
}

void ControlsMenu::Open() {
    gameObject()->SetActive(true);
}

void ControlsMenu::Close() {
    gameObject()->SetActive(false);
}

void ControlsMenu::ShowBindings() {
    SetMode(Mode::Idle);
    bindingsPage_->SetActive(true);
    comfortPage_->SetActive(false);
    MarkTab(true);
}

void ControlsMenu::ShowComfort() {
    // Changing to this page ends a wait, as the cell it belongs to goes out of sight.
    SetMode(Mode::Idle);
    bindingsPage_->SetActive(false);
    comfortPage_->SetActive(true);
    MarkTab(false);
    Refresh();
}

void ControlsMenu::MarkTab(bool bindings) {
    if (keysTab_ != nullptr) {
        keysTab_->color = bindings ? kWaitingColor : kPlainButton;
        comfortTab_->color = bindings ? kPlainButton : kWaitingColor;
    }
}

// Starts a wait for a new key or pad button. Choosing another cell while one waits moves the wait
// there; the bindings stay as they are until ConfirmSwap runs.
void ControlsMenu::Choose(Action action, Column column) {
    if (mode_ != Mode::Idle && chosen_ == action && column_ == column) {
        return; // the press that chose it, seen again through the focus: keep waiting
    }
    chosen_ = action;
    column_ = column;
    chosenFrame_ = Time::frameCount();
    note_.clear();
    SetMode(Mode::Waiting);
}

void ControlsMenu::Update() {
    if (mode_ != Mode::Waiting || Time::frameCount() == chosenFrame_) {
        return; // the press that chose the action is not its new binding
    }
    const InputState& input = InputMap();
    // The chosen column decides which device is heard: pad presses are ignored here while a key is
    // awaited, and in the pad column the keyboard counts just for Escape.
    if (column_ == Column::Key) {
        const KeyCode key = input.PhysicalKeyPressed();
        if (key == KeyCode::Escape) {
            SetMode(Mode::Idle);
        } else if (ReservedForMenus(key)) {
            // A reserved key does not end the wait: the note replaces the prompt and the next key
            // is still heard. The mode stays the same, so Refresh has to be called directly.
            note_ = KeyLabel(key) + " STAYS WITH THE MENUS";
            Refresh();
        } else if (key != KeyCode::None) {
            Offer(key, PadButton::Count);
        }
        return;
    }
    const PadButton button = input.PadButtonPressed();
    if (button == PadButton::Back || input.PhysicalKeyPressed() == KeyCode::Escape) {
        SetMode(Mode::Idle); // Back, which no action uses, leaves the pad's wait
    } else if (button != PadButton::Count) {
        Offer(KeyCode::None, button);
    }
}

void ControlsMenu::Offer(KeyCode key, PadButton button) {
    const ControlBindings& bindings = InputMap().bindings();
    offeredKey_ = key;
    offeredPad_ = button;
    taker_ = column_ == Column::Key ? bindings.ActionOnKey(key) : bindings.ActionOnPad(button);
    // A free key or button, or the one the action already has, needs no question. ConfirmSwap can
    // be called straight from the wait, as it turns back only when idle or with nothing chosen.
    if (taker_ == Action::Count || taker_ == chosen_) {
        ConfirmSwap();
        return;
    }
    SetMode(Mode::Confirming);
    // SetMode has just switched SWAP on, so the focus lands on an active button. With nothing
    // focused, no focus is brought up.
    if (UiNavigator* navigator = UiNavigator::Current();
        navigator != nullptr && navigator->focused() != nullptr) {
        navigator->Focus(swap_); // Return or A confirms from where the focus was
    }
}

void ControlsMenu::ConfirmSwap() {
    if (mode_ == Mode::Idle || chosen_ == Action::Count) {
        return;
    }
    ControlBindings bindings = InputMap().bindings();
    if (column_ == Column::Key) {
        bindings.BindKey(chosen_, offeredKey_);
    } else {
        bindings.BindPad(chosen_, offeredPad_);
    }
    Apply(bindings);
    // Goes idle after applying: SetMode clears chosen_, which the binding above still needs, and
    // its Refresh should show the new bindings.
    SetMode(Mode::Idle);
}

void ControlsMenu::KeepBinding() {
    SetMode(Mode::Idle);
}

void ControlsMenu::ResetBindings() {
    ControlBindings bindings = InputMap().bindings();
    bindings.ResetToDefaults();
    Apply(bindings);
    SetMode(Mode::Idle);
}

void ControlsMenu::Apply(const ControlBindings& bindings) {
    // Saved first, so that Load finds the new bindings among the stored preferences.
    ControlPreferences::SaveBindings(bindings);
    ControlPreferences::Load();
}

void ControlsMenu::SetMode(Mode mode) {
    mode_ = mode;
    // Waiting and confirming keep chosen_, as both need to know the action. Idle sets it to
    // Action::Count, which marks no row.
    if (mode == Mode::Idle) {
        chosen_ = Action::Count;
        note_.clear();
    }
    // Empty until BuildFooter has run, which makes all three buttons together.
    if (swap_ != nullptr) {
        swap_->SetActive(mode == Mode::Confirming);
        // KEEP also ends a wait, for a finger that has no key to press.
        keep_->SetActive(mode != Mode::Idle);
        // While a key is awaited, Escape ends the wait, not the screen.
        back_->GetComponent<Button>()->interactable = mode == Mode::Idle;
    }
    Refresh();
}

// Builds the line for the current mode: nothing when idle, the swap question when confirming, and
// otherwise the note or the prompt. An offered F held by an action labelled RUN reads F IS RUN'S:
// SWAP? The question is tested before the note, so an earlier note about a reserved key cannot
// hide it.
std::string ControlsMenu::status() const {
    if (mode_ == Mode::Idle || chosen_ == Action::Count) {
        return {};
    }
    const std::string name(InfoOf(chosen_).label);
    if (mode_ == Mode::Confirming) {
        const std::string offered =
            column_ == Column::Key ? KeyLabel(offeredKey_) : PadLabel(offeredPad_);
        return offered + " IS " + std::string(InfoOf(taker_).label) + "'S: SWAP?";
    }
    if (!note_.empty()) {
        return note_;
    }
    return column_ == Column::Key ? "PRESS A KEY FOR " + name + "   (ESC: KEEP)"
                                  : "PRESS A PAD BUTTON FOR " + name + "   (BACK: KEEP)";
}

void ControlsMenu::Refresh() {
    // status_ is made after the rows of both pages, so once it is set the labels used below exist.
    if (status_ == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < kActionCount; ++i) {
        RefreshRow(static_cast<Action>(i));
    }
    for (std::size_t i = 0; i < kSensitivityKeys.size(); ++i) {
        sensitivityLabels_[i]->text = SensitivityShown(kSensitivityKeys[i]);
    }
    for (int i = 0; i < switchCount_; ++i) {
        const auto index = static_cast<std::size_t>(i);
        switchLabels_[index]->text = switchReads_[index]();
    }
    status_->text = status();
}

void ControlsMenu::RefreshRow(Action action) {
    const ControlBindings& bindings = InputMap().bindings();
    const auto i = static_cast<std::size_t>(action);
    // True while confirming as well, so the cell keeps its mark until the player answers.
    const bool waiting = mode_ != Mode::Idle && chosen_ == action;
    keyLabels_[i]->text = waiting && column_ == Column::Key ? "…" : KeyLabel(bindings.key(action));
    padLabels_[i]->text = waiting && column_ == Column::Pad ? "…" : PadLabel(bindings.pad(action));
    // The label sits directly in its button, so its parent carries the image that fills the cell.
    // The colour is set on each refresh, which also clears the mark left by a finished wait.
    keyLabels_[i]->transform()->parent()->gameObject()->GetComponent<Image>()->color =
        waiting && column_ == Column::Key ? kWaitingColor : kCellColor;
    padLabels_[i]->transform()->parent()->gameObject()->GetComponent<Image>()->color =
        waiting && column_ == Column::Pad ? kWaitingColor : kCellColor;
}
