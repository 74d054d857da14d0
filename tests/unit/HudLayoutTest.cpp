// Every level's HUD in the states a player meets, at the screen shapes players have (16:9, a
// phone's 2.22:1, 4:3, a 1280x720 window): no two visible readable or pressable rectangles
// overlap, every label's glyphs stay inside its box and the font has them all, and all of it is
// on screen. A modal panel (the verdict panel, the pause menu, the level cards, the briefing, the
// scanner offer) may cover the HUD drawn beneath it, never the other way round.
#include "RuntimeFixture.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/QueueManager.h"
#include "game/hud/HudComfort.h"
#include "game/level/GameManager.h"
#include "game/level/Tutorial.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/TouchButton.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScreenBox.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Shape {
    int width;
    int height;
};
constexpr Shape kShapes[] = {{1920, 1080}, {1998, 900}, {915, 412}, {1440, 1080}, {1280, 720}};

// Panels that take the player's whole attention while they are up: they may lie over the HUD
// drawn before them.
const char* const kModals[] = {"VerdictPanel", "PauseMenu", "LevelComplete",
                               "LevelFail",    "Briefing",  "ScannerPurchasePanel",
                               "Controls"};

// Controls a player must always be able to reach while a person is let in and judged: only the
// pause menu and the level cards may cover them.
const char* const kAlwaysReachable[] = {"Canvas/Checkpoint/NextEntry",
                                        "Canvas/Checkpoint/ZoneSelect"};
const char* const kFullScreenModals[] = {"PauseMenu", "LevelComplete", "LevelFail", "Controls"};

// Labels laid on a backing of their own that is not their parent (a sibling keeps its path for
// the scripts that read it): the label and the backing read as one.
const std::pair<const char*, const char*> kLabelsOnBackings[] = {
    {"LevelComplete/Card/Report", "LevelComplete/Card/ReportPanel"},
    // The briefing's START SHIFT, drawn dim in the button's place until the log is read.
    {"Briefing/Arrow/Locked", "Briefing/StartShift"},
};

// Below this a picture or a label is not seen.
constexpr float kInvisibleAlpha = 0.02f;
constexpr float kSlackPixels = ScreenBox::kSlackPixels;
// A glyph's ink may reach past its advance (a bearing, a slant) by this part of an em.
constexpr float kInkSlackEm = 0.1f;

using Box = ScreenBox;

// One thing the player reads or presses, as drawn.
struct Piece {
    const GameObject* object;
    Box box;
    int drawIndex;
    bool isText;
    const GameObject* modal;  // the modal panel it belongs to, if any
    const GameObject* widget; // the control it is part of, if any
};

const GameObject* ModalOf(const GameObject* object) {
    for (const GameObject* o = object; o != nullptr; o = o->parentObject()) {
        for (const char* name : kModals) {
            if (o->name() == name) {
                return o;
            }
        }
    }
    return nullptr;
}

