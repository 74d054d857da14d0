// The one log facility: info, warning and error lines to stdout/stderr and to a capture.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// The latest lines of the capture, oldest first: a view of the ring that holds them.
class LogLines {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LogEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const LogEntry*;
        using reference = const LogEntry&;

        Iterator() = default;
        Iterator(const LogLines* lines, std::size_t index) : lines_(lines), index_(index) {}
        reference operator*() const { return (*lines_)[index_]; }
        pointer operator->() const { return &(*lines_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const LogLines* lines_ = nullptr;
        std::size_t index_ = 0;
    };

    LogLines(const std::vector<LogEntry>& ring, std::size_t first, std::size_t count)
        : ring_(&ring), first_(first), count_(count) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const LogEntry& operator[](std::size_t i) const {
        return (*ring_)[(first_ + i) % ring_->size()];
    }
    const LogEntry& front() const { return (*this)[0]; }
    const LogEntry& back() const { return (*this)[count_ - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

private:
    const std::vector<LogEntry>* ring_;
    std::size_t first_;
    std::size_t count_;
};

// The capture is bounded, so that a long run that logs every frame cannot grow without end:
// the latest kKeptLines lines are kept in order (the dump shows them), and every distinct line
// is remembered for "did some line contain ..." questions until kDistinctBytes of distinct
// text. Past that the answers can no longer be sure, and CaptureComplete() says so. The kept
// lines live in a ring whose slots keep their room, so that a line logged in play (a zombie's
// blow) asks the heap for nothing once a line as long has been in its slot, or kLineRoom.
class Debug {
public:
    static constexpr std::size_t kKeptLines = 4096;
    static constexpr std::size_t kDistinctBytes = std::size_t{8} << 20;
    // The room each kept line has from the start.
    static constexpr std::size_t kLineRoom = 80;

    static void Log(std::string_view text);
    // One line made of `parts`, joined in a reused buffer: no string is built for it.
    static void Log(std::initializer_list<std::string_view> parts);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    // The latest lines since the start of the run (or the last ClearCapture), in order.
    static LogLines Captured();
    // How many lines were logged in all, kept or not.
    static std::size_t CapturedCount();
    static void ClearCapture();
    // True when some line logged so far contains `fragment`. When CaptureComplete() is false
    // a false answer may be wrong.
    static bool CaptureContains(std::string_view fragment) {
        return FindInCapture(fragment).has_value();
    }
    // A line logged so far that contains `fragment`, if there is one; the view lasts until the
    // next line is logged.
    static std::optional<std::string_view> FindInCapture(std::string_view fragment);
    // False once more distinct text was logged than is remembered.
    static bool CaptureComplete();

    // Tests and benchmarks silence the console; the capture keeps recording.
    static void SetEchoToConsole(bool echo);

private:
    static void Write(LogLevel level, std::string_view text);
};
