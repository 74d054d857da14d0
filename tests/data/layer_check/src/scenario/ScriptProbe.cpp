// clang-format off
// A harness source that reaches into the game.
#include "scenario/ScriptRunner.h"
#include   "game/combat/GunScript.h"
