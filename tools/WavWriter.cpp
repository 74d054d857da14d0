/*
 * Turns a float buffer into a 44-byte RIFF header followed by interleaved 16-bit samples. All
 * sizes are worked out from the frame and channel counts before anything is written, so the header
 * needs no later patching.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {
void Put16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
// Clamping comes before scaling, so 1.5 gives 32767 instead of overflowing, and -1 gives -32767.
std::int16_t ToPcm(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
} // namespace

bool WriteWav(const std::string& path, const synth::Buffer& buffer, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    const std::uint16_t channels = buffer.stereo() ? 2 : 1;
    const auto frames = static_cast<std::uint32_t>(buffer.size());
    // One second of stereo is 48000 * 2 * 2 = 192000 bytes.
    const std::uint32_t dataBytes = frames * channels * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, channels);
    Put32(out, synth::kRate);
    Put32(out, synth::kRate * channels * 2);
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // The loop runs over `left`, so a stereo buffer needs a `right` of the same length.
        Put16(out, static_cast<std::uint16_t>(ToPcm(buffer.left[i])));
        if (buffer.stereo()) {
            Put16(out, static_cast<std::uint16_t>(ToPcm(buffer.right[i])));
        }
    }
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
