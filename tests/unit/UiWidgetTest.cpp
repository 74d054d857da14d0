// Canvas layout, hit testing and pointer events, buttons, scroll views and drawing the UI.
#include "RuntimeFixture.h"
#include "platform/core/Asset.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventQueue.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRendering.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes every pointer event it takes as "<object>.<Event>" (drags with their movement).
class PointerLog : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    REFLECT_COMPONENT(PointerLog)
public:
    // One log shared by every PointerLog in the process, which keeps events on different objects
    // in the order they came. It outlives a test, so the fixture empties it before each one.
    static std::vector<std::string>& Entries() {
        static std::vector<std::string> entries;
        return entries;
    }
    void OnPointerDown(const PointerEventData&) override { Note("Down"); }
    void OnPointerUp(const PointerEventData&) override { Note("Up"); }
    void OnPointerClick(const PointerEventData&) override { Note("Click"); }
    // The casts cut off fractions, so tests move pointers by whole pixels; a movement of (30, -12)
    // is logged as "Drag 30,-12".
    void OnDrag(const PointerEventData& d) override {
        Note("Drag " + std::to_string(static_cast<int>(d.delta.x)) + "," +
             std::to_string(static_cast<int>(d.delta.y)));
    }
    void OnEndDrag(const PointerEventData&) override { Note("EndDrag"); }

private:
    void Note(const std::string& what) { Entries().push_back(name() + "." + what); }
};

} // namespace

REFLECT_BEGIN(PointerLog, Behaviour) {}

namespace {

// The fields are filled by position in brace lists: lower anchor, upper anchor, position, size,
// pivot. The defaults give a 100 by 100 box in the middle of the parent. Where the anchors lie
// apart, the size is added to the span between them: -40 on a 1920-wide parent leaves 1880, and 0
// fills the parent.
struct Placement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
    glm::vec2 pivot{0.5f};
};

// A canvas at the reference resolution 1920 x 1080 on a screen of the same size unless a test
// changes it, so canvas units are pixels.
class UiTest : public RuntimeFixture {
protected:
    // Sets the screen before the canvas exists and empties the shared log, so a test starts with
    // scale 1 and no events left over from the one before.
    void SetUp() override {
        Screen::SetSize(1920, 1080);
        PointerLog::Entries().clear();
        canvas = AddCanvas("Canvas");
    }
    // The screen size and the current draw lists are shared beyond this fixture, so they are put
    // back for whatever test runs next.
    void TearDown() override {
        Screen::SetSize(1280, 720);
        FrameDrawLists::Current().Clear();
    }

    // Each canvas goes to the scene's root, so the order of these calls is the scene order that
    // decides which of two equal canvases is in front.
    GameObject* AddCanvas(const std::string& name) {
        GameObject* object = scene_->CreateGameObject(name);
        object->AddComponent<Canvas>();
        object->AddComponent<RectTransform>();
        return object;
    }

    // An object at the scene root with no canvas: not UI at all.
    GameObject* AddRoot(const std::string& name) { return scene_->CreateGameObject(name); }

    // Gives an object a rectangle but no graphic, so on its own it is no target for a pointer.
    // Later siblings lie over earlier ones, which makes the order of calls in a test matter.
    GameObject* Add(const std::string& name, GameObject* parent, const Placement& p = {}) {
        GameObject* object = scene_->CreateGameObject(name, parent->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->setAnchorMin(p.anchorMin);
        rect->setAnchorMax(p.anchorMax);
        rect->setPivot(p.pivot);
        rect->setSizeDelta(p.size);
        rect->setAnchoredPosition(p.position);
        return object;
    }

    // The Image is what lets a pointer hit the object, besides drawing it.
    GameObject* AddImage(const std::string& name, GameObject* parent, const Placement& p = {}) {
        GameObject* object = Add(name, parent, p);
        object->AddComponent<Image>();
        return object;
    }

    // Hands the scene over to the runtime, which leaves the fixture's pointer null. Objects must
    // therefore be added before this call, and it can run just once per test. The step gives the
    // layout its first pass.
    void Start() {
        runtime.StartScene(std::move(scene_));
        Step();
    }
    void Step() { runtime.Step(1.0 / 60); }

    // Empties the log as it reads it, so each check sees just the events since the last one.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> log = PointerLog::Entries();
        PointerLog::Entries().clear();
        return log;
    }

    // Press and release go in at the same point before a single step, so the whole tap falls
    // within one frame.
    void Tap(glm::vec2 at, int pointer = 0) {
        UiEventSystem::PointerDown(pointer, at);
        UiEventSystem::PointerUp(pointer, at);
        Step();
    }

    GameObject* canvas = nullptr;

private:
    // Owns the scene while a test builds it, up to the move in Start.
    std::unique_ptr<Scene> scene_ = std::make_unique<Scene>("Ui");
};

// Corner 0 is the lower left and corner 2 the upper right. Two opposite corners are enough, as the
// rectangles checked here are not rotated.
void ExpectCorners(const GameObject* object, glm::vec2 min, glm::vec2 max) {
    const auto corners = object->GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, min.x, 0.05f);
    EXPECT_NEAR(corners[0].y, min.y, 0.05f);
    EXPECT_NEAR(corners[2].x, max.x, 0.05f);
    EXPECT_NEAR(corners[2].y, max.y, 0.05f);
}

