// The one log facility: info, warning and error lines to stdout/stderr and to a capture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    // Every line logged since the start of the run (or the last ClearCapture), in order.
    static const std::vector<LogEntry>& Captured();
    static void ClearCapture();
    // True when some captured line contains `fragment`.
    static bool CaptureContains(std::string_view fragment);

    // Tests and benchmarks silence the console; the capture keeps recording.
    static void SetEchoToConsole(bool echo);

private:
    static void Write(LogLevel level, std::string_view text);
};
