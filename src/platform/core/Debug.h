// The one log facility: info, warning and error lines to stdout/stderr and to a capture.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// The capture is bounded, so that a long run that logs every frame cannot grow without end:
// the latest kKeptLines lines are kept in order (the dump shows them), and every distinct line
// is remembered for "did some line contain ..." questions until kDistinctBytes of distinct
// text. Past that the answers can no longer be sure, and CaptureComplete() says so.
class Debug {
public:
    static constexpr std::size_t kKeptLines = 4096;
    static constexpr std::size_t kDistinctBytes = std::size_t{8} << 20;

    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    // The latest lines since the start of the run (or the last ClearCapture), in order.
    static const std::deque<LogEntry>& Captured();
    // How many lines were logged in all, kept or not.
    static std::size_t CapturedCount();
    static void ClearCapture();
    // True when some line logged so far contains `fragment`. When CaptureComplete() is false
    // a false answer may be wrong.
    static bool CaptureContains(std::string_view fragment) {
        return FindInCapture(fragment) != nullptr;
    }
    // A line logged so far that contains `fragment`, or nullptr.
    static const std::string* FindInCapture(std::string_view fragment);
    // False once more distinct text was logged than is remembered.
    static bool CaptureComplete();

    // Tests and benchmarks silence the console; the capture keeps recording.
    static void SetEchoToConsole(bool echo);

private:
    static void Write(LogLevel level, std::string_view text);
};
