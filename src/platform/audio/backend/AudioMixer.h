// Mixes the playing clips into stereo float buffers on the audio thread. The main thread
// publishes what plays (a snapshot a frame) through a lock-free triple buffer; the audio
// thread never sees a game object, only clips the snapshots keep alive.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class AudioClip;

struct MixVoice {
    // One playback of one source. While a key stays in the snapshots the mixer keeps its own
    // play head (drift-free, no jumps); a new key starts at `startFrame`.
    std::uint64_t source = 0;
    std::uint32_t playback = 0;
    std::shared_ptr<const AudioClip> clip;
    double startFrame = 0.0; // output frames into the clip
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioMixer {
public:
    static constexpr int kMaxVoices = 64;

    struct Snapshot {
        std::array<MixVoice, kMaxVoices> voices;
        int count = 0;
    };

    // ---- main thread ----
    // The snapshot to fill; it stays the caller's until Publish().
    Snapshot& Back() { return lists_[back_]; }
    void Publish();

    // ---- any thread ----
    void SetMasterGain(float gain) { masterGain_.store(gain, std::memory_order_relaxed); }

    // ---- audio thread ----
    // Fills `frames` stereo frames (2 floats each) from the latest snapshot.
    void Mix(float* out, int frames);

private:
    struct Head {
        std::uint64_t source = 0;
        std::uint32_t playback = 0;
        const AudioClip* clip = nullptr;
        double position = 0.0; // output frames
        float gain = 0.0f;     // at the end of the last buffer, so changes ramp without clicks
        bool finished = false;
    };

    void TakeLatestSnapshot();
    void MixVoiceInto(Head& head, const MixVoice& voice, float* out, int frames);

    static constexpr int kIndexMask = 3;
    static constexpr int kFresh = 4;
    std::array<Snapshot, 3> lists_;
    int back_ = 0;               // main thread only
    std::atomic<int> middle_{1}; // exchanged by both
    int front_ = 2;              // audio thread only
    std::atomic<float> masterGain_{1.0f};
    std::array<Head, kMaxVoices> heads_{};
    std::array<Head, kMaxVoices> scratch_{};
    int headCount_ = 0;
};
