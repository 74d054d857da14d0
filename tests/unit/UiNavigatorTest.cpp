// Moving a focus over the UI without a pointer: which controls can have it, where each way
// goes, what pressing does, and how the game view narrows it to the d-pad and Tab.
#include "platform/ui/UiNavigator.h"
#include "RuntimeFixture.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes every pointer event it takes as "<object>.<Event>"; with `drags` it is a slider's
// handle (drag handlers only), else a clickable control.
class NavLog : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
    REFLECT_COMPONENT(NavLog)
public:
    static std::vector<std::string>& Entries() {
        static std::vector<std::string> entries;
        return entries;
    }
    void OnPointerDown(const PointerEventData&) override { Note("Down"); }
    void OnPointerUp(const PointerEventData&) override { Note("Up"); }

protected:
    void Note(const std::string& what) { Entries().push_back(name() + "." + what); }
};

class NavClick : public NavLog, public IPointerClickHandler {
    REFLECT_COMPONENT(NavClick)
public:
    void OnPointerClick(const PointerEventData&) override { Note("Click"); }
};

class NavHandle : public NavLog, public IDragHandler, public IEndDragHandler {
    REFLECT_COMPONENT(NavHandle)
public:
    void OnDrag(const PointerEventData& d) override {
        Note("Drag " + std::to_string(static_cast<int>(d.delta.x)));
    }
    void OnEndDrag(const PointerEventData&) override { Note("EndDrag"); }
};

} // namespace

REFLECT_BEGIN(NavLog, Behaviour) {}
REFLECT_BEGIN(NavClick, NavLog) {}
REFLECT_BEGIN(NavHandle, NavLog) {}

namespace {

using Kind = InputEvent::Kind;

// A canvas at its reference resolution on a screen of the same size: canvas units are pixels,
// positions from the middle of the screen. The focus first shows on B, the control nearest
// just above the middle.
//        A (-400, 200)   B (0, 200)   C (400, 200)
//        D (-400, 0)                  E (400, 0)
//                        F (0, -300)
class UiNavigatorTest : public RuntimeFixture {
protected:
    void SetUp() override {
        Screen::SetSize(1920, 1080);
        NavLog::Entries().clear();
        canvas_ = scene_->CreateGameObject("Canvas");
        canvas_->AddComponent<Canvas>();
        canvas_->AddComponent<RectTransform>();
    }
    void TearDown() override {
        Screen::SetSize(1280, 720);
        FrameDrawLists::Current().Clear();
    }