bool IsAncestor(const GameObject* ancestor, const GameObject* object) {
    for (const GameObject* o = object->parentObject(); o != nullptr; o = o->parentObject()) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

bool Pressable(const GameObject& object) {
    return object.GetComponent<Button>() != nullptr ||
           object.GetComponent<TouchButton>() != nullptr ||
           object.GetComponent<VirtualJoystick>() != nullptr;
}

// The button or stick `object` is drawn as part of (its face, its label), if any.
const GameObject* WidgetOf(const GameObject* object) {
    for (const GameObject* o = object; o != nullptr; o = o->parentObject()) {
        if (Pressable(*o)) {
            return o;
        }
    }
    return nullptr;
}

bool PathEndsWith(const GameObject& object, std::string_view tail) {
    const std::string path = object.path();
    return path.size() >= tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
           (path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/');
}

bool LabelOnItsBacking(const GameObject& a, const GameObject& b) {
    for (const auto& [label, backing] : kLabelsOnBackings) {
        if ((PathEndsWith(a, label) && PathEndsWith(b, backing)) ||
            (PathEndsWith(b, label) && PathEndsWith(a, backing))) {
            return true;
        }
    }
    return false;
}

// Aim marks and thin tracks are left out: what counts is a panel, a pill, a control's face or an
// icon. An invisible catch-all (the track pad, a joystick's touch zone, a fade that has faded)
// is neither read nor aimed at; a joystick is seen by its ring. A tint over the whole screen
// that takes no press (the fade, the damage vignette) colours the view rather than sitting in it.
constexpr float kSmallestIcon = 40.0f; // canvas units

bool TintsTheScreen(const Image& image, const UiElement& e) {
    const glm::vec4 box = e.ScreenBounds();
    return !image.raycastTarget && box.x <= 0.0f && box.y <= 0.0f &&
           box.x + box.z >= static_cast<float>(Screen::width()) &&
           box.y + box.w >= static_cast<float>(Screen::height());
}

bool Seen(const Image& image, const UiElement& e) {
    if (!image.enabled() || image.color.a * image.tint().a <= kInvisibleAlpha ||
        TintsTheScreen(image, e)) {
        return false;
    }
    const glm::vec2 size = image.DrawnRect(e).size();
    const bool panel = image.sprite && image.sprite->name() == "rounded";
    return size.x > 0.0f && size.y > 0.0f &&
           (panel || WidgetOf(e.object) != nullptr || std::min(size.x, size.y) >= kSmallestIcon);
}

// What the font's layout of a label covers, in its local frame, and whether it needed a
// stand-in for a character the font lacks.
struct Ink {
    glm::vec2 min{1e9f};
    glm::vec2 max{-1e9f};
    bool any = false;
    int standIns = 0;
};

Ink InkOf(const Text& text, const UiElement& e) {
    const bool bold =
        text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic;
    const bool italic =
        text.fontStyle == FontStyle::Italic || text.fontStyle == FontStyle::BoldAndItalic;
    std::vector<TextRun> runs;
    if (text.richText) {
        runs = ParseRichText(text.text, text.color, bold, italic);
    } else {
        runs.push_back({text.text, text.color, bold, italic});
    }
    TextBlock block;
    block.box = e.rect;
    block.fontSize = static_cast<float>(text.fontSize);
    block.pixelsPerUnit = e.pixelsPerUnit;
    block.alignment = text.alignment;
    block.wrap = text.wrapping;
    block.lineSpacing = text.lineSpacing;
    std::vector<PlacedGlyph> glyphs;
    Ink ink;
    ink.standIns = Font::Shared().Layout(runs, block, glyphs).standIns;
    for (const PlacedGlyph& g : glyphs) {
        if (g.max.x <= g.min.x || g.max.y <= g.min.y) {
            continue;
        }
        ink.min = glm::min(ink.min, g.min);
        ink.max = glm::max(ink.max, g.max);
        ink.any = true;
    }
    return ink;
}

bool HasVisibleCharacters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c != ' ' && c != '\n'; });
}

// Walks every canvas on screen and gathers what is read or pressed, and the labels whose
// glyphs leave their box.
class HudSurvey : public UiElementVisitor {
public:
    std::vector<Piece> pieces;
    std::vector<std::string> faults;

    void Visit(const UiElement& e) override {
        ++drawIndex_;
        if (e.rectTransform == nullptr) {
            return;
        }
        if (const GameObject* modal = ModalOf(e.object); modal == e.object) {
            modalOrder_[modal] = drawIndex_;
        }
        if (e.text != nullptr) {
            VisitText(*e.text, e);
        }
        if (e.image != nullptr && Seen(*e.image, e)) {
            const UiRect drawn = e.image->DrawnRect(e);
            Add(e, Box::Around(e, drawn.min, drawn.max), false);
        } else if (e.image == nullptr && Pressable(*e.object)) {
            Add(e, Box::Of(e), false);
        }
    }

    int ModalOrder(const GameObject* modal) const {
        const auto it = modalOrder_.find(modal);
        return it == modalOrder_.end() ? 0 : it->second;
    }

private:
    void VisitText(const Text& text, const UiElement& e) {
        if (!text.enabled() || text.color.a <= kInvisibleAlpha ||
            !HasVisibleCharacters(text.text)) {
            return;
        }
        const Ink ink = InkOf(text, e);
        if (!ink.any) {
            return;
        }
        const Box drawn = Box::Around(e, ink.min, ink.max);
        const Box box = Box::Of(e);
        const float slack = std::max(kSlackPixels, kInkSlackEm * static_cast<float>(text.fontSize) *
                                                       e.pixelsPerUnit);
        if (!drawn.Inside(box, slack)) {
            std::ostringstream out;
            out << "'" << e.object->path() << "' (\"" << text.text.substr(0, 40)
                << "\") does not fit its box: glyphs " << Describe(drawn) << " in "
                << Describe(box);
            faults.push_back(out.str());
        }
        if (ink.standIns > 0) {
            faults.push_back("'" + e.object->path() + "' (\"" + text.text.substr(0, 40) +
                             "\") has " + std::to_string(ink.standIns) +
                             " character(s) the font lacks");
        }
        if (e.image == nullptr) {
            Add(e, drawn, true);
        }
    }