// ---- layout ----

TEST_F(UiTest, AnchoredRectanglesFollowTheScreenSize) {
    // A bar across the top with 20-unit margins, an icon at its left, a box in the bottom right.
    GameObject* bar = Add("Bar", canvas, {{0, 1}, {1, 1}, {0, -20}, {-40, 100}, {0.5f, 1}});
    // The bar is 100 high with its top 20 below the screen's, so its middle is 70 down. The icon
    // is 80 high around that, from 110 to 30 below the top, and starts 10 in from the bar's left
    // edge at 20, so it spans x 30 to 110.
    GameObject* icon = Add("Icon", bar, {{0, 0.5f}, {0, 0.5f}, {10, 0}, {80, 80}, {0, 0.5f}});
    GameObject* corner = Add("Corner", canvas, {{1, 0}, {1, 0}, {-10, 10}, {200, 100}, {1, 0}});
    Start();

    struct ScreenCase {
        int width, height;
        float scale; // sqrt(w/1920 * h/1080) at matchWidthOrHeight 0.5
    } screens[] = {{1920, 1080, 1.0f}, {2400, 1080, 1.118034f}, {960, 540, 0.5f}};
    for (const ScreenCase& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Screen::SetSize(s.width, s.height);
        // The new screen size takes effect in the layout of the next frame, so the step has to
        // come before the corners are read.
        Step();
        const float w = static_cast<float>(s.width);
        const float h = static_cast<float>(s.height);
        const float k = s.scale;
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), k, 1e-4f);
        // Margins and sizes scale, while the screen's edges do not. At 960 x 540 the scale is 0.5,
        // so the bar runs from x 10 to 950 and from y 480 to 530.
        ExpectCorners(bar, {20 * k, h - 120 * k}, {w - 20 * k, h - 20 * k});
        ExpectCorners(icon, {30 * k, h - 110 * k}, {110 * k, h - 30 * k});
        ExpectCorners(corner, {w - 210 * k, 10 * k}, {w - 10 * k, 110 * k});
        // The icon's Transform sits at its pivot, measured from the bar's pivot (top middle).
        const float barWidth = w / k - 40;
        // Local positions are in canvas units, hence the division by the scale. At 1920 the bar is
        // 1880 wide, so the icon's pivot is at -940 + 10 = -930, and half the bar's height below
        // its top, at -50.
        EXPECT_NEAR(icon->transform()->localPosition().x, -barWidth / 2 + 10, 1e-2f);
        EXPECT_NEAR(icon->transform()->localPosition().y, -50, 1e-3f);
    }
}

// A canvas that keeps its reference width on screen scales by the blend where that fits (wide
// screens) and by the width where the blend would push the sides off (4:3), so panels laid out
// side by side at 16:9 never slide over each other.
TEST_F(UiTest, ACanvasThatKeepsItsWidthOnScreenScalesByTheWidthOnNarrowScreens) {
    Canvas* scaler = canvas->GetComponent<Canvas>();
    // With this set, the scale is the smaller of the blend and the plain width ratio. For 915 x
    // 412 the width ratio is 0.4766, so the blend of 0.4264 wins; for 1440 x 1080 the blend would
    // be 0.866, so the width's 0.75 is used.
    scaler->keepWidthOnScreen = true;
    Start();
    struct ScreenCase {
        int width, height;
        float scale;
    } screens[] = {
        {1920, 1080, 1.0f},          // the reference itself
        {915, 412, 0.426395f},       // a phone: the blend, sqrt(915/1920 * 412/1080)
        {1024, 768, 1024.0f / 1920}, // 4:3: the blend (0.6158) would run the sides off
        {1440, 1080, 0.75f},
    };
    for (const ScreenCase& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Screen::SetSize(s.width, s.height);
        Step();
        EXPECT_NEAR(scaler->scaleFactor(), s.scale, 1e-4f);
        // The rule itself, apart from the exact numbers: the reference width, once scaled, fits
        // the screen. At 1440 it fits exactly, so a little room is left for rounding.
        EXPECT_LE(scaler->referenceResolution.x * scaler->scaleFactor(), s.width + 0.01f);
    }
}

