// The game's one-shot effects and the scanner hum, each synthesised from scratch.
#pragma once

#include "Synth.h"

namespace sounds {

synth::Buffer ButtonClick();
synth::Buffer DoorCreak();
synth::Buffer SafeZoneDoor();
synth::Buffer QuarantineDoor();
synth::Buffer EliminationDoor();
synth::Buffer VerdictCorrect();
synth::Buffer VerdictWrong();
// Loops seamlessly.
synth::Buffer ScannerHum();
synth::Buffer VirusAlert();
synth::Buffer Gunshot();
// The laser's discharge: a falling whine, no blast.
synth::Buffer LaserShot();
synth::Buffer HitWood();
synth::Buffer HitMetal();
synth::Buffer HitFlesh();
synth::Buffer ZombieGrowl();
synth::Buffer ZombieJump();
// A walking zombie's moan: three takes of different length and contour, picked in turn.
synth::Buffer ZombieGroan(int take);
// A snarl with the whoosh of the swiping arm.
synth::Buffer ZombieAttack();
// A gurgling last breath that sinks in pitch, and the body meeting the ground.
synth::Buffer ZombieDeath();
// Four takes, so repeated steps do not sound mechanical.
synth::Buffer Footstep(int take);
synth::Buffer Jump();
// A short rising two-tone chirp, when the scanner picks a person up.
synth::Buffer ScannerChirp();
// A clean beep of the walk-through arch.
synth::Buffer ArchBeep();
// A short rising ping, each time the scanner's beam finds an infection mark.
synth::Buffer MarkFound();

// The shot's answer when it hits a zombie: a wet crack at the wound, and the kill confirmed
// (a heavy punch under two bright ticks falling a fifth), heard over the fight.
synth::Buffer ImpactSplat();
synth::Buffer KillConfirm();

} // namespace sounds
