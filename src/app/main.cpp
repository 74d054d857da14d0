// The `checkpoint` executable.
#include "app/BrowserPage.h"
#include "app/CommandLine.h"
#include "app/DataLocation.h"
#include "app/Game.h"

#include <cstdio>
#include <string>
#include <vector>

// A command line that fails to parse ends with exit status 2 and a message on stderr; help and
// version print to stdout and return 0 before any data lookup or game start, help winning when
// both are set.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine options;
    std::string error;
    if (!CommandLine::Parse(args, options, error)) {
        std::fprintf(stderr, "error: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(CommandLine::VersionLine(), stdout);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    return BrowserPage::Run(options);
#else
    DataLocation::UseInstalledDataIfAny();
    return RunGame(options);
#endif
}
