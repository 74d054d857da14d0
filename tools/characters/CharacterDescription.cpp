#include "CharacterDescription.h"

#include "HairMesh.h"
#include "MarkPlaces.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>

using json = nlohmann::json;

namespace {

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
    return name.size() >= 2 && IsUpper(name[0]) &&
           std::all_of(name.begin() + 1, name.end(), IsLower);
}

// "PatientZero".
bool IsWords(const std::string& name) {
    return name.size() >= 2 && IsUpper(name[0]) && std::all_of(name.begin(), name.end(), IsLetter);
}

// What differs between the two files: the checkpoint's people and the outbreak's figures.
struct CastFormat {
    const char* list;     // the array of descriptions
    const char* folder;   // of the meshes and prefabs
    const char* nameless; // who a description without a name is
    bool (*isName)(const std::string&);
    const char* nameRule;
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
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    return word;
}

std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : text) {
        h = (h ^ ch) * 16777619u;
    }
    return h;
}

// Looks a palette entry up; false with a message when it is missing.
bool Lookup(const json& table, const std::string& key, const char* what, std::string& out,
            std::string& error) {
    if (!table.is_object() || !table.contains(key) || !table[key].is_string()) {
        error = std::string("no ") + what + " \"" + key + "\" in the palette";
        return false;
    }
    out = table[key].get<std::string>();
    return true;
}

bool ReadHair(const json& hair, const json& palette, CharacterDescription& out,
              std::string& error) {
    out.hairStyle = hair.at("style").get<std::string>();
    if (!HairMesh::IsStyle(out.hairStyle)) {
        error = "unknown hair style \"" + out.hairStyle + "\"";
        return false;
    }
    if (!Lookup(palette.at("hair"), hair.at("colour").get<std::string>(), "hair colour",
                out.hairMaterial, error)) {
        return false;
    }
    out.beard = hair.value("beard", false);
    out.messyHair = hair.value("messy", false);
    return true;
}

// A garment marked "torn" frays and has holes, each garment of each figure its own way.
bool ReadGarment(const json& g, const json& palette, const std::string& wearer,
                 CharacterDescription::Garment& garment, std::string& error) {
    garment.cut.kind = g.at("garment").get<std::string>();
    garment.cut.colour = g.at("colour").get<std::string>();
    garment.cut.sleeves = g.value("sleeves", std::string("long"));
    garment.cut.collar = g.value("collar", std::string());
    garment.cut.length = g.value("length", std::string());
    garment.cut.torn = g.value("torn", false);
    garment.cut.tearSeed = Fnv1a(wearer + "/" + garment.cut.kind);
    if (std::string problem = GarmentMesh::Check(garment.cut); !problem.empty()) {
        error = problem;
        return false;
    }
    garment.objectName = Capitalised(garment.cut.kind);
    return Lookup(palette.at("cloth"), garment.cut.colour, "cloth colour", garment.material, error);
}

bool ReadOutfit(const json& outfit, const json& palette, CharacterDescription& out,
                std::string& error) {
    std::set<std::string> kinds;
    for (const json& g : outfit) {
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

// Build, skin, hair and outfit: what every figure has.
bool ReadLook(const json& c, const json& palette, CharacterDescription& out, std::string& error) {
    const json& build = c.at("build");
    if (!BodyProportions::From(build.at("figure").get<std::string>(),
                               build.at("frame").get<std::string>(),
                               build.at("height").get<float>(), out.body, error)) {
        return false;
    }
    return Lookup(palette.at("skin"), c.at("skin").get<std::string>(), "skin tone",
                  out.skinMaterial, error) &&
           ReadHair(c.at("hair"), palette, out, error) &&
           ReadOutfit(c.at("outfit"), palette, out, error);
}

// The marks, scanner values, verdict and line of a person in the queue.
bool ReadInspection(const json& c, CharacterDescription& out, std::string& error) {
    for (const json& m : c.at("marks")) {
        const std::string place = m.get<std::string>();
        if (!MarkPlaces::Known(place)) {
            error = "unknown mark place \"" + place + "\"";
            return false;
        }
        out.marks.push_back(place);
    }
    out.infectionUp = c.at("infectionUp").get<int>();
    out.healthDown = c.at("healthDown").get<int>();
    out.temp = c.at("temp").get<float>();
    out.verdict = c.at("verdict").get<std::string>();
    if (out.verdict != "Safezone" && out.verdict != "Quarantine" && out.verdict != "Elimination") {
        error = "verdict must be Safezone, Quarantine or Elimination";
        return false;
    }
    out.line = c.at("line").get<std::string>();
    return true;
}

bool ReadOne(const CastFormat& format, const json& c, const json& palette,
             CharacterDescription& out, std::string& error) {
    out.name = c.at("name").get<std::string>();
    if (!format.isName(out.name)) {
        error = format.nameRule;
        return false;
    }
    if (format.outbreak) {
        out.role = c.at("zombie").get<bool>() ? CharacterRole::Zombie : CharacterRole::Bystander;
    }
    if (!ReadLook(c, palette, out, error)) {
        return false;
    }
    return out.role != CharacterRole::Inspected || ReadInspection(c, out, error);
}

void ReadPalette(const CastFormat& format, const json& palette, CharacterCast& cast) {
    cast.eyeMaterial = palette.at("eyes").get<std::string>();
    if (format.outbreak) {
        cast.zombieEyeMaterial = palette.at("zombieEyes").get<std::string>();
    } else {
        cast.markMaterial = palette.at("mark").get<std::string>();
    }
}

// Everyone of the file in turn; `who` names the one being read, for the message.
bool ReadAll(const CastFormat& format, const json& data, CharacterCast& cast, std::string& who,
             std::string& error) {
    const json& palette = data.at("palette");
    ReadPalette(format, palette, cast);
    std::set<std::string> names;
    for (const json& c : data.at(format.list)) {
        who = c.contains("name") ? c["name"].dump() : format.nameless;
        CharacterDescription one;
        if (!ReadOne(format, c, palette, one, error)) {
            error = who + ": " + error;
            return false;
        }
        if (!names.insert(one.name).second) {
            error = who + " twice";
            return false;
        }
        cast.characters.push_back(std::move(one));
    }
    return true;
}

} // namespace

bool CharacterCast::Read(const std::string& path, CharacterCast& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    json data;
    try {
        data = json::parse(in);
    } catch (const json::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    const CastFormat& format = data.contains(kOutbreak.list) ? kOutbreak : kCheckpoint;
    CharacterCast cast;
    cast.folder = format.folder;
    std::string who = "the palette";
    try {
        if (!ReadAll(format, data, cast, who, error)) {
            error = path + ": " + error;
            return false;
        }
    } catch (const json::exception& e) {
        error = path + ": " + who + ": " + e.what();
        return false;
    }
    out = std::move(cast);
    return true;
}
