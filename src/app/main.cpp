// The `checkpoint` executable.
#include "app/CommandLine.h"
#include "app/Game.h"

#include <cstdio>
#include <string>
#include <vector>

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
    return RunGame(options);
}
