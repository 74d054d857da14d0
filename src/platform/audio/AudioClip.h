// A sound decoded into memory: WAV or OGG, resampled once to the mixer's output rate.
#pragma once

#include "platform/core/Asset.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip : public Asset {
public:
    static constexpr const char* kKind = "audioclip";
    // Every clip is stored at this rate, so the mixer never resamples a file while it plays.
    static constexpr int kOutputRate = 48000;
    // The sample rates a file may have. Outside them a damaged header is the likely cause, and
    // resampling a rate of a few hertz to the output rate would multiply the clip's size.
    static constexpr std::int64_t kMinRate = 8000;
    static constexpr std::int64_t kMaxRate = 192000;
    // The most samples (frames times channels) a clip holds, both as decoded at the file's
    // rate and after resampling: 10 minutes of 48 kHz stereo, 115 MB held. Longer
    // music is not what the game plays; a file beyond it is refused before it is decoded.
    static constexpr std::int64_t kMaxSamples = std::int64_t{10} * 60 * kOutputRate * 2;

    // `interleaved` holds frames of `channels` (1 or 2) samples at `frequency` Hz, in [-1, 1],
    // within the limits above; anything else is the caller's fault and stops the process.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleaved, int channels,
                                                  int frequency);
    // A .wav (16-bit PCM, mono or stereo) or .ogg (Vorbis) file; nullptr and `error`, naming
    // the file, on any fault or a file outside the limits above.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
    // The clip of a sound file's bytes, read as Ogg Vorbis when `path` ends in ".ogg", else as
    // WAV; `path` names the file in errors.
    static std::shared_ptr<AudioClip> FromFileBytes(const std::vector<std::uint8_t>& bytes,
                                                    const std::string& path, std::string& error);
    // Where a clip called `name` lives: assets/sounds/NAME.wav or .ogg, else the sounds the
    // build generates. True with an empty `path` when there is none; false with `error` (naming
    // the file) for one that leads outside its folder or cannot be looked up.
    static bool FindFile(const std::string& name, std::string& path, std::string& error);
    // The most frames a clip of `channels` at `frequency` Hz may have; 0 for a format outside
    // the limits.
    static std::int64_t MaxFrames(int channels, std::int64_t frequency);

    // Seconds: exactly samples() / frequency().
    float length() const { return static_cast<float>(lengthSeconds()); }
    double lengthSeconds() const { return static_cast<double>(samples_) / frequency_; }
    // Frames in the file, at the file's own rate.
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    // The file's own sample rate.
    int frequency() const { return frequency_; }

    // The mixer's view: interleaved frames at kOutputRate, held as 16-bit samples. The files
    // hold no more than 16 bits, and floats would take twice the memory for every clip.
    const std::vector<std::int16_t>& outputSamples() const { return output_; }
    int outputFrames() const { return static_cast<int>(output_.size()) / channels_; }
    // One held sample back in [-1, 1), as the mixer reads it.
    static float SampleValue(std::int16_t sample) { return static_cast<float>(sample) * kToFloat; }
    float outputSample(std::size_t index) const { return SampleValue(output_[index]); }
    // The held form of a sample in [-1, 1]: nearest step, clamped at the ends.
    static std::int16_t HeldSample(float value) {
        // 32768 steps to full scale, as 16-bit files count them. Plain arithmetic rather than
        // a call to the maths library: every resampled or generated sample comes here.
        float scaled = value * 32768.0f;
        scaled = scaled == scaled ? scaled : 0.0f; // NaN: converting it to an integer is undefined
        scaled = std::min(std::max(-32768.0f, scaled), 32767.0f);
        // Halves away from zero, then truncated toward it: the nearest step.
        return static_cast<std::int16_t>(scaled + std::copysign(0.5f, scaled));
    }

private:
    // A clip of 16-bit frames already at kOutputRate, held as they are.
    static std::shared_ptr<AudioClip> FromHeld(std::vector<std::int16_t> frames, int channels);

    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = kOutputRate;
    static constexpr float kToFloat = 1.0f / 32768.0f;

    std::vector<std::int16_t> output_;
};
