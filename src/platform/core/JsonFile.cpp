#include "platform/core/JsonFile.h"

#include "platform/core/BoundedFile.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// What nlohmann's tree takes for each piece, as measured with libstdc++ on 64-bit (allocations
// rounded up as malloc does): a value's slot in its parent, given twice for a vector's growth;
// an array's vector and an object's map; an object member's map node; a text's own storage.
constexpr std::size_t kSlotBytes = 32;
constexpr std::size_t kArrayBytes = 32;
constexpr std::size_t kObjectBytes = 64;
constexpr std::size_t kMemberBytes = 96;
constexpr std::size_t kTextBytes = 40;

// Bytes a text takes beyond its std::string: none while it fits the string's own buffer.
std::size_t HeapOfText(std::size_t length) {
    return length > 15 ? length + 24 : 0;
}

// A pass over the text that builds nothing and tallies what its tree would take, stopping at
// the first fault or once the tally passes `budget`: text made to blow up in memory is refused
// before any of its tree exists. (nlohmann's parse callback could count as the tree is built,
// but it rescans the parent at the end of every object, which is quadratic.)
class TreeBudget : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBudget(std::size_t budget) : budget_(budget) {}

    bool overBudget() const { return taken_ > budget_; }
    const std::string& syntaxError() const { return syntaxError_; }

    bool null() override { return Take(kSlotBytes); }
    bool boolean(bool) override { return Take(kSlotBytes); }
    bool number_integer(number_integer_t) override { return Take(kSlotBytes); }
    bool number_unsigned(number_unsigned_t) override { return Take(kSlotBytes); }
    bool number_float(number_float_t, const string_t&) override { return Take(kSlotBytes); }
    bool string(string_t& text) override {
        return Take(kSlotBytes + kTextBytes + HeapOfText(text.size()));
    }
    bool binary(binary_t& bytes) override { return Take(kSlotBytes + kTextBytes + bytes.size()); }
    bool start_object(std::size_t) override { return Take(kSlotBytes + kObjectBytes); }
    bool key(string_t& name) override { return Take(kMemberBytes + HeapOfText(name.size())); }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return Take(kSlotBytes + kArrayBytes); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::json::exception& fault) override {
        syntaxError_ = fault.what();
        return false;
    }

private:
    bool Take(std::size_t bytes) {
        taken_ += bytes;
        return taken_ <= budget_;
    }

    std::size_t budget_;
    std::size_t taken_ = 0;
    std::string syntaxError_;
};

// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted.
// A linear scan, so that hostile input is refused before any recursive code sees it.
int NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i; // the escaped character, whatever it is
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

bool ParseJson(std::string_view text, const std::string& source, nlohmann::json& out,
               std::string& error) {
    if (NestingDepth(text) > kMaxJsonDepth) {
        error = source + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    const std::size_t budget = text.size() * kJsonMemoryPerByte + kJsonMemorySlack;
    TreeBudget tally(budget);
    if (text.size() > kJsonUntalliedBytes &&
        !nlohmann::json::sax_parse(text.begin(), text.end(), &tally)) {
        if (tally.overBudget()) {
            error = source + ": its data would take more than " + std::to_string(budget >> 20) +
                    " MiB of memory (" + std::to_string(kJsonMemoryPerByte) +
                    " times its size and 1 MiB)";
        } else {
            // Syntax errors, and numbers such as 1e999 that do not fit a double.
            error = source + ": not valid JSON: " + tally.syntaxError();
        }
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers such as 1e999 that do not fit a double.
        error = source + ": not valid JSON: " + e.what();
        return false;
    }
    return true;
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    const BoundedFile file = ReadBoundedFile(path, kMaxJsonFileBytes, text);
    switch (file.fault) {
    case BoundedFile::Fault::None:
        return ParseJson(text, path, out, error);
    case BoundedFile::Fault::NotRegularFile:
        // The system's words when it could not even look (no such file, a loop of links).
        error = path + ": cannot be read (" +
                (file.reason.empty() ? std::string("not a regular file") : file.reason) + ")";
        return false;
    case BoundedFile::Fault::TooLarge:
        error = path + ": larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB";
        return false;
    case BoundedFile::Fault::Unreadable:
        error = path + ": cannot be read";
        return false;
    }
    return false;
}
