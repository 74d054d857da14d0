/*
 * Turns a JSON cast file into a CharacterCast, for either of two layouts described by a
 * CastFormat. Read and Parse differ only in where the JSON comes from; both end in FromJson, which
 * picks the layout and lets ReadAll go through the palette and then the people. The readers return
 * false with a message in `error`, and are chained so that the first fault stops the reading. On
 * the way out ReadAll puts the person in front of a person's fault and FromJson the source. The
 * result is built in a local cast, so the caller's object changes only on success.
 */
#include "CharacterDescription.h"

#include "HairMesh.h"
#include "MarkPlaces.h"

#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

using json = nlohmann::json;

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and an accented letter is
// refused in a name.
bool IsUpper(char ch) {
    return ch >= 'A' && ch <= 'Z';
}
bool IsLower(char ch) {
    return ch >= 'a' && ch <= 'z';
}
bool IsLetter(char ch) {
    return IsUpper(ch) || IsLower(ch);
}

// "Anna": names become file, object and sound names.
bool IsWord(const std::string& name) {
    // The size test comes first because it guards name[0]. "Anna" passes; "A", "anna" and
    // "PatientZero" do not.
    return name.size() >= 2 && IsUpper(name[0]) &&
           std::all_of(name.begin() + 1, name.end(), IsLower);
}

// "PatientZero".
bool IsWords(const std::string& name) {
    // Capitals may stand anywhere after the first letter, so "PatientZero" and "Anna" pass, while
    // "Patient Zero" fails on the space.
    return name.size() >= 2 && IsUpper(name[0]) && std::all_of(name.begin(), name.end(), IsLetter);
}

// What differs between the two files: the checkpoint's people and the outbreak's figures.
struct CastFormat {
    const char* list;     // the array of descriptions
    const char* folder;   // of the meshes and prefabs
    const char* nameless; // who a description without a name is
    bool (*isName)(const std::string&);
    const char* nameRule;
    // Chooses the extra fields: a "zombie" flag for each figure and "zombieEyes" in the palette
    // when true, "mark" in the palette when false.
    bool outbreak;
};

constexpr CastFormat kCheckpoint{"characters",
                                 "characters",
                                 "a character without a name",
                                 IsWord,
                                 "names are one capitalised word",
                                 false};
constexpr CastFormat kOutbreak{"figures",
                               "zombies",
                               "a figure without a name",
                               IsWords,
                               "names are capitalised words run together",
                               true};

std::string Capitalised(std::string word) {
    if (!word.empty()) {
        // toupper is undefined for negative values other than EOF, hence the detour through
        // unsigned char.
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    return word;
}

// The 32-bit FNV-1a hash. Unlike std::hash, its value is the same on every platform and run.
// Reading the bytes as unsigned char keeps those above 127 from being sign-extended, and the
// multiplication wraps modulo 2^32 by design.
std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : text) {
        h = (h ^ ch) * 16777619u;
    }
    return h;
}

// The typed fields of a description. Each reader says which field is missing or wrong, and
// numbers are checked against their range before they are converted, so that no value of the
// file can overflow a conversion or come out as infinity.
const json* Member(const json& object, const char* key, std::string& error) {
    if (!object.is_object()) {
        error = std::string("expected an object holding \"") + key + "\"";
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        error = std::string("no \"") + key + "\"";
        return nullptr;
    }
    // Points into `object`, so it is valid only while the parsed document lives and stays
    // unchanged.
    return &*it;
}

// On failure `out` keeps its former value.
bool ReadText(const json& object, const char* key, std::string& out, std::string& error) {
    const json* value = Member(object, key, error);
    if (value == nullptr) {
        return false;
    }
    if (!value->is_string()) {
        error = std::string("\"") + key + "\" must be text";
        return false;
    }
    out = value->get<std::string>();
    return true;
}

// A text that may be left out.
bool ReadOptionalText(const json& object, const char* key, std::string fallback, std::string& out,
                      std::string& error) {
    // Only an absent key gives the fallback. A key that is present with another type, null
    // included, is still an error.
    if (!object.contains(key)) {
        out = std::move(fallback);
        return true;
    }
    return ReadText(object, key, out, error);
}

