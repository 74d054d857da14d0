/*
 * Loads the cast from JSON and checks it figure by figure. Everything is gathered in a local cast
 * that is moved to the caller only at the end, so a failure leaves the caller's cast as it was and
 * fills in the error.
 */
#include "ZombieDescription.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

using json = nlohmann::json;

namespace {

// Plain ASCII letters only, at least two: "PatientZero" passes, "A" and "Zombie1" do not.
bool IsName(const std::string& name) {
    const auto letter = [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    };
    return name.size() >= 2 && name[0] >= 'A' && name[0] <= 'Z' &&
           std::all_of(name.begin(), name.end(), letter);
}

} // namespace

bool ZombieCast::Read(const std::string& path, ZombieCast& out, std::string& error) {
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
    ZombieCast cast;
    std::string who = "the palette";
    try {
        const json& palette = data.at("palette");
        cast.eyeMaterial = palette.at("eyes").get<std::string>();
        cast.zombieEyeMaterial = palette.at("zombieEyes").get<std::string>();
        std::set<std::string> names;
        for (const json& f : data.at("figures")) {
            // Set before any field is read, so the catch below can name the figure. dump() also
            // copes with a name that is not a string.
            who = f.contains("name") ? f["name"].dump() : "a figure without a name";
            ZombieFigure figure;
            figure.look.name = f.at("name").get<std::string>();
            if (!IsName(figure.look.name)) {
                error = path + ": " + who + ": names are capitalised words run together";
                return false;
            }
            figure.zombie = f.at("zombie").get<bool>();
            if (!CharacterDescription::ReadLook(f, palette, figure.look, error)) {
                error = path + ": " + who + ": " + error;
                return false;
            }
            // Names must be unique because ZombiePrefabWriter::MeshName builds the mesh names from
            // them.
            if (!names.insert(figure.look.name).second) {
                error = path + ": " + who + " twice";
                return false;
            }
            cast.figures.push_back(std::move(figure));
        }
    } catch (const json::exception& e) {
        error = path + ": " + who + ": " + e.what();
        return false;
    }
    out = std::move(cast);
    return true;
}