TEST_F(UiTest, TheTransformAndTheAnchoredPositionStayInStep) {
    // The track is 600 wide around its own pivot, so its left edge, where the handle is anchored,
    // is at local x -300. The sums below all start from that edge.
    GameObject* track = Add("Track", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 40}});
    GameObject* handle = AddImage("Handle", track, {{0, 0.5f}, {0, 0.5f}, {0, 0}, {40, 40}});
    Start();
    auto* rect = handle->GetComponent<RectTransform>();
    Transform* t = handle->transform();
    EXPECT_FLOAT_EQ(t->localPosition().x, -300.0f); // the track's left edge

    // Game code moves the handle's Transform; the layout keeps the move.
    t->setLocalPosition({-100.0f, 0.0f, 0.0f});
    // Read before any step: -100 lies 200 to the right of the anchor at -300, so the anchored
    // position follows the Transform at once.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 200.0f);
    Step();
    // A layout pass must not put the handle back where it was before the move.
    EXPECT_FLOAT_EQ(t->localPosition().x, -100.0f);
    // Reads the same value through reflection by its field name, which must agree with the getter
    // after a move made through the Transform.
    const FieldInfo* field = RectTransform::StaticType().FindField("anchoredPosition");
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(std::get<glm::vec2>(field->Get(rect)).x, 200.0f);

    // And a new anchored position moves the Transform at once.
    rect->setAnchoredPosition({450.0f, 0.0f});
    // The anchor at -300 plus 450 gives 150.
    EXPECT_FLOAT_EQ(t->localPosition().x, 150.0f);
    // The parent resizing moves a left-anchored child with its left edge.
    track->GetComponent<RectTransform>()->setSizeDelta({800, 40});
    Step();
    // At 800 wide the left edge is at -400, so the same 450 now lands on 50. The anchored position
    // is what survives a resize; the Transform is worked out from it again.
    EXPECT_FLOAT_EQ(t->localPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 450.0f);
}

// ---- hit testing and pointer events ----

