#include "platform/audio/AudioClip.h"

#include "platform/audio/backend/OggVorbisDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct Decoded {
    std::vector<float> samples; // interleaved
    int channels = 0;
    int frequency = 0;
};

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// RIFF/WAVE with 16-bit PCM. Chunks other than "fmt " and "data" (lists, cues) are skipped.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    constexpr std::uint16_t kPcm = 1;
    constexpr std::uint16_t kExtensible = 0xFFFE;
    bool haveFormat = false;
    int bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t available = bytes.size() - at - 8;
        // Writers that stream a file of unknown length leave the size too large: take what is
        // there.
        const std::size_t size = std::min<std::size_t>(ReadU32(chunk + 4), available);
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            std::uint16_t format = ReadU16(body);
            if (format == kExtensible && size >= 26) {
                format = ReadU16(body + 24); // the sub-format GUID starts with the format tag
            }
            if (format != kPcm) {
                error = "only PCM WAV files are supported";
                return false;
            }
            out.channels = ReadU16(body + 2);
            out.frequency = static_cast<int>(ReadU32(body + 4));
            bits = ReadU16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || data == nullptr) {
        error = "a WAV file needs a 'fmt ' and a 'data' chunk";
        return false;
    }
    if (bits != 16 || out.channels < 1 || out.channels > 2 || out.frequency <= 0) {
        error = "WAV files must be 16-bit mono or stereo (found " + std::to_string(bits) +
                "-bit, " + std::to_string(out.channels) + " channels)";
        return false;
    }
    const std::size_t count = dataSize / 2 / static_cast<std::size_t>(out.channels) *
                              static_cast<std::size_t>(out.channels);
    out.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::int16_t>(ReadU16(data + 2 * i));
        out.samples[i] = static_cast<float>(value) / 32768.0f;
    }
    return true;
}

// Linear interpolation between neighbouring frames: plenty for effects and speech at the
// common rates, and cheap enough to do at load time.
std::vector<float> Resample(const std::vector<float>& in, int channels, int from, int to) {
    if (from == to) {
        return in;
    }
    const auto inFrames = static_cast<std::int64_t>(in.size()) / channels;
    const std::int64_t outFrames = (inFrames * to + from - 1) / from;
    std::vector<float> out(static_cast<std::size_t>(outFrames * channels));
    const double step = static_cast<double>(from) / to;
    for (std::int64_t j = 0; j < outFrames; ++j) {
        const double position = static_cast<double>(j) * step;
        const auto i = static_cast<std::int64_t>(position);
        const auto next = std::min(i + 1, inFrames - 1);
        const auto t = static_cast<float>(position - static_cast<double>(i));
        for (int c = 0; c < channels; ++c) {
            const float a = in[static_cast<std::size_t>(i * channels + c)];
            const float b = in[static_cast<std::size_t>(next * channels + c)];
            out[static_cast<std::size_t>(j * channels + c)] = a + (b - a) * t;
        }
    }
    return out;
}

std::string GeneratedSoundsDir() {
#ifdef CHECKPOINT_GENERATED_SOUNDS_DIR
    return CHECKPOINT_GENERATED_SOUNDS_DIR;
#else
    return {};
#endif
}

const bool kAudioClipLoaderRegistered = [] {
    Assets::RegisterLoader(
        AudioClip::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            const std::string path = AudioClip::FindFile(name);
            if (path.empty()) {
                error = "no sound '" + name + "' in assets/sounds or in the generated sounds";
                return nullptr;
            }
            return AudioClip::LoadFile(path, error);
        });
    return true;
}();

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::vector<float>& interleaved,
                                                  int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->samples_ = static_cast<int>(interleaved.size()) / channels;
    clip->output_ = Resample(interleaved, channels, frequency, kOutputRate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) {
        return nullptr;
    }
    Decoded decoded;
    const bool ok =
        path.ends_with(".ogg")
            ? DecodeOggVorbis(bytes, decoded.samples, decoded.channels, decoded.frequency, error)
            : DecodeWav(bytes, decoded, error);
    if (!ok) {
        error = path + ": " + error;
        return nullptr;
    }
    if (decoded.samples.empty()) {
        error = path + ": the sound is empty";
        return nullptr;
    }
    return FromSamples(decoded.samples, decoded.channels, decoded.frequency);
}

std::string AudioClip::FindFile(const std::string& name) {
    const std::array<std::string, 2> folders = {Assets::Root() + "/sounds", GeneratedSoundsDir()};
    for (const std::string& folder : folders) {
        if (folder.empty()) {
            continue;
        }
        for (const char* extension : {".wav", ".ogg"}) {
            std::string path = folder + "/" + name + extension;
            if (std::filesystem::is_regular_file(path)) {
                return path;
            }
        }
    }
    return {};
}
