// Fuzz target: sound files. The first byte picks the reader (even: WAV, odd: Ogg Vorbis); the
// rest is the file's bytes.
#include "platform/audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    std::string error;
    AudioClip::FromFileBytes(bytes, (data[0] % 2 == 0) ? "fuzz.wav" : "fuzz.ogg", error);
    return 0;
}
