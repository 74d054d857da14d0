#include "platform/core/Debug.h"

#include <cstdio>

namespace {
std::vector<LogEntry>& capture() {
    static std::vector<LogEntry> entries;
    return entries;
}
bool& echo() {
    static bool value = true;
    return value;
}
} // namespace

void Debug::Log(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

const std::vector<LogEntry>& Debug::Captured() {
    return capture();
}
void Debug::ClearCapture() {
    capture().clear();
}

bool Debug::CaptureContains(std::string_view fragment) {
    for (const LogEntry& entry : capture()) {
        if (entry.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Debug::SetEchoToConsole(bool value) {
    echo() = value;
}

void Debug::Write(LogLevel level, std::string_view text) {
    capture().push_back({level, std::string(text)});
    if (!echo()) {
        return;
    }
    // Warnings and errors go to stderr so that a script's output stays readable on stdout.
    std::FILE* stream = level == LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Info      ? ""
                         : level == LogLevel::Warning ? "warning: "
                                                      : "error: ";
    std::fprintf(stream, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(stream);
}
