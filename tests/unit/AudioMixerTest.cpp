// The mixer thread's side: play heads that continue across snapshots, gains, loops and ends.
#include "platform/audio/backend/AudioMixer.h"
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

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
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.100f);
    // The next frame's snapshot of the same playback: the game's idea of the position is
    // ignored, the sound runs on without a jump.
    Publish(1, 250.0, 1.0f, false);
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.110f);
    Publish(2, 250.0, 1.0f, false); // Play() again or a seek
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.250f);
}

TEST_F(AudioMixerTest, GainRampsToTheNewVolumeAndTheMasterScalesAll) {
    Publish(1, 200.0, 1.0f, false);
    Mix(100);
    Publish(1, 0.0, 0.5f, false);
    const std::vector<float> ramp = Mix(100);
    EXPECT_GT(ramp[0], 0.5f * 0.300f);           // starts near the old gain
    EXPECT_NEAR(ramp[99], 0.5f * 0.399f, 1e-5f); // ends at the new one
    mixer_.SetMasterGain(0.0f);
    EXPECT_FLOAT_EQ(Mix(10)[5], 0.0f);
}

TEST_F(AudioMixerTest, OneShotsFallSilentAndLoopsWrap) {
    Publish(1, 495.0, 1.0f, false);
    std::vector<float> once = Mix(10);
    EXPECT_FLOAT_EQ(once[4], 0.499f);
    EXPECT_FLOAT_EQ(once[5], 0.0f);
    Publish(2, 495.0, 1.0f, true);
    std::vector<float> looped = Mix(10);
    EXPECT_FLOAT_EQ(looped[4], 0.499f);
    EXPECT_FLOAT_EQ(looped[5], 0.0f); // frame 0 of the clip again
    EXPECT_FLOAT_EQ(looped[9], 0.004f);
    // A voice that leaves the snapshot is cut.
    mixer_.Back().count = 0;
    mixer_.Publish();
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.0f);
}

} // namespace