    void Add(const UiElement& e, Box box, bool isText) {
        box = Box::ClippedTo(e, box);
        if (box.Empty()) {
            return;
        }
        pieces.push_back(
            {e.object, box, drawIndex_, isText, ModalOf(e.object), WidgetOf(e.object)});
    }

public:
    static std::string Describe(const Box& b) {
        std::ostringstream out;
        out.precision(4);
        out << "[" << b.min.x << "," << b.min.y << " .. " << b.max.x << "," << b.max.y << "]";
        return out.str();
    }

private:
    int drawIndex_ = 0;
    std::map<const GameObject*, int> modalOrder_;
};

// A control's parts lie on each other (a label on its face, a knob in its well), but one part
// may not stick out over another, and two of its labels must not meet.
bool PartsOfOneControl(const Piece& a, const Piece& b) {
    return a.widget != nullptr && a.widget == b.widget && !(a.isText && b.isText) &&
           (a.box.Inside(b.box) || b.box.Inside(a.box));
}

bool AlwaysReachable(const Piece& piece) {
    return piece.widget != nullptr &&
           std::any_of(std::begin(kAlwaysReachable), std::end(kAlwaysReachable),
                       [&](const char* path) { return PathEndsWith(*piece.widget, path); });
}

bool FullScreenModal(const GameObject* modal) {
    return std::any_of(std::begin(kFullScreenModals), std::end(kFullScreenModals),
                       [&](const char* name) { return modal->name() == name; });
}

// Whether `top` may lie over `under`: a modal panel over what was drawn before it.
bool ModalCovers(const HudSurvey& survey, const Piece& top, const Piece& under) {
    if (top.modal != nullptr && AlwaysReachable(under) && !FullScreenModal(top.modal)) {
        return false;
    }
    return top.modal != nullptr && top.modal != under.modal &&
           survey.ModalOrder(top.modal) > under.drawIndex &&
           (under.modal == nullptr ||
            survey.ModalOrder(top.modal) > survey.ModalOrder(under.modal));
}

std::vector<std::string> LayoutFaults(int width, int height) {
    Screen::SetSize(width, height);
    HudSurvey survey;
    const std::vector<Canvas*> canvases = Canvas::InDrawOrder();
    for (Canvas* canvas : canvases) {
        canvas->Traverse(&survey);
    }
    std::vector<std::string> faults = survey.faults;
    const Box screen = Box::Screen();
    const auto& pieces = survey.pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& a = pieces[i];
        if (!a.box.Inside(screen)) {
            faults.push_back("'" + a.object->path() +
                             "' is off the screen: " + HudSurvey::Describe(a.box));
        }
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& b = pieces[j];
            if (a.object == b.object || IsAncestor(a.object, b.object) ||
                IsAncestor(b.object, a.object) || !a.box.Overlaps(b.box) ||
                PartsOfOneControl(a, b) || LabelOnItsBacking(*a.object, *b.object) ||
                ModalCovers(survey, a, b) || ModalCovers(survey, b, a)) {
                continue;
            }
            faults.push_back("'" + b.object->path() + "' " + HudSurvey::Describe(b.box) +
                             " overlaps '" + a.object->path() + "' " + HudSurvey::Describe(a.box));
        }
    }
    return faults;
}