TEST_F(UiTest, RaycastFindsTheTopmostLiveTarget) {
    // Back reaches 200 from the centre and Front 100. A point 150 to the right therefore hits Back
    // alone, and one 240 below the centre misses both.
    GameObject* back = AddImage("Back", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    GameObject* front = AddImage("Front", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
    GameObject* label = Add("Label", front);
    label->AddComponent<Text>()->text = "Hi";
    // Cover and Dialog fill the same square, 0 to 100 in the lower left corner, but on different
    // canvases, so just the order of the canvases decides between them.
    GameObject* cover = AddImage("Cover", canvas, {{0, 0}, {0, 0}, {50, 50}, {100, 100}});
    GameObject* popup = AddCanvas("Popup");
    GameObject* dialog = AddImage("Dialog", popup, {{0, 0}, {0, 0}, {50, 50}, {100, 100}});
    Start();
    const glm::vec2 centre(960, 540);

    EXPECT_EQ(UiEventSystem::Raycast(centre), label); // a label is a target, over its parent
    EXPECT_EQ(UiEventSystem::Raycast({960 + 150, 540}), back);
    EXPECT_EQ(UiEventSystem::Raycast({960, 300}), nullptr);
    EXPECT_TRUE(UiEventSystem::IsOverUi(centre));
    EXPECT_FALSE(UiEventSystem::IsOverUi({960, 300}));

    // Three ways for a target to drop out follow: its flag is cleared, its graphic is disabled,
    // its object is inactive. Each one counts without a step in between, and the pointer falls
    // through to what lies behind.
    label->GetComponent<Text>()->raycastTarget = false;
    EXPECT_EQ(UiEventSystem::Raycast(centre), front);
    front->GetComponent<Image>()->setEnabled(false);
    EXPECT_EQ(UiEventSystem::Raycast(centre), back);
    front->GetComponent<Image>()->setEnabled(true);
    // Deactivating the parent takes the label inside it out as well, so Back is next.
    front->SetActive(false);
    EXPECT_EQ(UiEventSystem::Raycast(centre), back);

    // Canvases stack by sortingOrder, then by scene order.
    EXPECT_EQ(UiEventSystem::Raycast({60, 60}), dialog);
    // Both canvases start equal and the later one wins. At -1 the popup falls behind the canvas at
    // 0; once the canvas goes to -2, the popup is in front again.
    popup->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(UiEventSystem::Raycast({60, 60}), cover);
    canvas->GetComponent<Canvas>()->sortingOrder = -2;
    EXPECT_EQ(UiEventSystem::Raycast({60, 60}), dialog);
    popup->SetActive(false);
    EXPECT_EQ(UiEventSystem::Raycast({60, 60}), cover);
}

TEST_F(UiTest, ATapClicksAndADragDoesNot) {
    GameObject* panel = AddImage("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    panel->AddComponent<PointerLog>();
    AddImage("Child", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    Start();
    const glm::vec2 centre(960, 540);

    // The child has no handlers: its parent takes the events.
    Tap(centre);
    EXPECT_THAT(TakeLog(), ElementsAre("Panel.Down", "Panel.Up", "Panel.Click"));

    // Small jitter is no drag; past the threshold the drags carry the movement since the last.
    UiEventSystem::PointerDown(0, centre);
    UiEventSystem::PointerMove(0, centre + glm::vec2(4, 0));
    // The 4-pixel move before this one is held back, not lost: the first drag reports the whole
    // way from the press, 30,-12, and the next just the step from 30 to 40.
    UiEventSystem::PointerMove(0, centre + glm::vec2(30, -12));
    UiEventSystem::PointerMove(0, centre + glm::vec2(40, -12));
    UiEventSystem::PointerUp(0, centre + glm::vec2(40, -12));
    Step();
    // A press that became a drag ends with Up and then EndDrag, with no Click, even though the
    // pointer is still over the panel.
    EXPECT_THAT(TakeLog(), ElementsAre("Panel.Down", "Panel.Drag 30,-12", "Panel.Drag 10,0",
                                       "Panel.Up", "Panel.EndDrag"));

    // Released away from it: no click.
    UiEventSystem::PointerDown(0, centre);
    // The release still goes to the panel that took the press, although the pointer is now over
    // nothing.
    UiEventSystem::PointerUp(0, {10, 10});
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("Panel.Down", "Panel.Up"));

    // Nothing under the pointer: no events at all.
    Tap({10, 10});
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(UiTest, TwoFingersPressAndDragIndependently) {
    GameObject* left = AddImage("Left", canvas, {{0, 0.5f}, {0, 0.5f}, {200, 0}, {300, 300}});
    GameObject* right = AddImage("Right", canvas, {{1, 0.5f}, {1, 0.5f}, {-200, 0}, {300, 300}});
    left->AddComponent<PointerLog>();
    right->AddComponent<PointerLog>();
    Start();
    const glm::vec2 l(200, 540);
    // The right panel is anchored to the right edge with its centre 200 in from it: 1920 - 200 =
    // 1720.
    const glm::vec2 r(1720, 540);

    // Each pointer id keeps its own pressed object and drag state. The second finger's drag must
    // not cost the first its click, nor give a click to the second; the shared log shows the
    // events interleaved in the order they were sent.
    UiEventSystem::PointerDown(1, l);
    UiEventSystem::PointerDown(2, r);
    UiEventSystem::PointerMove(2, r + glm::vec2(0, 50));
    UiEventSystem::PointerUp(1, l);
    UiEventSystem::PointerUp(2, r + glm::vec2(0, 50));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("Left.Down", "Right.Down", "Right.Drag 0,50", "Left.Up",
                                       "Left.Click", "Right.Up", "Right.EndDrag"));
}

// ---- what a pointer reaches ----

// Buttons in a row across the middle of the screen, and a card over the middle one.
class ReachTest : public UiTest {
protected:
    // Places a 200 by 100 button at x units from the canvas's centre, on the middle line. A button
    // created before the card lies under it where the two overlap.
    GameObject* AddButton(const std::string& name, float x) {
        GameObject* object =
            AddImage(name, canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {200, 100}});
        object->AddComponent<Button>();
        return object;
    }
};

TEST_F(ReachTest, APointerReachesOnlyWhatIsActiveOnScreenAndOnTop) {
    using Verdict = PointerReach::Verdict;
    GameObject* labelled = AddButton("Labelled", -700);
    GameObject* label = Add("Label", labelled);
    label->AddComponent<Text>()->text = "OK";
    // The caption has the default 100 by 100 box, so it covers the 60 by 60 icon completely.
    GameObject* tool = AddButton("Tool", -400);
    GameObject* icon = AddImage("Icon", tool, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60}});
    GameObject* caption = Add("Caption", tool); // over the icon, and clicks the same button
    caption->AddComponent<Text>()->text = "TOOL";
    // The card spans 810 to 1110, which hides this button's centre at 960.
    GameObject* behind = AddButton("Behind", 0);
    GameObject* hidden = AddButton("Hidden", 400);
    hidden->SetActive(false);
    GameObject* bare = Add("Bare", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {700, 0}, {100, 100}});
    // Its centre is at 960 + 1500 = 2460, past the right edge of a 1920-wide screen.
    GameObject* away = AddButton("Away", 1500);
    GameObject* world = AddRoot("World");
    GameObject* card = AddImage("Card", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
    Start();

    struct Case {
        GameObject* target;
        Verdict verdict;
        // What a pointer would hit at the target's point, or null where there is nothing to hit or
        // the check ends before that.
        GameObject* topmost;
    };
    const std::vector<Case> cases = {
        {labelled, Verdict::Reached, label}, // its own label on top counts as the button
        {icon, Verdict::Reached, caption},   // a sibling that clicks the same button
        {behind, Verdict::Covered, card},    // a later sibling is on top
        {hidden, Verdict::NotActive, nullptr},
        {bare, Verdict::Covered, nullptr}, // nothing there takes a pointer
        {away, Verdict::OffScreen, nullptr},
        {world, Verdict::NotOnCanvas, nullptr},
        {card, Verdict::Reached, card},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->name());
        const PointerReach reach = UiEventSystem::Reach(*c.target);
        EXPECT_EQ(reach.verdict, c.verdict);
        EXPECT_EQ(reach.topmost, c.topmost);
    }
    // The point tried is the centre of the target's rectangle, so a button counts as covered when
    // something lies over its middle.
    EXPECT_EQ(UiEventSystem::Reach(*behind).point, glm::vec2(960, 540));

    card->SetActive(false);
    // The answer is worked out afresh on each call, so hiding the card is enough without a step.
    EXPECT_TRUE(UiEventSystem::Reach(*behind).reached());
}