    GameObject* AddBox(const std::string& name, glm::vec2 at, glm::vec2 size = {100, 100},
                       GameObject* parent = nullptr) {
        GameObject* object =
            scene_->CreateGameObject(name, (parent != nullptr ? parent : canvas_)->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->setAnchorMin({0.5f, 0.5f});
        rect->setAnchorMax({0.5f, 0.5f});
        rect->setSizeDelta(size);
        rect->setAnchoredPosition(at);
        object->AddComponent<Image>();
        return object;
    }
    GameObject* AddControl(const std::string& name, glm::vec2 at) {
        GameObject* object = AddBox(name, at);
        object->AddComponent<NavClick>();
        return object;
    }
    void AddGrid() {
        AddControl("A", {-400, 200});
        AddControl("B", {0, 200});
        AddControl("C", {400, 200});
        AddControl("D", {-400, 0});
        AddControl("E", {400, 0});
        AddControl("F", {0, -300});
    }
    void Start() {
        runtime.StartScene(std::move(scene_));
        Step();
    }
    void Step() { runtime.Step(1.0 / 60); }

    InputState& input() { return runtime.Get<InputState>(); }
    UiNavigator& navigator() { return runtime.Get<UiNavigator>(); }
    void Key(KeyCode key, bool down) {
        InputEvent e{};
        e.kind = down ? Kind::KeyDown : Kind::KeyUp;
        e.key = key;
        input().QueueEvent(e);
    }
    void Pad(PadButton button, bool down) {
        InputEvent e{};
        e.kind = down ? Kind::PadButtonDown : Kind::PadButtonUp;
        e.padButton = button;
        input().QueueEvent(e);
    }
    void TapPad(PadButton button) {
        Pad(button, true);
        Step();
        Pad(button, false);
        Step();
    }
    GameObject* Obj(const std::string& name) {
        return SceneManager::GetActiveScene().FindByPath("Canvas/" + name);
    }
    std::string Focused() {
        const GameObject* focused = navigator().focused();
        return focused != nullptr ? focused->name() : "(none)";
    }
    std::vector<std::string> ControlNames() {
        std::vector<std::string> names;
        for (const UiNavigator::Control& c : navigator().CollectControls()) {
            names.push_back(c.object->name());
        }
        return names;
    }
    std::vector<std::string> TakeLog() { return std::exchange(NavLog::Entries(), {}); }

    std::unique_ptr<Scene> scene_ = std::make_unique<Scene>("Ui");
    GameObject* canvas_ = nullptr;
};

TEST_F(UiNavigatorTest, EachWayGoesToTheControlInLineFirstThenTheNearestAtASlant) {
    AddGrid();
    Start();
    struct Case {
        const char* from;
        std::vector<KeyCode> keys;
        const char* to;
    };
    const std::vector<Case> cases = {
        {"B", {KeyCode::LeftArrow}, "A"},
        {"B", {KeyCode::RightArrow}, "C"},
        {"B", {KeyCode::DownArrow}, "F"}, // straight down past the empty middle
        {"A", {KeyCode::DownArrow}, "D"},
        {"D", {KeyCode::RightArrow}, "E"}, // across the gap, in line
        {"E", {KeyCode::UpArrow}, "C"},
        {"F", {KeyCode::UpArrow}, "B"},
        {"F", {KeyCode::LeftArrow}, "D"}, // nothing in line: the nearest at a slant
        {"A", {KeyCode::UpArrow}, "A"},   // nothing that way: the focus stays
        {"A", {KeyCode::LeftArrow}, "A"},
        {"A", {KeyCode::Tab}, "B"},
        {"F", {KeyCode::Tab}, "A"}, // reading order wraps
        {"D", {KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::LeftArrow}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        navigator().CollectControls();
        navigator().Focus(Obj(c.from));
        for (KeyCode key : c.keys) {
            TapKey(key);
        }
        EXPECT_EQ(Focused(), c.to);
    }
    navigator().Focus(Obj("A"));
    Key(KeyCode::LeftShift, true);
    TapKey(KeyCode::Tab);
    EXPECT_EQ(Focused(), "F");         // Shift+Tab: backwards, wrapping
    EXPECT_THAT(TakeLog(), IsEmpty()); // moving presses nothing
}

TEST_F(UiNavigatorTest, OnlyWhatAPointerCouldPressCanHaveTheFocus) {
    AddControl("Open", {-400, 200});
    AddControl("Covered", {0, 200});
    AddBox("Panel", {0, 200}, {300, 300}); // a later sibling draws over it and takes the hit
    AddControl("Locked", {400, 200})->AddComponent<Button>()->interactable = false;
    AddControl("Hidden", {400, 0})->SetActive(false);
    AddControl("Stick", {-400, -300})->AddComponent<VirtualJoystick>();
    GameObject* onPanel = AddControl("OnPanel", {0, 0});
    Start();
    EXPECT_THAT(ControlNames(), ElementsAre("Open", "OnPanel"));
    onPanel->SetActive(false);
    EXPECT_THAT(ControlNames(), ElementsAre("Open"));
}

TEST_F(UiNavigatorTest, TheFirstPressShowsTheFocusAndReturnPressesIt) {
    AddGrid();
    Start();
    EXPECT_EQ(Focused(), "(none)");
    TapKey(KeyCode::Return);
    EXPECT_EQ(Focused(), "B");
    EXPECT_THAT(TakeLog(), IsEmpty());
    TapKey(KeyCode::Return);
    EXPECT_THAT(TakeLog(), ElementsAre("B.Down", "B.Up", "B.Click"));
    TapPad(PadButton::A);
    EXPECT_THAT(TakeLog(), ElementsAre("B.Down", "B.Up", "B.Click"));
    // A pointer pressed anywhere: the player went back to it, the frame steps aside.
    UiEventSystem::PointerDown(0, {10.0f, 10.0f});
    UiEventSystem::PointerUp(0, {10.0f, 10.0f});
    Step();
    EXPECT_EQ(Focused(), "(none)");
    TapKey(KeyCode::Return); // shows it again
    EXPECT_EQ(Focused(), "B");
    EXPECT_THAT(TakeLog(), IsEmpty());
    // The focused control goes away (its panel closed): the focus is gone with it.
    Obj("B")->SetActive(false);
    Step();
    EXPECT_EQ(Focused(), "(none)");
    TapKey(KeyCode::Return);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(UiNavigatorTest, SidewaysOnAHandleDragsItAndTheNextFrameEndsTheDrag) {
    AddControl("Above", {0, 300});
    AddBox("Handle", {0, 200})->AddComponent<NavHandle>();
    Start();
    navigator().CollectControls();
    navigator().Focus(Obj("Handle"));
    Key(KeyCode::RightArrow, true);
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("Handle.Drag 20"));
    Key(KeyCode::RightArrow, false);
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("Handle.EndDrag"));
    TapKey(KeyCode::LeftArrow);
    EXPECT_THAT(TakeLog(), ElementsAre("Handle.Drag -20", "Handle.EndDrag"));
    TapKey(KeyCode::Return); // nothing to click on a handle
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(Focused(), "Handle");
    TapKey(KeyCode::UpArrow);
    EXPECT_EQ(Focused(), "Above");
}

TEST_F(UiNavigatorTest, AHeldDirectionRepeatsAfterADelay) {
    AddControl("R0", {-600, 200});
    AddControl("R1", {-300, 200});
    AddControl("R2", {0, 200});
    AddControl("R3", {300, 200});
    Start();
    navigator().CollectControls();
    navigator().Focus(Obj("R0"));
    Key(KeyCode::RightArrow, true);
    Step();
    EXPECT_EQ(Focused(), "R1");
    for (int frame = 1; frame < 20; ++frame) { // a third of a second: short of the delay
        Step();
    }
    EXPECT_EQ(Focused(), "R1");
    for (int frame = 20; frame < 30; ++frame) { // past the delay
        Step();
    }
    EXPECT_EQ(Focused(), "R2");
    for (int frame = 30; frame < 38; ++frame) { // one repeat interval on
        Step();
    }
    EXPECT_EQ(Focused(), "R3");
}

TEST_F(UiNavigatorTest, InTheGameViewOnlyTheDpadAndTabShowTheFocusAndAPressHidesIt) {
    AddGrid();
    Start();
    input().RequestMouseCapture(true); // the guard looks around
    TapKey(KeyCode::DownArrow);        // walks
    TapKey(KeyCode::Return);
    TapPad(PadButton::A); // jumps
    EXPECT_EQ(Focused(), "(none)");
    EXPECT_THAT(TakeLog(), IsEmpty());

    TapPad(PadButton::DPadUp);
    EXPECT_EQ(Focused(), "B");
    TapPad(PadButton::DPadRight);
    EXPECT_EQ(Focused(), "C");
    TapKey(KeyCode::LeftArrow); // still walking, not navigating
    EXPECT_EQ(Focused(), "C");
    TapPad(PadButton::A);
    EXPECT_THAT(TakeLog(), ElementsAre("C.Down", "C.Up", "C.Click"));
    EXPECT_EQ(Focused(), "(none)");
    TapPad(PadButton::A); // the next jump presses nothing
    EXPECT_THAT(TakeLog(), IsEmpty());
    // The focus comes back where it was pressed from.
    TapKey(KeyCode::Tab);
    EXPECT_EQ(Focused(), "C");
}

TEST_F(UiNavigatorTest, TheFocusedControlIsFramedOverTheUi) {
    AddGrid();
    Start();
    DrawList list;
    navigator().AppendFocusFrame(list);
    EXPECT_TRUE(list.empty()); // nothing focused, nothing drawn
    TapKey(KeyCode::DownArrow);
    navigator().AppendFocusFrame(list);
    ASSERT_EQ(list.vertices.size(), 16u); // four bars
    // B spans 910..1010 x 690..790 on the screen; the frame sits just outside it.
    glm::vec2 min(1e9f), max(-1e9f);
    for (const DrawVertex& v : list.vertices) {
        min = glm::min(min, glm::vec2(v.position));
        max = glm::max(max, glm::vec2(v.position));
    }
    const float w = UiNavigator::kFrameWidth;
    EXPECT_NEAR(min.x, 910.0f - w, 0.5f);
    EXPECT_NEAR(max.x, 1010.0f + w, 0.5f);
    EXPECT_NEAR(min.y, 690.0f - w, 0.5f);
    EXPECT_NEAR(max.y, 790.0f + w, 0.5f);

    // The control moves (a handle slides): the frame follows it on the next frame.
    Obj("B")->GetComponent<RectTransform>()->setAnchoredPosition({100.0f, 200.0f});
    Step();
    list.Clear();
    navigator().AppendFocusFrame(list);
    ASSERT_FALSE(list.empty());
    float left = 1e9f;
    for (const DrawVertex& v : list.vertices) {
        left = std::min(left, v.position.x);
    }
    EXPECT_NEAR(left, 1010.0f - w, 0.5f);
    // Its panel closes: no frame.
    Obj("B")->SetActive(false);
    Step();
    list.Clear();
    navigator().AppendFocusFrame(list);
    EXPECT_TRUE(list.empty());
}

} // namespace