// Drives a level from its start through what a shift shows, checking the HUD at each stop.
class HudLayout : public RuntimeFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Debug::SetEchoToConsole(false); }
    void TearDown() override { Screen::SetSize(1280, 720); }

    // The HUD after one more frame, as the game leaves it.
    void ExpectNoFaults(const std::string& state) {
        StepFrames(1);
        ExpectNoFaultsNow(state);
    }

    // The HUD as it stands, without a frame that would let its components change it, at every
    // HUD scale and subtitle size the comfort page offers (the saved ones put back after).
    void ExpectNoFaultsNow(const std::string& state) {
        std::map<std::string, std::vector<std::string>> shapesByFault;
        HudComfort* comfort = scene->FindObjectOfType<HudComfort>();
        for (const ComfortSize hudScale : HudComfort::kHudScales) {
            for (const ComfortSize subtitle : HudComfort::kSubtitleSizes) {
                if (comfort != nullptr) {
                    comfort->Apply(hudScale, subtitle);
                }
                const std::string sizes = comfort == nullptr
                                              ? ""
                                              : " HUD " + HudComfort::Name(hudScale) +
                                                    ", subtitles " + HudComfort::Name(subtitle);
                for (const Shape& shape : kShapes) {
                    for (const std::string& fault : LayoutFaults(shape.width, shape.height)) {
                        shapesByFault[fault].push_back(std::to_string(shape.width) + "x" +
                                                       std::to_string(shape.height) + sizes);
                    }
                }
            }
        }
        if (comfort != nullptr) {
            comfort->Apply(HudComfort::SavedHudScale(), HudComfort::SavedSubtitleSize());
        }
        Screen::SetSize(1280, 720);
        for (const auto& [fault, shapes] : shapesByFault) {
            std::string where;
            for (const std::string& s : shapes) {
                where += (where.empty() ? "" : ", ") + s;
            }
            ADD_FAILURE() << GetParam() << ", " << state << " (" << where << "): " << fault;
        }
    }

    // Steps until `done` holds, at most `seconds`; false when it never did.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int frame = 0; frame < FramesIn(seconds); ++frame) {
            if (done()) {
                return true;
            }
            StepFrames(1);
        }
        return done();
    }

    // The level opened and its intro flown, the HUD up.
    GameManager* OpenLevel() {
        OpenScene(GetParam());
        StepFrames(1);
        GameManager* level = GameManager::Instance.get();
        if (level == nullptr) {
            return nullptr;
        }
        StepUntil([level] { return level->Canvas && level->Canvas->activeInHierarchy(); }, 12.0);
        return level;
    }

    // The briefing (Level1) read and put away.
    void CloseBriefing() {
        if (GameObject* close = scene->FindByPath("TutorialCanvas/Briefing/Close")) {
            close->GetComponent<Button>()->onClick.Invoke();
        }
    }

    // The next person let in and standing at the stop point.
    CharacterAI* LetTheNextOneIn(QueueManager& queue) {
        if (queue.characters.empty() || !queue.characters.front() || !queue.stopPoint) {
            ADD_FAILURE() << GetParam() << ": nobody waits";
            return nullptr;
        }
        CharacterAI* person = queue.characters.front().get();
        const Transform* stop = queue.stopPoint.get();
        queue.AllowEntry();
        const bool arrived = StepUntil(
            [person, stop] {
                const glm::vec3 offset = person->transform()->position() - stop->position();
                return glm::length(glm::vec2(offset.x, offset.z)) < 0.25f;
            },
            25.0);
        EXPECT_TRUE(arrived) << GetParam() << ": " << person->gameObject()->name()
                             << " never reached the stop point";
        StepSeconds(0.5);
        return person;
    }

    // The tools a level hands out, as they come up: the gun's buttons once it is taken, and the
    // use button that shows while the guard looks at something to take or pull (shown here as
    // the aim at it would, for the one frame that is checked).
    void ExpectTheToolsFit(const std::string& who) {
        if (GameObject* takeGun = scene->FindByPath("LevelHud/Canvas/ToolButtons/TakeGun");
            takeGun != nullptr && takeGun->activeInHierarchy()) {
            takeGun->GetComponent<Button>()->onClick.Invoke();
            ExpectNoFaults(who + " at the stop point, the gun taken");
        }
        GameObject* use = scene->FindByPath("LevelHud/Canvas/Checkpoint/UseButton");
        if (use != nullptr && !GameObject::FindGameObjectsWithTag("Interactable").empty()) {
            use->SetActive(true);
            ExpectNoFaultsNow(who + " at the stop point, the use button up");
        }
    }

    // What the scanner brings up when its beam finds a mark: the alert, and in the tutorial the
    // hint that follows it.
    static void ShowAMarkFound(GameManager& level) {
        level.virusAlertPanel->SetActive(true);
        if (auto* scanner = SceneManager::GetActiveScene().FindObjectOfType<GunShootCloth>()) {
            scanner->ShowPanelAfterVirusDetectTutorial();
        }
    }

    static void Judge(QueueManager& queue, const CharacterAI& person, bool rightly) {
        const bool safe = person.Safezone == rightly;
        if (safe) {
            queue.SendToSafeZone();
        } else if (person.Elimination == rightly) {
            queue.SendToElimination();
        } else {
            queue.SendToQuarantine();
        }
    }
};

