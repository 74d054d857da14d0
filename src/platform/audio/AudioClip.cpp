/*
 * Finds, reads and decodes sound files and converts them to 16-bit samples at the mixer's output
 * rate. A load goes from FindFile to LoadFile, which reads the bytes under a size limit, and on to
 * FromFileBytes, which picks the WAV or Ogg decoder by the path's ending. Both decoders fill a
 * Decoded and check format and length against the limits shared through MaxFrames. 16-bit data
 * already at the output rate is kept as it is by FromHeld; everything else passes as floats
 * through FromSamples and Resample.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/AssetPath.h"
#include "platform/core/BoundedFile.h"

#include "platform/audio/backend/OggVorbisDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// A decoder fills one of the two vectors and leaves the other empty; FromFileBytes tells by that
// which path to take. The frequency is the file's own rate, before any resampling.
struct Decoded {
    std::vector<float> samples;      // interleaved
    std::vector<std::int16_t> pcm16; // or these, as a WAV file holds them
    int channels = 0;
    int frequency = 0;
};

// The largest file that can hold a clip within the limits: 16-bit PCM at the most samples,
// with room for the chunks around them. Anything larger is refused before it is read.
constexpr std::uintmax_t kMaxFileBytes = 2 * AudioClip::kMaxSamples + (1u << 20);

// Messages from here already name the path, unlike those of the decoders, which FromFileBytes
// prefixes.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const BoundedFile file = ReadBoundedFile(path, kMaxFileBytes, bytes);
    switch (file.fault) {
    case BoundedFile::Fault::None:
        return true;
    case BoundedFile::Fault::NotRegularFile:
        error = !file.reason.empty() ? "cannot open " + path + " (" + file.reason + ")"
                                     : path + " is not a regular file";
        return false;
    case BoundedFile::Fault::TooLarge:
        error = path + ": " + std::to_string(file.size) +
                " bytes is more than any sound a clip may hold (at most " +
                std::to_string(kMaxFileBytes) + ")";
        return false;
    case BoundedFile::Fault::Unreadable:
        error = "cannot open " + path + (file.reason.empty() ? "" : " (" + file.reason + ")");
        return false;
    }
    // Reached only if fault holds a value outside the cases above; it counts as a failure.
    return false;
}

const char* const kLimitNote = "a clip holds at most 10 minutes of 48 kHz stereo";

// The channels and rate a clip may have; `error` says which one is out of range.
bool CheckFormat(int channels, std::int64_t frequency, const char* what, std::string& error) {
    if (channels < 1 || channels > 2) {
        error = std::string(what) + " files must be mono or stereo (found " +
                std::to_string(channels) + " channels)";
        return false;
    }
    if (frequency < AudioClip::kMinRate || frequency > AudioClip::kMaxRate) {
        error = "a sample rate of " + std::to_string(frequency) + " Hz is outside the " +
                std::to_string(AudioClip::kMinRate) + "-" + std::to_string(AudioClip::kMaxRate) +
                " Hz a sound may have";
        return false;
    }
    return true;
}

// The limit depends on channels and rate: 48 kHz stereo may have 28,800,000 frames, 24 kHz mono
// the same number, since resampling doubles it to the full 57,600,000 samples. Call it after
// CheckFormat, because MaxFrames returns 0 for a format out of range and the message would then
// blame the length.
bool CheckLength(std::int64_t frames, int channels, std::int64_t frequency, std::string& error) {
    if (frames > AudioClip::MaxFrames(channels, frequency)) {
        error = "the sound is too long: " + std::to_string(frames) + " frames at " +
                std::to_string(frequency) + " Hz (" + kLimitNote + ")";
        return false;
    }
    return true;
}

// Assembles little-endian bytes one by one, so neither the alignment of p nor the machine's byte
// order matters. The casts come before the shifts because a promoted int could overflow when its
// top byte is shifted by 24.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// RIFF/WAVE with 16-bit PCM. Chunks other than "fmt " and "data" (lists, cues) are skipped.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& error) {
    // The size test must come first, as the comparisons read up to byte 12. The RIFF size in bytes
    // 4 to 7 is not consulted; the chunk walk is bounded by the bytes really there.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    constexpr std::uint16_t kPcm = 1;
    constexpr std::uint16_t kExtensible = 0xFFFE;
    bool haveFormat = false;
    int bits = 0;
    int channels = 0;
    std::uint32_t frequency = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    // Room for a whole 8-byte chunk header is required, which also keeps the subtraction for
    // available from wrapping below zero.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t available = bytes.size() - at - 8;
        // Writers that stream a file of unknown length leave the size too large: take what is
        // there.
        const std::size_t size = std::min<std::size_t>(ReadU32(chunk + 4), available);
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            std::uint16_t format = ReadU16(body);
            // The tag at offset 24 needs 26 bytes of body. A shorter extensible chunk keeps its
            // 0xFFFE tag and is refused as not PCM.
            if (format == kExtensible && size >= 26) {
                format = ReadU16(body + 24); // the sub-format GUID starts with the format tag
            }
            if (format != kPcm) {
                error = "only PCM WAV files are supported";
                return false;
            }
            channels = ReadU16(body + 2);
            frequency = ReadU32(body + 4);
            bits = ReadU16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only noted here and decoded after the loop, so "fmt " may also follow "data". If a
            // chunk type repeats, the last one counts.
            data = body;
            dataSize = size;
        }
        // Chunks are padded to an even length that their size field leaves out: a size of 5
        // advances by 8 + 5 + 1 = 14 bytes. The step is at least 8, so the loop ends even on
        // chunks of size 0.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || data == nullptr) {
        error = "a WAV file needs a 'fmt ' and a 'data' chunk";
        return false;
    }
    if (bits != 16 || channels < 1 || channels > 2) {
        error = "WAV files must be 16-bit mono or stereo (found " + std::to_string(bits) +
                "-bit, " + std::to_string(channels) + " channels)";
        return false;
    }
    // The channels were settled above, before the division below, so what this adds for a WAV is
    // the range of the rate.
    if (!CheckFormat(channels, frequency, "WAV", error)) {
        return false;
    }
    // Whole frames only; a cut-off tail is dropped. In stereo, 4103 bytes give 2051 samples and
    // 1025 frames.
    const std::size_t frames = dataSize / 2 / static_cast<std::size_t>(channels);
    if (!CheckLength(static_cast<std::int64_t>(frames), channels, frequency, error)) {
        return false;
    }
    out.channels = channels;
    out.frequency = static_cast<int>(frequency);
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    out.pcm16.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.pcm16[i] = static_cast<std::int16_t>(ReadU16(data + 2 * i));
    }
    return true;
}

// The format and the declared length are judged from the headers, before any decoding.
bool DecodeOgg(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& error) {
    OggVorbisDecoder decoder;
    // Short-circuiting keeps the order: the decoder's getters are asked only after Open succeeds,
    // and the length is judged only for a valid format.
    if (!decoder.Open(bytes.data(), bytes.size(), error) ||
        !CheckFormat(decoder.channels(), decoder.frequency(), "Ogg Vorbis", error) ||
        !CheckLength(decoder.declaredFrames(), decoder.channels(), decoder.frequency(), error)) {
        return false;
    }
    const std::int64_t maxFrames = AudioClip::MaxFrames(decoder.channels(), decoder.frequency());
    // A length of zero or less reserves nothing; a negative one would become a huge size_t. The
    // upper end is bounded by CheckLength: 44.1 kHz stereo reserves at most 26,460,000 frames, or
    // 52,920,000 floats.
    if (decoder.declaredFrames() > 0) {
        // Address space only, until the frames arrive: a file that declares more than it holds
        // costs no memory for it.
        out.samples.reserve(static_cast<std::size_t>(decoder.declaredFrames()) *
                            static_cast<std::size_t>(decoder.channels()));
    }
    // The declared length is not relied on for the limit, so the decoder gets maxFrames as well
    // and reports TooLong.
    switch (decoder.DecodeAll(maxFrames, out.samples, error)) {
    case OggVorbisDecoder::Result::Decoded:
        break;
    case OggVorbisDecoder::Result::Damaged:
        return false;
    case OggVorbisDecoder::Result::TooLong:
        // The headers declared less than the stream holds.
        error = "the sound is too long: more than " + std::to_string(maxFrames) + " frames at " +
                std::to_string(decoder.frequency()) + " Hz (" + kLimitNote + ")";
        return false;
    }
    out.channels = decoder.channels();
    out.frequency = static_cast<int>(decoder.frequency());
    return true;
}

// Linear interpolation between neighbouring frames: plenty for effects and speech at the
// common rates, and cheap enough to do at load time. Output frame j lies `from / to` input
// frames further than the one before: its whole part and its remainder (in 1/to ths) are
// stepped in integers, so no frame pays for a division or a conversion from double.
template <int kChannels>
void Interpolate(const std::vector<float>& in, std::vector<std::int16_t>& out, int from, int to) {
    const auto inFrames = static_cast<std::int64_t>(in.size()) / kChannels;
    const auto outFrames = static_cast<std::int64_t>(out.size()) / kChannels;
    // From 44100 to 48000 the whole step is 0 and the rest step 44100. Frame 1 lies at 44100/48000
    // = 0.91875; for frame 2 the rest reaches 88200, wraps to 40200 and moves whole to 1, giving
    // 1.8375.
    const std::int64_t wholeStep = from / to;
    const std::int64_t restStep = from % to;
    const float perRest = 1.0f / static_cast<float>(to);
    const float* source = in.data();
    std::int16_t* target = out.data();
    std::int64_t whole = 0;
    std::int64_t rest = 0;
    for (std::int64_t j = 0; j < outFrames; ++j) {
        const float t = static_cast<float>(rest) * perRest;
        // The last input frame has no successor, so it is blended with itself instead of reading
        // past the end.
        const std::int64_t next = std::min(whole + 1, inFrames - 1);
        for (int c = 0; c < kChannels; ++c) {
            const float a = source[whole * kChannels + c];
            const float b = source[next * kChannels + c];
            target[j * kChannels + c] = AudioClip::HeldSample(a + (b - a) * t);
        }
        whole += wholeStep;
        rest += restStep;
        // One subtraction is enough: rest and restStep are both below to, so their sum is below
        // twice that.
        if (rest >= to) {
            rest -= to;
            ++whole;
        }
    }
}

// Converts to the held 16-bit form and changes the rate in one pass, so no second float buffer is
// needed. Both rates must be positive and in must hold whole frames.
std::vector<std::int16_t> Resample(const std::vector<float>& in, int channels, int from, int to) {
    if (from == to) {
        std::vector<std::int16_t> out(in.size());
        std::transform(in.begin(), in.end(), out.begin(), AudioClip::HeldSample);
        return out;
    }
    const auto inFrames = static_cast<std::int64_t>(in.size()) / channels;
    // Rounded up so that the tail of the sound is kept: 3 frames from 32000 to 48000 Hz make 4.5,
    // hence 5. The last output frame still starts before the end of the input, which keeps
    // Interpolate's index in range.
    const std::int64_t outFrames = (inFrames * to + from - 1) / from;
    std::vector<std::int16_t> out(static_cast<std::size_t>(outFrames * channels));
    // Clips hold one or two channels (the decoders refuse others).
    if (channels == 1) {
        Interpolate<1>(in, out, from, to);
    } else {
        Interpolate<2>(in, out, from, to);
    }
    return out;
}

// An empty generated root stays empty; appending to it would yield the absolute folder "/sounds".
std::string GeneratedSoundsDir() {
    const std::string& generated = Assets::GeneratedRoot();
    return generated.empty() ? std::string() : generated + "/sounds";
}

const bool kAudioClipLoaderRegistered = [] {
    Assets::RegisterLoader(
        AudioClip::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            std::string path;
            if (!AudioClip::FindFile(name, path, error)) {
                return nullptr;
            }
            // FindFile returns true with an empty path when nothing was found, so this case needs
            // its own message.
            if (path.empty()) {
                error = "no sound '" + name + "' in assets/sounds or in the generated sounds";
                return nullptr;
            }
            return AudioClip::LoadFile(path, error);
        },
        Assets::Threads::Any);
    return true;
}();

} // namespace

// A valid format never gives 0, as the smallest limit is 4,800,000 frames (8 kHz stereo), so
// callers may read 0 as a refused format. The product is taken in 64 bits before dividing; it can
// reach about 1.1e13.
std::int64_t AudioClip::MaxFrames(int channels, std::int64_t frequency) {
    if (channels < 1 || channels > 2 || frequency < kMinRate || frequency > kMaxRate) {
        return 0;
    }
    // Within the limit at the file's rate, and (rounded up) after resampling to the output rate.
    const std::int64_t perChannel = kMaxSamples / channels;
    return std::min(perChannel, perChannel * frequency / kOutputRate);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleaved, int channels,
                                                  int frequency) {
    // Runs before the channel count is checked, so max() guards against dividing by zero.
    const auto frames = static_cast<std::int64_t>(interleaved.size()) / std::max(channels, 1);
    const std::int64_t limit = MaxFrames(channels, frequency);
    if (limit == 0 || frames > limit) {
        std::fprintf(stderr,
                     "fatal: AudioClip::FromSamples given %d channels at %d Hz, %lld frames\n",
                     channels, frequency, static_cast<long long>(frames));
        std::abort();
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Counted at the given rate, while output_ is at kOutputRate: one second at 44100 Hz has 44100
    // samples here and 48000 output frames. The length in seconds is derived from the former.
    clip->samples_ = static_cast<int>(interleaved.size()) / channels;
    clip->output_ = Resample(interleaved, channels, frequency, kOutputRate);
    return clip;
}

// Checks nothing itself: the caller must pass one or two channels, whole frames and data at
// kOutputRate. The vector is moved in, so the samples are not copied.
std::shared_ptr<AudioClip> AudioClip::FromHeld(std::vector<std::int16_t> frames, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels_ = channels;
    clip->frequency_ = kOutputRate;
    clip->samples_ = static_cast<int>(frames.size()) / channels;
    clip->output_ = std::move(frames);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) {
        return nullptr;
    }
    return FromFileBytes(bytes, path, error);
}

std::shared_ptr<AudioClip> AudioClip::FromFileBytes(const std::vector<std::uint8_t>& bytes,
                                                    const std::string& path, std::string& error) {
    Decoded decoded;
    // The comparison is case-sensitive, and any other ending, ".OGG" included, is read as WAV.
    const bool ok = path.ends_with(".ogg") ? DecodeOgg(bytes, decoded, error)
                                           : DecodeWav(bytes, decoded, error);
    if (!ok) {
        error = path + ": " + error;
        return nullptr;
    }
    // A file with valid headers but no frames gets this far, so emptiness is refused here for both
    // formats.
    if (decoded.samples.empty() && decoded.pcm16.empty()) {
        error = path + ": the sound is empty";
        return nullptr;
    }
    if (!decoded.pcm16.empty()) {
        // Skipping the float path avoids a buffer of twice the size and keeps the file's samples
        // bit for bit.
        if (decoded.frequency == kOutputRate) {
            return FromHeld(std::move(decoded.pcm16), decoded.channels);
        }
        decoded.samples.resize(decoded.pcm16.size());
        std::transform(decoded.pcm16.begin(), decoded.pcm16.end(), decoded.samples.begin(),
                       SampleValue);
        decoded.pcm16 = {};
    }
    // FromSamples stops the process on values outside the limits, so the decoders' format and
    // length checks must stay in place for a bad file to end in an error instead.
    return FromSamples(std::move(decoded.samples), decoded.channels, decoded.frequency);
}

bool AudioClip::FindFile(const std::string& name, std::string& path, std::string& error) {
    // The assets folder is listed ahead of the generated one, and ".wav" ahead of ".ogg"; the
    // generated folder is left out when there is no generated root.
    std::vector<std::string> folders = {Assets::Root() + "/sounds"};
    if (std::string generated = GeneratedSoundsDir(); !generated.empty()) {
        folders.push_back(std::move(generated));
    }
    return AssetPath::Find(folders, name, {".wav", ".ogg"}, path, error);
}