TEST_F(ReachTest, AShortcutPressesItsButtonOnlyWhereAPointerCouldReachIt) {
    GameObject* next = AddButton("Next", 0);
    next->AddComponent<ButtonShortcut>()->key = KeyCode::N;
    GameObject* back = AddButton("Back", -600);
    back->AddComponent<ButtonShortcut>()->key = KeyCode::Escape;
    GameObject* card = AddImage("Card", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
    int presses = 0;
    // The first argument is the key a listener is registered under, and the same key removes it
    // again; any address that outlives the registration will do.
    next->GetComponent<Button>()->onClick.AddListener(&presses, [&presses] { ++presses; });
    Start();
    const Scene& scene = *runtime.activeScene();

    TapKey(KeyCode::N);
    EXPECT_EQ(presses, 0) << "behind the card";
    // The back button is centred at x 360, well clear of the card, so covering Next does not
    // affect it.
    EXPECT_TRUE(ButtonShortcut::BackShortcutShown(scene));

    card->SetActive(false);
    TapKey(KeyCode::N);
    EXPECT_EQ(presses, 1);

    // A button can be in plain reach and still refuse the key: the count stays at 1 although the
    // card is gone.
    next->GetComponent<Button>()->interactable = false;
    TapKey(KeyCode::N);
    EXPECT_EQ(presses, 1);

    // A card over the back button hides it from Escape too.
    card->GetComponent<RectTransform>()->setAnchoredPosition({-600, 0});
    card->SetActive(true);
    // The card now spans x 210 to 510, over the back button's centre at 360.
    EXPECT_FALSE(ButtonShortcut::BackShortcutShown(scene));
}

// ---- buttons ----

TEST_F(UiTest, AButtonClicksOnlyWhenInteractableAndTintsItsGraphic) {
    GameObject* play = AddImage("Play", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}});
    auto* button = play->AddComponent<Button>();
    // The label is a child and takes the hit itself, so the press has to travel up to the button.
    Add("Label", play)->AddComponent<Text>()->text = "PLAY";
    int clicks = 0;
    button->onClick.AddListener(&clicks, [&clicks] { ++clicks; });
    Start();
    Image* image = play->GetComponent<Image>();
    const glm::vec2 centre(960, 540);

    // Pressed on the label, released on the button's own image: one click.
    UiEventSystem::PointerDown(0, centre);
    // The press gets a frame of its own, so the pressed state and tint can be seen before the
    // release.
    Step();
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->tint(), button->pressedColor);
    EXPECT_EQ(image->color, glm::vec4(1.0f)); // scripts read the colour as authored
    // The label reaches 50 to each side of the centre and the image 150. At 120 the release is off
    // the label but on the image; both belong to the same button, so it still counts as a click.
    UiEventSystem::PointerUp(0, centre + glm::vec2(120, 0));
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->tint(), button->normalColor);

    button->interactable = false;
    Tap(centre);
    // A script's click is the same three events on the object.
    for (PointerEventKind kind :
         {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click}) {
        // Queued straight at the object, with no pointer position and no hit test, so this path
        // must respect the button's state as well.
        PointerEventQueue::Push(runtime, {kind, play, {}});
    }
    Step();
    // Neither the tap nor the queued events got through, so the count is the one from before.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->tint(), button->disabledColor);

    button->interactable = true;
    for (PointerEventKind kind :
         {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click}) {
        PointerEventQueue::Push(runtime, {kind, play, {}});
    }
    Step();
    // The same three events now click, which shows that the earlier silence came from the button's
    // state and not from the way they were sent.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(image->tint(), button->normalColor);
}

// ---- scroll views ----

class ScrollViewTest : public UiTest {
protected:
    // A 400 x 300 view of a 1000-unit list: 700 units of scrolling.
    void Build(float contentHeight) {
        // Builds the whole view and starts the scene, so tests call this instead of Start. The
        // view is centred on the screen and spans x 760 to 1160 and y 390 to 690.
        view = AddImage("View", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}});
        scroll = view->AddComponent<ScrollRect>();
        GameObject* viewport = Add("Viewport", view, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        // Hangs from the top edge of the viewport at its full width, so a greater height grows
        // downwards. The range to scroll is the content's height less the view's 300.
        content = Add("Content", viewport, {{0, 1}, {1, 1}, {0, 0}, {0, contentHeight}, {0.5f, 1}});
        AddImage("Item", content, {{0, 1}, {1, 1}, {0, -50}, {0, 80}, {0.5f, 1}});
        scroll->viewport = viewport->GetComponent<RectTransform>();
        scroll->content = content->GetComponent<RectTransform>();
        // Registered under this fixture's address, which is how a test removes it later. Only the
        // vertical part of the value is kept.
        scroll->onValueChanged.AddListener(this, [this](glm::vec2 v) { reported.push_back(v.y); });
        Start();
    }
    // Queues one drag at the content, past the hit test and the drag threshold, so the full
    // distance counts. The content has no handler of its own; the event climbs to the ScrollRect
    // on the view.
    void Drag(float dy) {
        PointerEventQueue::Push(runtime, {PointerEventKind::Drag, content, {{}, {0, dy}, 0}});
        Step();
    }
    // Corner 1 is the upper left. This value rises as the view scrolls down, because the content
    // moves up.
    float ContentTop() const {
        return content->GetComponent<RectTransform>()->GetWorldCorners()[1].y;
    }

    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<float> reported;
};

