// The mixer thread's side: play heads that continue across snapshots, gains, loops and ends.
#include "platform/audio/backend/AudioMixer.h"
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Clips are held as 16-bit samples: a level comes back within half a step of what was given.
constexpr float kHeldStep = 0.5f / 32768.0f + 1e-7f;

// A mono clip whose sample at frame i is i / 1000: the output tells where the head is.
std::shared_ptr<AudioClip> Ramp(int frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / 1000.0f;
    }
    return AudioClip::FromSamples(samples, 1, AudioClip::kOutputRate);
}

class AudioMixerTest : public ::testing::Test {
protected:
    void Publish(std::uint32_t playback, double startFrame, float gain, bool loop) {
        AudioMixer::Snapshot& s = mixer_.Back();
        s.count = 1;
        s.voices[0] = MixVoice{7, playback, clip_, startFrame, gain, 1.0f, loop};
        mixer_.Publish();
    }
    // The left channel of the next `frames` frames.
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<std::size_t>(2 * frames));
        mixer_.Mix(out.data(), frames);
        std::vector<float> left;
        for (int i = 0; i < frames; ++i) {
            left.push_back(out[static_cast<std::size_t>(2 * i)]);
            EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * i)],
                            out[static_cast<std::size_t>(2 * i + 1)]); // mono on both sides
        }
        return left;
    }

    std::shared_ptr<AudioClip> clip_ = Ramp(500);
    AudioMixer mixer_;
};

TEST_F(AudioMixerTest, ContinuingPlaybackKeepsItsOwnHeadAndANewOneJumps) {
    Publish(1, 100.0, 1.0f, false);
    EXPECT_NEAR(Mix(10)[0], 0.100f, kHeldStep);
    // The next frame's snapshot of the same playback: the game's idea of the position is
    // ignored, the sound runs on without a jump.
    Publish(1, 250.0, 1.0f, false);
    EXPECT_NEAR(Mix(10)[0], 0.110f, kHeldStep);
    Publish(2, 250.0, 1.0f, false); // Play() again or a seek
    EXPECT_NEAR(Mix(10)[0], 0.250f, kHeldStep);
}

TEST_F(AudioMixerTest, GainRampsToTheNewVolumeAndTheMasterScalesAll) {
    Publish(1, 200.0, 1.0f, false);
    Mix(100);
    Publish(1, 0.0, 0.5f, false);
    const std::vector<float> ramp = Mix(100);
    EXPECT_GT(ramp[0], 0.5f * 0.300f);           // starts near the old gain
    EXPECT_NEAR(ramp[99], 0.5f * 0.399f, 1e-5f); // ends at the new one
    mixer_.SetMasterGain(0.0f);
    EXPECT_NEAR(Mix(10)[5], 0.0f, kHeldStep);
}

TEST_F(AudioMixerTest, OneShotsFallSilentAndLoopsWrap) {
    Publish(1, 495.0, 1.0f, false);
    std::vector<float> once = Mix(10);
    EXPECT_NEAR(once[4], 0.499f, kHeldStep);
    EXPECT_NEAR(once[5], 0.0f, kHeldStep);
    Publish(2, 495.0, 1.0f, true);
    std::vector<float> looped = Mix(10);
    EXPECT_NEAR(looped[4], 0.499f, kHeldStep);
    EXPECT_NEAR(looped[5], 0.0f, kHeldStep); // frame 0 of the clip again
    EXPECT_NEAR(looped[9], 0.004f, kHeldStep);
    // A voice that leaves the snapshot is cut.
    mixer_.Back().count = 0;
    mixer_.Publish();
    EXPECT_NEAR(Mix(10)[0], 0.0f, kHeldStep);
}

// Holding clips as 16-bit must not change what is heard beyond 16-bit precision: a pitched
// mix of noise, interpolating between held samples, against the same mix of the floats given.
TEST(AudioMixerHeldClips, MixMatchesTheFloatSoundWithinSixteenBits) {
    constexpr int kFrames = 4800;
    std::vector<float> given(2 * kFrames);
    std::uint32_t seed = 12345;
    for (float& sample : given) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
    AudioMixer mixer;
    AudioMixer::Snapshot& snapshot = mixer.Back();
    snapshot.count = 1;
    constexpr float kGain = 0.6f; // under the limiter's knee, so the mix is plain sums
    constexpr float kPitch = 1.37f;
    snapshot.voices[0] = MixVoice{
        1, 1, AudioClip::FromSamples(given, 2, AudioClip::kOutputRate), 0.0, kGain, kPitch, false};
    mixer.Publish();
    constexpr int kMixed = 3000;
    std::vector<float> out(2 * kMixed);
    mixer.Mix(out.data(), kMixed);
    float worst = 0.0f;
    for (int f = 0; f < kMixed; ++f) {
        const double position = f * static_cast<double>(kPitch);
        const int i = static_cast<int>(position);
        const auto t = static_cast<float>(position - i);
        for (int c = 0; c < 2; ++c) {
            const float a = given[static_cast<std::size_t>(2 * i + c)];
            const float b = given[static_cast<std::size_t>(2 * (i + 1) + c)];
            const float expected = (a + (b - a) * t) * kGain;
            worst = std::max(worst, std::abs(out[static_cast<std::size_t>(2 * f + c)] - expected));
        }
    }
    EXPECT_LE(worst, kHeldStep * kGain + 1e-6f);
    EXPECT_GT(worst, 0.0f) << "the clip is held in 16 bits, not as the floats given";
}

} // namespace
