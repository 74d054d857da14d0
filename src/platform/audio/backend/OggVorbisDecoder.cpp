#include "platform/audio/backend/OggVorbisDecoder.h"

// The one translation unit that holds stb_vorbis's implementation.
#include <stb_vorbis.h>

// stb_vorbis leaves short macro names behind for the code that includes it.
#undef L
#undef C
#undef R

bool DecodeOggVorbis(const std::vector<std::uint8_t>& bytes, std::vector<float>& samples,
                     int& channels, int& frequency, std::string& error) {
    int code = 0;
    stb_vorbis* vorbis =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (vorbis == nullptr) {
        error = "not a readable Ogg Vorbis file (stb_vorbis error " + std::to_string(code) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > 2) {
        stb_vorbis_close(vorbis);
        error = "Ogg Vorbis files must be mono or stereo";
        return false;
    }
    channels = info.channels;
    frequency = static_cast<int>(info.sample_rate);
    samples.clear();
    samples.reserve(static_cast<std::size_t>(stb_vorbis_stream_length_in_samples(vorbis)) *
                    static_cast<std::size_t>(channels));
    std::vector<float> chunk(4096 * static_cast<std::size_t>(channels));
    for (;;) {
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        if (frames <= 0) {
            break;
        }
        samples.insert(samples.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
    }
    stb_vorbis_close(vorbis);
    return true;
}