TEST_F(ScrollViewTest, DragsAndTheWheelMoveTheContentWithinItsRange) {
    Build(1000);
    const float viewTop = 540 + 150;
    // The position runs from 1 at the top to 0 at the bottom, so a view that has just started
    // reads 1.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_NEAR(ContentTop(), viewTop, 1e-3f);

    Drag(70); // finger up by 70 pixels: a tenth of the way down
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.9f, 1e-4f);
    EXPECT_NEAR(ContentTop(), viewTop + 70, 1e-3f);
    Drag(5000); // no further than the bottom
    // 630 units were left, so the drag stops there, and the extra distance is dropped: the next
    // drag of -350 counts from the bottom and gives 350 / 700 = 0.5.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    Drag(-350);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    // One report per drag and none from the start of the scene, even though the first layout
    // placed the content.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NEAR(reported[0], 0.9f, 1e-4f);
    EXPECT_NEAR(reported[1], 0.0f, 1e-4f);
    EXPECT_NEAR(reported[2], 0.5f, 1e-4f);

    // The wheel scrolls the view under the pointer, up towards the top.
    UiEventSystem::PointerMove(0, {960, 540});
    runtime.Get<InputState>().QueueEvent({InputEvent::Kind::Scroll, KeyCode::None, "", 1.0f});
    Step();
    // One notch moves the content by the sensitivity in units; over a range of 700 that becomes a
    // share of the position.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f + scroll->scrollSensitivity / 700,
                1e-4f);
    UiEventSystem::PointerMove(0, {10, 10});
    runtime.Get<InputState>().QueueEvent({InputEvent::Kind::Scroll, KeyCode::None, "", 1.0f});
    Step();
    // With the pointer in the corner, outside the view, the same notch changes nothing.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f + scroll->scrollSensitivity / 700,
                1e-4f);

    scroll->setVerticalNormalizedPosition(0.25f);
    // At 0.25 the content has gone 0.75 of the way: 525 units above the view's top at 690. Setting
    // the position moves it and reports the change without a step.
    EXPECT_NEAR(ContentTop(), viewTop + 0.75f * 700, 1e-3f);
    EXPECT_NEAR(reported.back(), 0.25f, 1e-4f);
    scroll->onValueChanged.RemoveListeners(this);
    Drag(10);
    // The drag still scrolls, but the removed listener hears nothing, so the last report remains
    // the 0.25 from before.
    EXPECT_NEAR(reported.back(), 0.25f, 1e-4f);
}

TEST_F(ScrollViewTest, ShortContentStaysAtTheTop) {
    // 120 units of content in a 300-unit view leave no range, a case in which the position cannot
    // be found by dividing by it.
    Build(120);
    Drag(100);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_NEAR(ContentTop(), 540 + 150, 1e-3f);
    Drag(-100);
    EXPECT_NEAR(ContentTop(), 540 + 150, 1e-3f);
    // The position stays at 1 through both drags, and a drag that changes nothing is not reported.
    EXPECT_THAT(reported, IsEmpty());
}

// ---- drawing ----

float TriangleArea(const DrawList& list, const DrawCommand& command) {
    // Adds up half the cross product of two sides for each triangle. Taking the absolute value
    // makes the winding irrelevant, but triangles that overlap count twice, so a correct total
    // also means the shape was not drawn over itself.
    float area = 0.0f;
    for (std::uint32_t i = command.firstIndex; i < command.firstIndex + command.indexCount;
         i += 3) {
        const glm::vec2 a(list.vertices[list.indices[i]].position);
        const glm::vec2 b(list.vertices[list.indices[i + 1]].position);
        const glm::vec2 c(list.vertices[list.indices[i + 2]].position);
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

TEST_F(UiTest, FilledImagesDrawTheirShareOfTheRectangle) {
    // Spans x 760 to 1160 and is four times as wide as it is high, so a sweep by true angle would
    // give other areas than one that follows the rectangle.
    GameObject* bar = AddImage("Bar", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100}});
    Start();
    Image* image = bar->GetComponent<Image>();
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        // A quarter of 400 is 100 units: from the left that ends at 860, from the right it starts
        // at 1060. A radial quarter from origin 0 stays in the left half, and the short sweep from
        // origin 2 in the right half.
        float xMin, xMax; // of the drawn vertices
    } cases[] = {
        {FillMethod::None, 0, 0.3f, 760, 1160},
        {FillMethod::Horizontal, 0, 0.25f, 760, 860},
        {FillMethod::Horizontal, 1, 0.25f, 1060, 1160},
        {FillMethod::Vertical, 0, 0.5f, 760, 1160},
        {FillMethod::Radial360, 0, 0.25f, 760, 960},
        {FillMethod::Radial360, 0, 0.625f, 760, 1160},
        {FillMethod::Radial360, 2, 0.125f, 960, 1160},
        {FillMethod::Radial360, 0, 1.0f, 760, 1160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 100 + static_cast<int>(c.amount * 100));
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        FrameDrawLists lists;
        BuildUiDrawLists(lists);
        ASSERT_EQ(lists.ui.commands.size(), 1u);
        // Without a fill method the amount is ignored, so 0.3 still draws the whole rectangle.
        const float share = c.method == FillMethod::None ? 1.0f : c.amount;
        // Radial fills must match by area too: 0.625 of 40000 is 25000. That holds within a
        // quarter as well because the sweep follows the rectangle's proportions.
        EXPECT_NEAR(TriangleArea(lists.ui, lists.ui.commands[0]), 400 * 100 * share, 1.0f);
        float lo = 1e9f, hi = -1e9f;
        for (const DrawVertex& v : lists.ui.vertices) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        EXPECT_NEAR(lo, c.xMin, 1e-2f);
        EXPECT_NEAR(hi, c.xMax, 1e-2f);
    }
    image->fillMethod = FillMethod::Horizontal;
    // Nothing to show means no draw command at all, not one with an empty shape.
    image->fillAmount = 0.0f;
    FrameDrawLists empty;
    BuildUiDrawLists(empty);
    EXPECT_TRUE(empty.ui.empty());
}

