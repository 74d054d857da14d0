// A sound decoded into memory: WAV or OGG, resampled once to the mixer's output rate.
#pragma once

#include "platform/core/Asset.h"

#include <memory>
#include <string>
#include <vector>

class AudioClip : public Asset {
public:
    static constexpr const char* kKind = "audioclip";
    // Every clip is stored at this rate, so the mixer never resamples a file while it plays.
    static constexpr int kOutputRate = 48000;

    // `interleaved` holds frames of `channels` (1 or 2) samples at `frequency` Hz, in [-1, 1].
    static std::shared_ptr<AudioClip> FromSamples(const std::vector<float>& interleaved,
                                                  int channels, int frequency);
    // A .wav (16-bit PCM, mono or stereo) or .ogg file; nullptr and `error` on any fault.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
    // Where a clip called `name` lives: assets/sounds/NAME.wav or .ogg, else the sounds the
    // build generates. Empty when there is none.
    static std::string FindFile(const std::string& name);

    // Seconds: exactly samples() / frequency().
    float length() const { return static_cast<float>(lengthSeconds()); }
    double lengthSeconds() const { return static_cast<double>(samples_) / frequency_; }
    // Frames in the file, at the file's own rate.
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    // The file's own sample rate.
    int frequency() const { return frequency_; }

    // The mixer's view: interleaved frames at kOutputRate.
    const std::vector<float>& outputSamples() const { return output_; }
    int outputFrames() const { return static_cast<int>(output_.size()) / channels_; }

private:
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = kOutputRate;
    std::vector<float> output_;
};