bool ReadOptionalFlag(const json& object, const char* key, bool& out, std::string& error) {
    // Cleared first, so an absent flag reads as false whatever `out` held before.
    out = false;
    if (!object.contains(key)) {
        return true;
    }
    if (!object[key].is_boolean()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    out = object[key].get<bool>();
    return true;
}

// Whole numbers of either signedness, compared before they are narrowed to int.
bool WholeInRange(const json& value, int low, int high) {
    // The parser stores non-negative whole numbers as unsigned and negative ones as signed.
    // Comparing with `high` first makes the cast to a signed type sound; `high` itself must not be
    // negative, or it would turn into a huge limit. For 0 to 100, 101 fails here, -5 fails in the
    // signed test below, and 100.0 fails there as well because it is a floating-point value.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high) &&
               static_cast<std::int64_t>(value.get<std::uint64_t>()) >= low;
    }
    return value.is_number_integer() && value.get<std::int64_t>() >= low &&
           value.get<std::int64_t>() <= high;
}

bool ReadWhole(const json& object, const char* key, int low, int high, int& out,
               std::string& error) {
    const json* value = Member(object, key, error);
    if (value == nullptr) {
        return false;
    }
    if (!WholeInRange(*value, low, high)) {
        error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(low) +
                " to " + std::to_string(high);
        return false;
    }
    out = static_cast<int>(value->get<std::int64_t>());
    return true;
}