TEST_F(UiTest, DrawsParentsFirstAndCutsScrolledContentToTheViewport) {
    GameObject* panel = AddImage("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}});
    // Each image has its own colour, so a command can be traced back to its object by the colour
    // of its first vertex.
    panel->GetComponent<Image>()->color = {1, 0, 0, 1};
    auto* scroll = panel->AddComponent<ScrollRect>();
    GameObject* viewport = Add("Viewport", panel, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    scroll->viewport = viewport->GetComponent<RectTransform>();
    // 900 units in a 300-unit view leave a range of 600, which the scrolling at the end relies on.
    GameObject* content = Add("Content", viewport, {{0, 1}, {1, 1}, {0, 0}, {0, 900}, {0.5f, 1}});
    scroll->content = content->GetComponent<RectTransform>();
    GameObject* row = AddImage("Row", content, {{0, 1}, {1, 1}, {0, 0}, {0, 100}, {0.5f, 1}});
    row->GetComponent<Image>()->color = {0, 0, 1, 1};
    GameObject* hidden = AddImage("Hidden", content);
    hidden->GetComponent<Image>()->color = {0, 1, 0, 1};
    hidden->GetComponent<Image>()->setEnabled(false);
    Add("Caption", row)->AddComponent<Text>()->text = "Row 1";
    Start();

    FrameDrawLists lists;
    BuildUiDrawLists(lists);
    const DrawList& ui = lists.ui;
    // The commands are indexed by number below, so a different count must stop the test.
    ASSERT_EQ(ui.commands.size(), 3u); // panel, row, caption; the disabled image draws nothing
    EXPECT_EQ(ui.vertices[ui.indices[ui.commands[0].firstIndex]].color, glm::vec4(1, 0, 0, 1));
    // A negative width in the clip marks a command that is not cut. The panel holds the ScrollRect
    // but lies outside the viewport, so it is drawn whole.
    EXPECT_LT(ui.commands[0].clip.z, 0.0f);
    EXPECT_EQ(ui.vertices[ui.indices[ui.commands[1].firstIndex]].color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(ui.commands[2].texture, &Font::Shared().atlas());
    // The row and its caption both sit below the viewport and carry its rectangle as x, y, width
    // and height, not their own.
    for (int i : {1, 2}) {
        const glm::vec4 clip = ui.commands[static_cast<std::size_t>(i)].clip;
        EXPECT_NEAR(clip.x, 760, 1e-3f);
        EXPECT_NEAR(clip.y, 390, 1e-3f);
        EXPECT_NEAR(clip.z, 400, 1e-3f);
        EXPECT_NEAR(clip.w, 300, 1e-3f);
    }
    // Content scrolled out of the viewport is not hit either.
    EXPECT_EQ(UiEventSystem::Raycast({800, 640}), row);
    scroll->setVerticalNormalizedPosition(0.0f); // the row is now 600 units up, above the view
    // The row moved from 590-690 to 1190-1290, so this point is inside it but above the viewport's
    // top at 690.
    EXPECT_EQ(UiEventSystem::Raycast({800, 1240}), nullptr);
    // Where the row used to be, the panel behind takes the pointer: the content has no graphic and
    // the other image is disabled.
    EXPECT_EQ(UiEventSystem::Raycast({800, 640}), panel);
}

// A subtitle's backing hugs the label's lines with its padding, follows the text as it changes
// and draws nothing while the label is empty.
TEST_F(UiTest, ABackingFitToItsLabelCoversTheLinesOnly) {
    // Centred at (960, 200), since it is anchored to the middle of the bottom edge. Its 680 by 130
    // box is room for the text; the backing's size comes from the lines instead.
    GameObject* line = AddImage("Line", canvas, {{0.5f, 0}, {0.5f, 0}, {0, 200}, {680, 130}});
    auto* backing = line->GetComponent<Image>();
    backing->fitToLabel = true;
    backing->labelPadding = {28, 12};
    auto* label = line->AddComponent<Text>();
    label->fontSize = 30;
    Start();

    // Builds the lists afresh on each call, so a change of text shows without a step. It returns
    // how many backings were drawn and the box around them; with none, the box stays inverted and
    // must not be used.
    const auto drawnVertices = [] {
        FrameDrawLists lists;
        BuildUiDrawLists(lists);
        UiRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        int backings = 0;
        for (const DrawCommand& command : lists.ui.commands) {
            // Glyphs are drawn from the font's atlas, so skipping that texture leaves the backing.
            // Both sit on the same object and could not be told apart by position.
            if (command.texture == &Font::Shared().atlas()) {
                continue;
            }
            ++backings;
            for (std::uint32_t i = 0; i < command.indexCount; ++i) {
                const glm::vec3 p =
                    lists.ui.vertices[lists.ui.indices[command.firstIndex + i]].position;
                r.min = glm::min(r.min, glm::vec2(p));
                r.max = glm::max(r.max, glm::vec2(p));
            }
        }
        return std::pair{backings, r};
    };
    EXPECT_EQ(drawnVertices().first, 0) << "no line, no backing";

    label->text = "Plumber.";
    const auto [shortCount, shortLine] = drawnVertices();
    ASSERT_EQ(shortCount, 1);
    const TextExtent& extent = label->extent();
    // The padding applies on both sides: twice 28 across and twice 12 up and down.
    EXPECT_NEAR(shortLine.size().x, extent.size.x + 56, 0.5f);
    EXPECT_NEAR(shortLine.size().y, extent.size.y + 24, 0.5f);
    EXPECT_NEAR(shortLine.center().x, 960, 0.5f);
    EXPECT_NEAR(shortLine.center().y, 200, 0.5f); // the box is centred there

    label->text = "Plumber. They called me in to fix the pipes at the camp.";
    const auto [longCount, longLine] = drawnVertices();
    ASSERT_EQ(longCount, 1);
    EXPECT_EQ(label->extent().lines, 2);
    EXPECT_GT(longLine.size().x, shortLine.size().x);
    // Lines wrap within the box's 680 units, so the backing can be wider than the box, but by no
    // more than its padding.
    EXPECT_LE(longLine.size().x, 680 + 56 + 0.5f);
    EXPECT_GT(longLine.size().y, shortLine.size().y);

    label->text = " ";
    EXPECT_EQ(drawnVertices().first, 0) << "a blank line hides it again";
}

// ---- sprites ----

TEST(UiSprites, LoadByNameUnderTheTexturesFolderOnly) {
    const auto circle = Assets::Load<Texture>("circle");
    ASSERT_NE(circle, nullptr);
    // Pixels are four bytes each, stored row by row, with alpha as the last of the four.
    const auto alphaAt = [&](int x, int y) {
        return circle->pixels()[static_cast<std::size_t>(y * circle->width() + x) * 4 + 3];
    };
    const int mid = circle->width() / 2;
    EXPECT_EQ(alphaAt(mid, mid), 255);
    EXPECT_EQ(alphaAt(0, 0), 0);
    // The rim is soft, so a scaled disc has no jagged edge.
    bool partial = false;
    // Walks the middle row from the left edge to the centre, which crosses the rim once. A hard
    // edge would jump from 0 to 255 with nothing in between.
    for (int x = 0; x < mid; ++x) {
        partial = partial || (alphaAt(x, mid) > 0 && alphaAt(x, mid) < 255);
    }
    EXPECT_TRUE(partial);

    std::string error;
    // A name that climbs out of the folder is refused for its form, with a message that differs
    // from the one for a missing file.
    EXPECT_EQ(Assets::Load(Texture::kKind, "../../etc/passwd", error), nullptr);
    EXPECT_NE(error.find("is not a texture name: asset names are relative paths"),
              std::string::npos)
        << error;
    // Cleared so that the next check cannot match the message left by the first failure.
    error.clear();
    EXPECT_EQ(Assets::Load(Texture::kKind, "icons/none", error), nullptr);
    // The message names the file that was looked for, built from the asset name with the folder in
    // front and the extension behind.
    EXPECT_NE(error.find("textures/icons/none.png"), std::string::npos) << error;
}

// The scan icon: a ring that is clear in the middle, with a handle towards the lower right.
TEST(UiSprites, TheMagnifierIsARingWithAHandle) {
    const auto glass = Assets::Load<Texture>("magnifier");
    ASSERT_NE(glass, nullptr);
    const auto alphaAt = [&](int x, int y) {
        return glass->pixels()[static_cast<std::size_t>(y * glass->width() + x) * 4 + 3];
    };
    // The ring is centred on pixel (52, 52) and its rim lies 34 pixels out. These are absolute
    // pixels, so an image of another size needs new numbers.
    EXPECT_EQ(alphaAt(52, 52), 0) << "the lens is see-through";
    EXPECT_EQ(alphaAt(52, 52 - 34), 255) << "on the rim";
    EXPECT_EQ(alphaAt(52 + 34, 52), 255) << "on the rim";
    // Rows count downwards, so larger x and y mean the lower right, where the handle points.
    EXPECT_EQ(alphaAt(100, 100), 255) << "on the handle";
    // The other two corners off the ring's diagonal are clear, which rules out a filled background
    // and a handle pointing the wrong way.
    EXPECT_EQ(alphaAt(120, 8), 0);
    EXPECT_EQ(alphaAt(8, 120), 0);
}

} // namespace
