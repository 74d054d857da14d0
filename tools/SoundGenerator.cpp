// Writes the game's synthesised sounds: `sound_generator OUTPUT_DIR NAME...` makes
// OUTPUT_DIR/NAME.wav for each name (the build passes the full list).
#include "EffectSounds.h"
#include "MusicLoops.h"
#include "WavWriter.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {
// The table is built on the first call and shared by later ones. Its values are functions, so
// finding a name synthesises nothing until the entry is called. Numbered takes need a lambda to
// fix their argument, counted from zero: "footstep_1" is Footstep(0).
const std::map<std::string, std::function<synth::Buffer()>>& Recipes() {
    static const std::map<std::string, std::function<synth::Buffer()>> recipes = {
        {"button_click", sounds::ButtonClick},
        {"door_creak", sounds::DoorCreak},
        {"safe_zone_door", sounds::SafeZoneDoor},
        {"quarantine_door", sounds::QuarantineDoor},
        {"elimination_door", sounds::EliminationDoor},
        {"verdict_correct", sounds::VerdictCorrect},
        {"verdict_wrong", sounds::VerdictWrong},
        {"scanner_hum", sounds::ScannerHum},
        {"virus_alert", sounds::VirusAlert},
        {"gunshot", sounds::Gunshot},
        {"laser_shot", sounds::LaserShot},
        {"hit_wood", sounds::HitWood},
        {"hit_metal", sounds::HitMetal},
        {"hit_flesh", sounds::HitFlesh},
        {"zombie_growl", sounds::ZombieGrowl},
        {"zombie_jump", sounds::ZombieJump},
        {"zombie_groan1", [] { return sounds::ZombieGroan(0); }},
        {"zombie_groan2", [] { return sounds::ZombieGroan(1); }},
        {"zombie_groan3", [] { return sounds::ZombieGroan(2); }},
        {"zombie_attack", sounds::ZombieAttack},
        {"zombie_death", sounds::ZombieDeath},
        {"footstep_1", [] { return sounds::Footstep(0); }},
        {"footstep_2", [] { return sounds::Footstep(1); }},
        {"footstep_3", [] { return sounds::Footstep(2); }},
        {"footstep_4", [] { return sounds::Footstep(3); }},
        {"jump", sounds::Jump},
        {"scanner_chirp", sounds::ScannerChirp},
        {"arch_beep", sounds::ArchBeep},
        {"impact_splat", sounds::ImpactSplat},
        {"kill_confirm", sounds::KillConfirm},
        {"mark_found", sounds::MarkFound},
        {"music_menu", sounds::MenuMusic},
        {"music_level", sounds::LevelMusic},
    };
    return recipes;
}
} // namespace

int main(int argc, char** argv) {
    // A folder and at least one name make argc 3. Exit code 2 marks wrong usage, 1 a failure
    // during the work.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR NAME...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // With an error_code the call reports failure through `ec` instead of throwing, and a folder
    // that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // Names are handled in the order given and the first failure ends the run, so sounds written
    // before it stay in the folder.
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto recipe = Recipes().find(name);
        if (recipe == Recipes().end()) {
            std::fprintf(stderr, "no recipe for a sound called '%s'\n", name.c_str());
            return 1;
        }
        std::string error;
        // The recipe runs here and its buffer lasts only for this statement, so one finished sound
        // is held in memory at a time.
        if (!WriteWav((folder / (name + ".wav")).string(), recipe->second(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
