// Decodes a whole Ogg Vorbis file in memory (stb_vorbis, compiled in this backend only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved float samples; false and `error` for a damaged file or more than two channels.
bool DecodeOggVorbis(const std::vector<std::uint8_t>& bytes, std::vector<float>& samples,
                     int& channels, int& frequency, std::string& error);
