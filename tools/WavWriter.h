// Writes a synthesised buffer as a 16-bit PCM WAV file.
#pragma once

#include "Synth.h"

#include <string>

bool WriteWav(const std::string& path, const synth::Buffer& buffer, std::string& error);
