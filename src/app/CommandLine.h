// The options of the `checkpoint` executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    bool startupTime = false; // print when the first frame reached the screen
    std::optional<std::uint64_t> frames;
    double frameTime = 1.0 / 60.0;
    std::optional<std::uint32_t> seed;
    std::string scene = "MainMenu"; // a build scene's name or index, or a .json file
    std::string prefs;              // empty: the user's data directory
    std::string script;
    std::string dump;
    std::string screenshot;
    std::optional<std::uint64_t> screenshotFrame;
    // The window's or offscreen target's size in pixels; 0 x 0 keeps the default.
    int width = 0;
    int height = 0;

    // False with `error` set on an unknown option or a malformed value.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static const char* Usage();
    // "outbreak-checkpoint VERSION", a line, for --version.
    static const char* VersionLine();
};
