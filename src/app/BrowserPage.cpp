#include "app/BrowserPage.h"

#ifdef __EMSCRIPTEN__

#include "app/GameSession.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "scenario/ScenarioRunner.h"

#include <emscripten.h>

#include <memory>

namespace {

// The one session of the page, on the heap: main() returns while the browser runs its frames.
std::unique_ptr<GameSession> session;

// Tells the page's script (web/pre.js) how the run ended.
void ReportEnd(int status, const std::string& failure) {
    EM_ASM(
        {
            if (Module.onGameEnded) {
                Module.onGameEnded($0, UTF8ToString($1));
            }
        },
        status, failure.c_str());
}

void RunFrame() {
    const bool more = session->Frame();
    if (session->framesShown() == 1) {
        EM_ASM({
            if (Module.onFirstFrame) {
                Module.onFirstFrame();
            }
        });
    }
    if (!more) {
        emscripten_cancel_main_loop();
        const std::string failure = session->scenarioFailure();
        const int status = session->Finish();
        ReportEnd(status, failure);
    }
}

// A phone's or a tablet's browser: a coarse pointer and no fine one anywhere (a touch screen
// with a mouse or a trackpad beside it has both). Such a page makes up mouse events from
// touches, so only the page itself can tell.
bool PageHasOnlyTouch() {
    return EM_ASM_INT({
               const coarse = window.matchMedia && matchMedia("(pointer: coarse)").matches;
               const fine = window.matchMedia && matchMedia("(any-pointer: fine)").matches;
               return (coarse || navigator.maxTouchPoints > 0) && !fine ? 1 : 0;
           }) != 0;
}

} // namespace

// Called by the browser test: the device the game shows its controls for now.
extern "C" EMSCRIPTEN_KEEPALIVE const char* checkpoint_input_device() {
    switch (Runtime::Current().Get<InputState>().device()) {
    case InputDevice::Touch:
        return "touch";
    case InputDevice::Pad:
        return "pad";
    case InputDevice::KeyboardMouse:
        break;
    }
    return "keyboard and mouse";
}

// Called by the page's script on the document's visibilitychange.
extern "C" EMSCRIPTEN_KEEPALIVE void checkpoint_page_visible(int visible) {
    if (session) {
        session->SetPageVisible(visible != 0);
    }
}

// Called by the browser test: one expectation of the script language, checked between frames.
// Returns "" when it holds, else what failed; the text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* checkpoint_check(const char* expectation) {
    static std::string failure;
    failure = session ? ScenarioRunner::CheckNow(expectation) : "the game is not running";
    return failure.c_str();
}

int BrowserPage::Run(const CommandLine& options) {
    session = std::make_unique<GameSession>(options);
    if (const int status = session->Start(); status != 0) {
        session.reset();
        ReportEnd(status, "");
        return status;
    }
    Runtime::Current().Get<InputState>().SetTouchOnly(PageHasOnlyTouch());
    // 0: at the display's own rate, through requestAnimationFrame. Not an endless loop in main:
    // main returns and the runtime stays (EXIT_RUNTIME is off).
    emscripten_set_main_loop(RunFrame, 0, false);
    return 0;
}

#else

int BrowserPage::Run(const CommandLine&) {
    return 2; // the desktop build runs RunGame instead
}

#endif
