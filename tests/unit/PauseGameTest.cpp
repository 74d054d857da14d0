// The P-key pause's label: where on the screen it goes and how it is drawn.
#include "game/menu/PauseGame.h"
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/DrawList.h"
#include "platform/ui/GUI.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PauseLabel : public RuntimeFixture {
protected:
    void PressP() { TapKey(KeyCode::P); }
};

// The label is laid out in its rectangle, so two labels of one text and style match vertex for
// vertex exactly when their rectangles do.
std::vector<glm::vec3> Positions(const DrawList& list) {
    std::vector<glm::vec3> out;
    for (const DrawVertex& v : list.vertices) {
        out.push_back(v.position);
    }
    return out;
}

TEST_F(PauseLabel, SitsInTheMiddleOfTheScreenAtIntegerHalves) {
    struct Case {
        int width;
        int height;
        glm::vec4 rect; // left, top (from the top of the screen), width, height
    };
    const Case cases[] = {
        {1920, 1080, {810, 490, 300, 100}},
        {1081, 1080, {390, 490, 300, 100}}, // the half pixel of an odd width is dropped
        {1280, 721, {490, 310, 300, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        NewScene("Level1");
        Screen::SetSize(c.width, c.height);
        scene->CreateGameObject("Pause")->AddComponent<PauseGame>();
        StepFrames(1);
        DrawList& overlay = FrameDrawLists::Current().overlay;
        EXPECT_TRUE(overlay.empty()) << "nothing while the game runs";

        PressP();
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_EQ(PauseGame::LabelRect(c.width, c.height), c.rect);
        const std::vector<glm::vec3> drawn = Positions(overlay);
        ASSERT_FALSE(drawn.empty());
        overlay.Clear();
        GUIStyle style;
        style.fontSize = 40;
        style.alignment = TextAnchor::MiddleCenter;
        GUI::Label(c.rect, "Game paused", style);
        EXPECT_EQ(drawn, Positions(overlay));

        PressP();
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_TRUE(overlay.empty());
    }
}

} // namespace