bool ReadNumber(const json& object, const char* key, double low, double high, float& out,
                std::string& error) {
    const json* value = Member(object, key, error);
    if (value == nullptr) {
        return false;
    }
    // The parser refuses numbers beyond a double's range, so a double in range is finite.
    const double number = value->is_number() ? value->get<double>() : low - 1.0;
    // A value that is no number was replaced by low - 1, so one test refuses both faults: for a
    // range of 80 to 115, a text counts as 79. Written as a negation, the test would refuse NaN
    // too.
    if (!(number >= low && number <= high)) {
        char range[64];
        std::snprintf(range, sizeof range, " must be a number from %g to %g", low, high);
        error = std::string("\"") + key + "\"" + range;
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

// An array, possibly empty.
const json* ReadList(const json& object, const char* key, std::string& error) {
    // A null from Member passes through with its message already set, so callers have a single
    // null test for both a missing key and a wrong type.
    const json* value = Member(object, key, error);
    if (value != nullptr && !value->is_array()) {
        error = std::string("\"") + key + "\" must be a list";
        return nullptr;
    }
    return value;
}

// Looks a palette entry up; false with a message when it is missing.
bool Lookup(const json& table, const std::string& key, const char* what, std::string& out,
            std::string& error) {
    // The order matters: operator[] on a const object is undefined for a missing key, so
    // contains() has to come before it.
    if (!table.is_object() || !table.contains(key) || !table[key].is_string()) {
        error = std::string("no ") + what + " \"" + key + "\" in the palette";
        return false;
    }
    out = table[key].get<std::string>();
    return true;
}

// The palette entry that the text field `key` of `object` names.
bool LookupField(const json& object, const char* key, const json& palette, const char* table,
                 const char* what, std::string& out, std::string& error) {
    std::string name;
    // The table is fetched before the field is read. If both fail, the message about the field
    // replaces this one; if only the table is missing, this message stands.
    const json* entries = Member(palette, table, error);
    return ReadText(object, key, name, error) && entries != nullptr &&
           Lookup(*entries, name, what, out, error);
}

bool ReadHair(const json& c, const json& palette, CharacterDescription& out, std::string& error) {
    const json* hair = Member(c, "hair", error);
    if (hair == nullptr || !ReadText(*hair, "style", out.hairStyle, error)) {
        return false;
    }
    // Tested before the colour, so an unknown style is the fault reported when both are wrong.
    if (!HairMesh::IsStyle(out.hairStyle)) {
        error = "unknown hair style \"" + out.hairStyle + "\"";
        return false;
    }
    return LookupField(*hair, "colour", palette, "hair", "hair colour", out.hairMaterial, error) &&
           ReadOptionalFlag(*hair, "beard", out.beard, error) &&
           ReadOptionalFlag(*hair, "messy", out.messyHair, error);
}

// A garment marked "torn" frays and has holes, each garment of each figure its own way.
bool ReadGarment(const json& g, const json& palette, const std::string& wearer,
                 CharacterDescription::Garment& garment, std::string& error) {
    GarmentCut& cut = garment.cut;
    // The colour is kept in the cut as the word from the file; the last step looks the same word
    // up again to get the material.
    if (!ReadText(g, "garment", cut.kind, error) || !ReadText(g, "colour", cut.colour, error) ||
        !ReadOptionalText(g, "sleeves", "long", cut.sleeves, error) ||
        !ReadOptionalText(g, "collar", "", cut.collar, error) ||
        !ReadOptionalText(g, "length", "", cut.length, error) ||
        !ReadOptionalFlag(g, "torn", cut.torn, error)) {
        return false;
    }
    // Built from the wearer's name and the garment's kind, so the seed stays the same from run to
    // run as long as neither changes. The name must therefore have been read before the outfit.
    cut.tearSeed = Fnv1a(wearer + "/" + cut.kind);
    // An empty text from Check means that the cut is accepted.
    if (std::string problem = GarmentMesh::Check(cut); !problem.empty()) {
        error = problem;
        return false;
    }
    garment.objectName = Capitalised(cut.kind);
    return LookupField(g, "colour", palette, "cloth", "cloth colour", garment.material, error);
}

bool ReadOutfit(const json& c, const json& palette, CharacterDescription& out, std::string& error) {
    const json* outfit = ReadList(c, "outfit", error);
    if (outfit == nullptr) {
        return false;
    }
    // A kind may appear once per person. The object name and the tear seed both derive from it, so
    // two garments of one kind would share them. An empty outfit is accepted.
    std::set<std::string> kinds;
    for (const json& g : *outfit) {
        CharacterDescription::Garment garment;
        if (!ReadGarment(g, palette, out.name, garment, error)) {
            return false;
        }
        if (!kinds.insert(garment.cut.kind).second) {
            error = "two of \"" + garment.cut.kind + "\"";
            return false;
        }
        out.outfit.push_back(garment);
    }
    return true;
}

// Figure and frame are only required to be text here; BodyProportions::From decides whether the
// words are known. A height of 3 passes the reader's range and is left for From to judge.
bool ReadBuild(const json& c, CharacterDescription& out, std::string& error) {
    const json* build = Member(c, "build", error);
    std::string figure;
    std::string frame;
    // The body checks the height's own range; this one only keeps the conversion sound.
    float height = 0.0f;
    return build != nullptr && ReadText(*build, "figure", figure, error) &&
           ReadText(*build, "frame", frame, error) &&
           ReadNumber(*build, "height", 0.0, 10.0, height, error) &&
           BodyProportions::From(figure, frame, height, out.body, error);
}

// Build, skin, hair and outfit: what every figure has.
bool ReadLook(const json& c, const json& palette, CharacterDescription& out, std::string& error) {
    return ReadBuild(c, out, error) &&
           LookupField(c, "skin", palette, "skin", "skin tone", out.skinMaterial, error) &&
           ReadHair(c, palette, out, error) && ReadOutfit(c, palette, out, error);
}

// The scanner's values are percentages of the meter and of the health bar.
constexpr int kMaxPercent = 100;
// Body temperatures in degrees Fahrenheit, far wider than anyone at the checkpoint reads.
constexpr double kLowestTemp = 80.0;
constexpr double kHighestTemp = 115.0;

bool ReadMarks(const json& c, CharacterDescription& out, std::string& error) {
    const json* marks = ReadList(c, "marks", error);
    if (marks == nullptr) {
        return false;
    }
    for (const json& m : *marks) {
        // The type is tested first because get<std::string>() throws on a value that is not text.
        if (!m.is_string() || !MarkPlaces::Known(m.get<std::string>())) {
            error = "unknown mark place " + (m.is_string() ? "\"" + m.get<std::string>() + "\""
                                                           : std::string("(not text)"));
            return false;
        }
        out.marks.push_back(m.get<std::string>());
    }
    return true;
}

// The marks, scanner values, verdict and line of a person in the queue.
bool ReadInspection(const json& c, CharacterDescription& out, std::string& error) {
    if (!ReadMarks(c, out, error) ||
        !ReadWhole(c, "infectionUp", 0, kMaxPercent, out.infectionUp, error) ||
        !ReadWhole(c, "healthDown", 0, kMaxPercent, out.healthDown, error) ||
        !ReadNumber(c, "temp", kLowestTemp, kHighestTemp, out.temp, error) ||
        !ReadText(c, "verdict", out.verdict, error)) {
        return false;
    }
    // The spelling must match exactly, capitals included: "safezone" is refused.
    if (out.verdict != "Safezone" && out.verdict != "Quarantine" && out.verdict != "Elimination") {
        error = "verdict must be Safezone, Quarantine or Elimination";
        return false;
    }
    return ReadText(c, "line", out.line, error);
}

// Unlike the optional flags, "zombie" has to be present, so a figure's role is always stated in
// the file. The result is Zombie or Bystander, never Inspected.
bool ReadRole(const json& c, CharacterDescription& out, std::string& error) {
    const json* zombie = Member(c, "zombie", error);
    if (zombie == nullptr) {
        return false;
    }
    if (!zombie->is_boolean()) {
        error = "\"zombie\" must be true or false";
        return false;
    }
    out.role = zombie->get<bool>() ? CharacterRole::Zombie : CharacterRole::Bystander;
    return true;
}

bool ReadOne(const CastFormat& format, const json& c, const json& palette,
             CharacterDescription& out, std::string& error) {
    // The name comes first because the outfit's tear seeds are derived from it.
    if (!ReadText(c, "name", out.name, error)) {
        return false;
    }
    if (!format.isName(out.name)) {
        error = format.nameRule;
        return false;
    }
    if (format.outbreak && !ReadRole(c, out, error)) {
        return false;
    }
    if (!ReadLook(c, palette, out, error)) {
        return false;
    }
    // The role decides whether scanner values are needed. ReadRole never sets Inspected, so
    // outbreak figures end here; for checkpoint people the role is still the one the description
    // was constructed with.
    return out.role != CharacterRole::Inspected || ReadInspection(c, out, error);
}

// These entries are materials given directly as text in the palette, not tables to look a word up
// in. They are required even when the list of people is empty.
bool ReadPalette(const CastFormat& format, const json& palette, CharacterCast& cast,
                 std::string& error) {
    return ReadText(palette, "eyes", cast.eyeMaterial, error) &&
           (format.outbreak ? ReadText(palette, "zombieEyes", cast.zombieEyeMaterial, error)
                            : ReadText(palette, "mark", cast.markMaterial, error));
}

// Who a description is, for the message: its name when that is a short text.
std::string Who(const CastFormat& format, const json& c) {
    constexpr std::size_t kLongestShownName = 40;
    if (c.is_object() && c.contains("name") && c["name"].is_string() &&
        c["name"].get<std::string>().size() <= kLongestShownName) {
        // dump() gives the name in quotes with control characters escaped, so an odd name cannot
        // break up the message. The limit counts bytes: a name of 41 is replaced by the format's
        // general wording.
        return c["name"].dump();
    }
    return format.nameless;
}

// Everyone of the file in turn; a fault names the one being read.
bool ReadAll(const CastFormat& format, const json& data, CharacterCast& cast, std::string& error) {
    const json* palette = Member(data, "palette", error);
    if (palette == nullptr || !ReadPalette(format, *palette, cast, error)) {
        return false;
    }
    const json* list = ReadList(data, format.list, error);
    if (list == nullptr) {
        return false;
    }
    std::set<std::string> names;
    for (const json& c : *list) {
        // Worked out before the description is read, so that a fault in any field, even the name,
        // can say whom it concerns.
        const std::string who = Who(format, c);
        CharacterDescription one;
        if (!ReadOne(format, c, *palette, one, error)) {
            error = who + ": " + error;
            return false;
        }
        // The set takes its own copy of the name, which must happen before `one` is moved into the
        // cast below.
        if (!names.insert(one.name).second) {
            error = who + " twice";
            return false;
        }
        cast.characters.push_back(std::move(one));
    }
    return true;
}

} // namespace

// FromJson runs only if the file could be read and parsed. The path also serves as the source
// named in messages.
bool CharacterCast::Read(const std::string& path, CharacterCast& out, std::string& error) {
    json data;
    return ReadJsonFile(path, data, error) && FromJson(data, path, out, error);
}

// Here `source` is only a label for messages; the content comes from `text`.
bool CharacterCast::Parse(std::string_view text, const std::string& source, CharacterCast& out,
                          std::string& error) {
    json data;
    return ParseJson(text, source, data, error) && FromJson(data, source, out, error);
}

bool CharacterCast::FromJson(const json& data, const std::string& source, CharacterCast& out,
                             std::string& error) {
    // The presence of "figures" alone decides, so a file holding both lists is read as an
    // outbreak. A root that is not an object falls to the checkpoint format, and ReadAll then
    // reports that it expected an object holding "palette".
    const CastFormat& format =
        data.is_object() && data.contains(kOutbreak.list) ? kOutbreak : kCheckpoint;
    CharacterCast cast;
    cast.folder = format.folder;
    if (!ReadAll(format, data, cast, error)) {
        // The finished message runs from the outside in, for example: people.json: "Anna": "skin"
        // must be text.
        error = source + ": " + error;
        return false;
    }
    out = std::move(cast);
    return true;
}