TEST_P(HudLayout, NothingOverlapsThroughARightShift) {
    GameManager* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    QueueManager* queue = QueueManager::instance.get();
    ASSERT_NE(queue, nullptr);
    ExpectNoFaults("the HUD just up");
    CloseBriefing();
    StepSeconds(4.5); // an outbreak overlay has gone
    ExpectNoFaults("walking");

    const std::size_t people = queue->characters.size();
    for (std::size_t i = 0; i < people && !level->LevelComplete->activeInHierarchy(); ++i) {
        CharacterAI* person = LetTheNextOneIn(*queue);
        ASSERT_NE(person, nullptr);
        const std::string who = person->gameObject()->name();
        ExpectNoFaults(who + " at the stop point");

        Tutorial* tutorial = Tutorial::Instance.get();
        if (tutorial != nullptr && tutorial->symptomButton &&
            tutorial->symptomButton->activeInHierarchy()) {
            tutorial->symptomButton->GetComponent<Button>()->onClick.Invoke();
            ExpectNoFaults(who + " scanned, the tutorial's hint up");
        }
        if (person->InfectionUp > 0 || level->LevelName == "Level1") {
            ShowAMarkFound(*level);
            ExpectNoFaults(who + "'s mark found, the virus alert up");
            level->virusAlertPanel->SetActive(false);
        }
        if (i == 0) {
            ExpectTheToolsFit(who);
        }
        queue->SelectZonePanelOpner();
        ExpectNoFaults(who + "'s verdict panel open");
        if (i == 0) {
            level->onClickPause();
            ExpectNoFaults("paused");
            level->onClickResume();
        }
        Judge(*queue, *person, true);
        StepSeconds(3.2);
        ExpectNoFaults(who + " judged, the verdict's words up");
        StepSeconds(2.5); // out of the way of the next one
    }
    ASSERT_TRUE(StepUntil([level] { return level->LevelComplete->activeInHierarchy(); }, 10.0));
    ExpectNoFaults("the level-complete card");
}

TEST_P(HudLayout, NothingOverlapsOnAWrongVerdict) {
    GameManager* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    QueueManager* queue = QueueManager::instance.get();
    ASSERT_NE(queue, nullptr);
    CloseBriefing();
    CharacterAI* person = LetTheNextOneIn(*queue);
    ASSERT_NE(person, nullptr);
    queue->SelectZonePanelOpner();
    Judge(*queue, *person, false);
    ASSERT_TRUE(StepUntil([level] { return level->LevelFail->activeInHierarchy(); }, 5.0));
    ExpectNoFaults("the level-fail card");
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HudLayout,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5",
                                           "Level6", "Level7", "Level8"));

// The main menu's CONTROLS screen over the settings, on both of its pages and while it asks
// whether to swap a taken key: the same rules as the HUD's for what the screen shows. (It
// covers the whole menu, so what lies under it is not its concern.)
class ControlsScreenLayout : public HudLayout {
protected:
    // The faults that name `part` (the screen, or the button that opens it) and not `besides`.
    void ExpectTheScreenFits(const std::string& state, const char* part = "Canvas/Controls",
                             const char* besides = nullptr) {
        StepFrames(1);
        for (const Shape& shape : kShapes) {
            for (const std::string& fault : LayoutFaults(shape.width, shape.height)) {
                if (fault.find(part) != std::string::npos &&
                    (besides == nullptr || fault.find(besides) == std::string::npos)) {
                    ADD_FAILURE() << state << " (" << shape.width << "x" << shape.height
                                  << "): " << fault;
                }
            }
        }
        Screen::SetSize(1280, 720);
    }
    void Click(const char* path) {
        GameObject* object = scene->FindByPath(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Button>()->onClick.Invoke();
    }
};

TEST_P(ControlsScreenLayout, NothingOverlapsOnEitherPage) {
    OpenScene(GetParam());
    // At 4:3 the whole settings panel lies over the menu's buttons, the CONTROLS button with it:
    // that is the menu's layout, not the button's, so only the rest counts here.
    ExpectTheScreenFits("the settings", "Canvas/Settings/ControlsButton", "'Canvas/Main");
    Click("Canvas/Settings/ControlsButton");
    ExpectTheScreenFits("the keys and pad page");
    Click("Canvas/Controls/Bindings/Fire/Key");
    StepFrames(1);
    runtime.Get<InputState>().QueueEvent({InputEvent::Kind::KeyDown, KeyCode::F, "", 0.0f});
    ExpectTheScreenFits("asking to swap F");
    Click("Canvas/Controls/ComfortTab");
    ExpectTheScreenFits("the comfort page");
}

INSTANTIATE_TEST_SUITE_P(MainMenu, ControlsScreenLayout, ::testing::Values("MainMenu"));

} // namespace
