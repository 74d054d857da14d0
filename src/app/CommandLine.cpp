/*
 * Turns the argument list into option fields in one pass from left to right. Parse compares each
 * argument with the known names, pulls a value from the next argument where one is needed, and
 * sends numbers and sizes through small helpers that answer false on a bad text. The first fault
 * ends the pass with a message in `error`. The list must not hold the program's own name, which
 * would be taken for an unknown option.
 */
#include "app/CommandLine.h"

#include "platform/core/NumberFormat.h"

#include <charconv>

namespace {
// from_chars stops at the first character it cannot use, so `ptr == end` is what refuses "12x". A
// number too large for T sets `ec`, and an unsigned T takes no minus sign: "-1" fails for a frame
// count.
template <class T> bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}
// Seconds go through the game's own number reading, which every C++ library has.
bool ParseNumber(const std::string& text, double& out) {
    bool isInteger = false;
    return ::ParseNumber(text, out, isInteger) == NumberParse::Ok;
}

// "WIDTHxHEIGHT", both whole numbers of pixels from 1 to 16384; the size is left alone unless
// the whole text reads.
bool ParseSize(const std::string& text, int& width, int& height) {
    constexpr int kLargest = 16384;
    const std::size_t x = text.find('x');
    int w = 0;
    int h = 0;
    // The npos test must come first: for "800", `x + 1` would wrap to 0, both halves would read
    // 800 and the size would pass as 800x800. With "915x412x2" the second half is "412x2" and is
    // refused.
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) ||
        !ParseNumber(text.substr(x + 1), h) || w < 1 || h < 1 || w > kLargest || h > kLargest) {
        return false;
    }
    width = w;
    height = h;
    return true;
}
} // namespace

// The defaults quoted here are plain text; the real ones are the initialisers in CommandLine and
// the choice in RunSeed, so change them together.
const char* CommandLine::Usage() {
    return "usage: checkpoint [options]\n"
           "  --headless              run without a window, frame by frame\n"
           "  --frames N              stop after N frames\n"
           "  --dt SECONDS            headless frame time (default 1/60)\n"
           "  --seed N                seed of the random numbers (default 0 headless or\n"
           "                          with a script, else the clock)\n"
           "  --scene NAME|INDEX|FILE.json   the first scene (default MainMenu)\n"
           "  --prefs PATH|:memory:   the preference store\n"
           "  --script FILE           play a scenario script\n"
           "  --dump FILE             write log, preferences and scene as JSON at the end\n"
           "  --screenshot FILE --at FRAME   write a PNG of that frame\n"
           "  --fullscreen            fullscreen at desktop resolution\n"
           "  --size WIDTHxHEIGHT     the window's (or headless picture's) size in pixels\n"
           "  --startup-time          print how long the first frame took to reach the screen\n"
           "  --version               print the version and stop\n"
           "  --help, -h              print this and stop\n";
}

const char* CommandLine::VersionLine() {
    return "outbreak-checkpoint " CHECKPOINT_VERSION "\n";
}

// Options are stored as they are read: a repeated one keeps its last value, and after a failure
// `out` still holds those before the fault.
bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out,
                        std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances the loop's own `i`, so the value is not read again as an option. It is taken
        // whatever it looks like: `--scene --headless` names a scene "--headless" and leaves
        // `headless` false.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--startup-time") {
            out.startupTime = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--frames" || arg == "--at") {
            std::uint64_t n = 0;
            if (!value(text)) {
                return false;
            }
            if (!ParseNumber(text, n)) {
                error = arg + " needs a whole number of frames, found '" + text + "'";
                return false;
            }
            (arg == "--frames" ? out.frames : out.screenshotFrame) = n;
        } else if (arg == "--dt") {
            if (!value(text)) {
                return false;
            }
            double dt = 0.0;
            // Written as !(dt > 0.0) rather than dt <= 0.0 so that a NaN, for which both
            // comparisons are false, is refused too.
            if (!ParseNumber(text, dt) || !(dt > 0.0) || dt > 1.0) {
                error = "--dt needs a frame time in seconds above 0 and at most 1, found '" + text +
                        "'";
                return false;
            }
            out.frameTime = dt;
        } else if (arg == "--seed") {
            std::uint32_t seed = 0;
            if (!value(text)) {
                return false;
            }
            if (!ParseNumber(text, seed)) {
                error = "--seed needs a whole number, found '" + text + "'";
                return false;
            }
            out.seed = seed;
        } else if (arg == "--scene") {
            if (!value(out.scene)) {
                return false;
            }
        } else if (arg == "--prefs") {
            if (!value(out.prefs)) {
                return false;
            }
        } else if (arg == "--script") {
            if (!value(out.script)) {
                return false;
            }
        } else if (arg == "--dump") {
            if (!value(out.dump)) {
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(out.screenshot)) {
                return false;
            }
        } else if (arg == "--size") {
            if (!value(text)) {
                return false;
            }
            if (!ParseSize(text, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (e.g. 915x412), found '" + text + "'";
                return false;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Waits for the end of the list because --at may stand on either side of --screenshot.
    // GameSession::Start reads the frame number without checking it, relying on this.
    if (!out.screenshot.empty() && !out.screenshotFrame) {
        error = "--screenshot needs --at FRAME";
        return false;
    }
    return true;
}
