#include "platform/core/Debug.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Every distinct line logged: the texts one after another in one buffer, found again through
// an open-addressed table of their places. Remembering a line takes no allocation of its own;
// only the buffer or the table growing does, by doubling, from room made with the first line.
class DistinctLines {
public:
    bool Contains(std::string_view line) const {
        return !table_.empty() && table_[Find(line)] != 0;
    }
    // True when `line` was not known before.
    bool Insert(std::string_view line) {
        if (table_.empty()) {
            text_.reserve(kFirstBytes);
            places_.reserve(kFirstSlots / 2);
            table_.assign(kFirstSlots, 0);
        }
        std::size_t slot = Find(line);
        if (table_[slot] != 0) {
            return false;
        }
        places_.push_back({text_.size(), line.size()});
        text_.append(line);
        table_[slot] = places_.size();
        if (places_.size() * 2 > table_.size()) {
            Grow();
        }
        return true;
    }

    std::size_t size() const { return places_.size(); }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(text_).substr(places_[i].offset, places_[i].length);
    }

    void Clear() {
        text_.clear();
        places_.clear();
        std::fill(table_.begin(), table_.end(), 0);
    }

private:
    struct Place {
        std::size_t offset;
        std::size_t length;
    };
    static constexpr std::size_t kFirstBytes = 64 * 1024;
    static constexpr std::size_t kFirstSlots = 1024; // a power of two

    // The slot that holds `line`, or the empty one where it would go.
    std::size_t Find(std::string_view line) const {
        const std::size_t mask = table_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(line)&mask;;
             slot = (slot + 1) & mask) {
            const std::size_t entry = table_[slot];
            if (entry == 0 || (*this)[entry - 1] == line) {
                return slot;
            }
        }
    }

    void Grow() {
        table_.assign(table_.size() * 2, 0);
        for (std::size_t i = 0; i < places_.size(); ++i) {
            table_[Find((*this)[i])] = i + 1;
        }
    }

    std::string text_;
    std::vector<Place> places_;
    std::vector<std::size_t> table_; // 1 + the index into places_, 0 where empty
};

struct Capture {
    Capture() { joined.reserve(2 * Debug::kLineRoom); }

    std::string joined;         // a line of parts, put together here; it keeps its room
    std::vector<LogEntry> ring; // kKeptLines slots, made with the first line
    std::size_t first = 0;      // the oldest kept line's slot
    std::size_t kept = 0;
    DistinctLines distinct;
    std::size_t distinctBytes = 0;
    std::size_t count = 0;
    bool complete = true;

    void Keep(LogLevel level, std::string_view text) {
        if (ring.empty()) {
            ring.resize(Debug::kKeptLines);
            for (LogEntry& slot : ring) {
                slot.text.reserve(Debug::kLineRoom);
            }
        }
        LogEntry* slot = nullptr;
        if (kept < ring.size()) {
            slot = &ring[(first + kept) % ring.size()];
            ++kept;
        } else {
            slot = &ring[first]; // the oldest line makes way
            first = (first + 1) % ring.size();
        }
        slot->level = level;
        slot->text.assign(text);
    }

    void Add(LogLevel level, std::string_view text) {
        ++count;
        Keep(level, text);
        if (!complete) {
            return;
        }
        if (distinctBytes + text.size() > Debug::kDistinctBytes) {
            // Past the bound only a line already known keeps the answers sure.
            complete = complete && distinct.Contains(text);
            return;
        }
        if (distinct.Insert(text)) {
            distinctBytes += text.size();
        }
    }

    void Clear() {
        first = kept = 0;
        distinct.Clear();
        distinctBytes = 0;
        count = 0;
        complete = true;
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
void Debug::Log(std::initializer_list<std::string_view> parts) {
    std::string& line = capture().joined;
    line.clear();
    for (std::string_view part : parts) {
        line.append(part);
    }
    Write(LogLevel::Info, line);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

LogLines Debug::Captured() {
    const Capture& c = capture();
    return LogLines(c.ring, c.first, c.kept);
}
std::size_t Debug::CapturedCount() {
    return capture().count;
}
void Debug::ClearCapture() {
    capture().Clear();
}

std::optional<std::string_view> Debug::FindInCapture(std::string_view fragment) {
    // The latest lines first, so that a message shows the most recent match.
    const LogLines latest = Captured();
    for (std::size_t i = latest.size(); i-- > 0;) {
        if (latest[i].text.find(fragment) != std::string::npos) {
            return latest[i].text;
        }
    }
    const DistinctLines& distinct = capture().distinct;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        if (distinct[i].find(fragment) != std::string_view::npos) {
            return distinct[i];
        }
    }
    return std::nullopt;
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
