/*
 * Passes each log line through Write, which records it in one capture shared by the whole program
 * and then, when echo is on, prints it. The capture holds two views of the same lines: a queue of
 * the latest in order, and a set of distinct texts limited by their total bytes. A search goes
 * through the queue first and falls back to the set, which has no order.
 */
#include "platform/core/Debug.h"

#include <cstdio>
#include <unordered_set>

namespace {

struct Capture {
    std::deque<LogEntry> latest;
    std::unordered_set<std::string> distinct;
    std::size_t distinctBytes = 0;
    std::size_t count = 0;
    bool complete = true;

    void Add(LogLevel level, std::string_view text) {
        ++count;
        latest.push_back({level, std::string(text)});
        if (latest.size() > Debug::kKeptLines) {
            latest.pop_front();
        }
        if (!complete) {
            return;
        }
        // Tested before inserting, so the remembered text stays within the budget. A repeat of a
        // remembered line loses nothing; only an unseen one makes the capture incomplete, and from
        // then on the set is frozen.
        if (distinctBytes + text.size() > Debug::kDistinctBytes) {
            if (!distinct.contains(std::string(text))) {
                complete = false;
            }
            return;
        }
        // Only a first occurrence uses budget: a 20-byte line logged 1000 times costs 20 bytes.
        if (distinct.emplace(text).second) {
            distinctBytes += text.size();
        }
    }
};

// Built at first use, so code that logs during static initialisation finds it ready.
Capture& capture() {
    static Capture instance;
    return instance;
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

const std::deque<LogEntry>& Debug::Captured() {
    return capture().latest;
}
std::size_t Debug::CapturedCount() {
    return capture().count;
}
void Debug::ClearCapture() {
    capture() = Capture{};
}

// The result points into the capture, so copy it before logging more or clearing.
const std::string* Debug::FindInCapture(std::string_view fragment) {
    // The latest lines first, so that a message shows the most recent match.
    const std::deque<LogEntry>& latest = capture().latest;
    for (auto it = latest.rbegin(); it != latest.rend(); ++it) {
        if (it->text.find(fragment) != std::string::npos) {
            return &it->text;
        }
    }
    for (const std::string& line : capture().distinct) {
        if (line.find(fragment) != std::string::npos) {
            return &line;
        }
    }
    return nullptr;
}

bool Debug::CaptureComplete() {
    return capture().complete;
}

void Debug::SetEchoToConsole(bool value) {
    echo() = value;
}

void Debug::Write(LogLevel level, std::string_view text) {
    capture().Add(level, text);
    if (!echo()) {
        return;
    }
    // Warnings and errors go to stderr so that a script's output stays readable on stdout.
    std::FILE* stream = level == LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Info      ? ""
                         : level == LogLevel::Warning ? "warning: "
                                                      : "error: ";
    // A string_view need not end in NUL, so its length is passed as the precision.
    std::fprintf(stream, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(stream);
}
