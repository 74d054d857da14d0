/*
 * Turns the JSON list of people into a CharacterCast, checking values on the way.
 * CharacterCast::Read parses the file and passes each entry to ReadOne, which checks the name,
 * hands the appearance to ReadLook and then reads marks, numbers, verdict and line. A bad value
 * comes back as false with a message, while a missing key or wrong type throws a json::exception,
 * which Read catches. Read puts the path and the character in front of both kinds of message. A
 * direct caller of ReadLook has to catch the exceptions itself.
 */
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

// Changes the first byte and leaves the rest, so "coat" gives "Coat". The cast to unsigned char is
// needed because toupper is undefined for negative char values.
std::string Capitalised(std::string word) {
    if (!word.empty()) {
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    return word;
}

// The 32-bit FNV-1a hash, used to seed the tears. It gives the same number on every platform and
// run, which std::hash does not promise; the unsigned multiplication is meant to wrap.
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
    // contains() has to come before the [] lookups: on a const json, [] with a missing key is
    // undefined behaviour rather than an exception.
    if (!table.is_object() || !table.contains(key) || !table[key].is_string()) {
        error = std::string("no ") + what + " \"" + key + "\" in the palette";
        return false;
    }
    out = table[key].get<std::string>();
    return true;
}

// On failure `out` may be partly filled, so the caller has to drop it.
bool ReadOne(const json& c, const json& palette, CharacterDescription& out, std::string& error) {
    out.name = c.at("name").get<std::string>();
    // The name becomes file, object and sound names.
    const auto lower = [](char ch) { return ch >= 'a' && ch <= 'z'; };
    // The size test comes first so that name[0] and begin() + 1 exist. "Anna" passes; "A", "anna"
    // and "AnnaB" do not.
    if (out.name.size() < 2 || out.name[0] < 'A' || out.name[0] > 'Z' ||
        !std::all_of(out.name.begin() + 1, out.name.end(), lower)) {
        error = "names are one capitalised word";
        return false;
    }
    if (!CharacterDescription::ReadLook(c, palette, out, error)) {
        return false;
    }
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
    // The spelling counts, capitals included: the prefab writer compares against the same three
    // words, so this check ensures that exactly one of its verdict flags is true.
    if (out.verdict != "Safezone" && out.verdict != "Quarantine" && out.verdict != "Elimination") {
        error = "verdict must be Safezone, Quarantine or Elimination";
        return false;
    }
    out.line = c.at("line").get<std::string>();
    return true;
}

} // namespace

// Set out.name before the call: it goes into the tear seed together with the garment kind, as in
// "Anna/coat", so renaming a person changes how their torn clothes look.
bool CharacterDescription::ReadLook(const json& c, const json& palette, CharacterDescription& out,
                                    std::string& error) {
    const json& build = c.at("build");
    if (!BodyProportions::From(build.at("figure").get<std::string>(),
                               build.at("frame").get<std::string>(),
                               build.at("height").get<float>(), out.body, error)) {
        return false;
    }
    if (!Lookup(palette.at("skin"), c.at("skin").get<std::string>(), "skin tone", out.skinMaterial,
                error)) {
        return false;
    }
    const json& hair = c.at("hair");
    out.hairStyle = hair.at("style").get<std::string>();
    if (!HairMesh::IsStyle(out.hairStyle)) {
        error = "unknown hair style \"" + out.hairStyle + "\"";
        return false;
    }
    if (!Lookup(palette.at("hair"), hair.at("colour").get<std::string>(), "hair colour",
                out.hairMaterial, error)) {
        return false;
    }
    // value() falls back for an absent key; a key of the wrong type still throws.
    out.beard = hair.value("beard", false);
    out.messyHair = hair.value("messy", false);
    std::set<std::string> kinds;
    for (const json& g : c.at("outfit")) {
        CharacterDescription::Garment garment;
        garment.cut.kind = g.at("garment").get<std::string>();
        garment.cut.colour = g.at("colour").get<std::string>();
        garment.cut.sleeves = g.value("sleeves", std::string("long"));
        garment.cut.collar = g.value("collar", std::string());
        garment.cut.length = g.value("length", std::string());
        garment.cut.torn = g.value("torn", false);
        // Each garment of each figure tears its own way.
        garment.cut.tearSeed = Fnv1a(out.name + "/" + garment.cut.kind);
        if (std::string problem = GarmentMesh::Check(garment.cut); !problem.empty()) {
            error = problem;
            return false;
        }
        // The kind names the garment's object and mesh files, so a second garment of the same kind
        // would overwrite the first one's files.
        if (!kinds.insert(garment.cut.kind).second) {
            error = "two of \"" + garment.cut.kind + "\"";
            return false;
        }
        if (!Lookup(palette.at("cloth"), garment.cut.colour, "cloth colour", garment.material,
                    error)) {
            return false;
        }
        garment.objectName = Capitalised(garment.cut.kind);
        out.outfit.push_back(garment);
    }
    return true;
}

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
    // Filled apart from `out`, which therefore keeps its old contents when any character fails.
    CharacterCast cast;
    // Tracks what is being read, so that an exception from deep inside ReadOne can still be
    // reported with its character.
    std::string who = "the palette";
    try {
        const json& palette = data.at("palette");
        cast.eyeMaterial = palette.at("eyes").get<std::string>();
        cast.markMaterial = palette.at("mark").get<std::string>();
        std::set<std::string> names;
        for (const json& c : data.at("characters")) {
            // dump() also works when the name is not a string, so even a faulty name can be shown
            // in the message.
            who = c.contains("name") ? c["name"].dump() : "a character without a name";
            CharacterDescription one;
            if (!ReadOne(c, palette, one, error)) {
                error = path + ": " + who + ": " + error;
                return false;
            }
            // Names become file names, so two equal ones would write over each other.
            if (!names.insert(one.name).second) {
                error = path + ": " + who + " twice";
                return false;
            }
            cast.characters.push_back(std::move(one));
        }
    } catch (const json::exception& e) {
        error = path + ": " + who + ": " + e.what();
        return false;
    }
    out = std::move(cast);
    return true;
}
