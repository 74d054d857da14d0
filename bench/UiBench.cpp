// The cost of the UI each rendered frame: building the draw lists of a menu with a long scroll
// list, a label whose text changes every frame, and hit testing a pointer.
#include "platform/PlatformRuntime.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRendering.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Every object under the canvas gets its rectangle here, so the callers below pass anchors,
// offset, size and pivot in that order; leaving the pivot out centres it.
RectTransform* Place(GameObject* object, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pos,
                     glm::vec2 size, glm::vec2 pivot = glm::vec2(0.5f)) {
    auto* rect = object->AddComponent<RectTransform>();
    rect->setAnchorMin(anchorMin);
    rect->setAnchorMax(anchorMax);
    rect->setPivot(pivot);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(pos);
    return rect;
}

// A canvas with a title and a scroll view of `rows` rows, each a rounded image with two labels.
struct Menu {
    // Created before the constructor's body runs, and from StartScene on the holder of the scene,
    // so title stays usable only as long as this runtime does.
    std::unique_ptr<Runtime> runtime = std::make_unique<PlatformRuntime>();
    Text* title = nullptr;

    // The whole scene is put together first, then handed to the runtime, then stepped, so the
    // benchmarks start from a menu that is already running.
    explicit Menu(int rows) {
        Debug::SetEchoToConsole(false);
        Screen::SetSize(1920, 1080);
        auto scene = std::make_unique<Scene>("Bench");
        GameObject* canvas = scene->CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* titleObject = scene->CreateGameObject("Title", canvas->transform());
        Place(titleObject, {0, 1}, {1, 1}, {0, -40}, {0, 120}, {0.5f, 1});
        title = titleObject->AddComponent<Text>();
        title->text = "OUTBREAK <color=red>CHECKPOINT</color>";
        title->fontSize = 90;

        GameObject* view = scene->CreateGameObject("View", canvas->transform());
        Place(view, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {700, 800});
        auto* scroll = view->AddComponent<ScrollRect>();
        GameObject* content = scene->CreateGameObject("Content", view->transform());
        // The content grows with the list, 90 units a row: 20 rows make 1800 and 200 rows make
        // 18000, both taller than the 800 of the view, so most rows lie outside it.
        scroll->content = Place(content, {0, 1}, {1, 1}, {0, 0}, {0, rows * 90.0f}, {0.5f, 1});
        for (int i = 0; i < rows; ++i) {
            GameObject* row = scene->CreateGameObject("Row", content->transform());
            // Rows are 90 apart but 80 tall, which leaves a gap of 10; row 2 hangs 180 below the
            // top of the content.
            Place(row, {0, 1}, {1, 1}, {0, -90.0f * i}, {0, 80}, {0.5f, 1});
            row->AddComponent<Image>()->sprite = Assets::Load<Texture>("rounded");
            for (const char* side : {"Name", "Score"}) {
                GameObject* label = scene->CreateGameObject(side, row->transform());
                Place(label, {0, 0}, {1, 1}, {0, 0}, {-40, 0});
                auto* text = label->AddComponent<Text>();
                // The first letter of the object's name tells the two labels apart. With 20 rows
                // the first row reads 1 and 20000, the last 20 and 1000.
                text->text = side[0] == 'N' ? "<b>" + std::to_string(i + 1) + "</b>  Traveller"
                                            : std::to_string(1000 * (rows - i));
                text->alignment = side[0] == 'N' ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
            }
        }
        runtime->StartScene(std::move(scene));
        // Warm-up frames, kept out of the timing, so that the loops measure the steady cost and
        // not the first build.
        for (int i = 0; i < 3; ++i) {
            runtime->Step(1.0 / 60);
            BuildUiDrawLists(FrameDrawLists::Current()); // glyphs baked, layouts cached
            FrameDrawLists::Current().Clear();
        }
    }
};

void BM_BuildUiDrawListsOfAScrollList(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    FrameDrawLists& lists = FrameDrawLists::Current();
    for (auto _ : state) {
        BuildUiDrawLists(lists);
        benchmark::DoNotOptimize(lists.ui.vertices.data());
        // Clearing counts towards the measured time, and it gives each iteration empty lists to
        // build into.
        lists.Clear();
    }
    // Each row adds three, itself and its two labels, to a constant three, so 20 rows report 63.
    state.counters["objects"] = static_cast<double>(state.range(0) * 3 + 3);
}
BENCHMARK(BM_BuildUiDrawListsOfAScrollList)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// Uses the same 20 rows as the smaller run above, so the difference between the two is about what
// the new title costs.
void BM_BuildUiDrawListsWithAChangingLabel(benchmark::State& state) {
    Menu menu(20);
    FrameDrawLists& lists = FrameDrawLists::Current();
    int tick = 0;
    for (auto _ : state) {
        // The count wraps after 999, which keeps the label between one and three digits however
        // long the run is.
        menu.title->text = "Time left " + std::to_string(tick++ % 1000); // laid out again
        BuildUiDrawLists(lists);
        lists.Clear();
    }
}
BENCHMARK(BM_BuildUiDrawListsWithAChangingLabel)->Unit(benchmark::kMicrosecond);

void BM_RaycastOverAScrollList(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The point is at half the screen's width and close to half its height, inside the 700 by
        // 800 view, so the test has the list's rows to go through.
        benchmark::DoNotOptimize(UiEventSystem::Raycast({960, 500}));
    }
}
BENCHMARK(BM_RaycastOverAScrollList)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
