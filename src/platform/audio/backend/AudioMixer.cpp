#include "platform/audio/backend/AudioMixer.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// Loud moments (a shot over the music) bend smoothly into [-1, 1] instead of clipping hard;
// everything below the knee passes untouched.
float Limit(float x) {
    constexpr float kKnee = 0.75f;
    const float magnitude = std::abs(x);
    if (magnitude <= kKnee) {
        return x;
    }
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((magnitude - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, x);
}

// A fraction `t` of the way from held sample `a` to `b`, in the samples' own steps.
float Between(std::int16_t a, std::int16_t b, float t) {
    return static_cast<float>(a) + static_cast<float>(b - a) * t;
}
} // namespace

void AudioMixer::Publish() {
    // The snapshot must be complete before this swap, which makes it visible to the mixer. If the
    // mixer never took the previous one, that buffer comes back to be overwritten, so only the
    // newest counts.
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndexMask;
}

void AudioMixer::TakeLatestSnapshot() {
    if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) {
        return;
    }
    // The index goes back without kFresh, so the same snapshot is not taken twice.
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndexMask;
    const Snapshot& snapshot = lists_[front_];
    // Carry each continuing playback's head over; new ones start where the game says.
    for (int i = 0; i < snapshot.count; ++i) {
        const MixVoice& voice = snapshot.voices[i];
        Head head;
        head.source = voice.source;
        head.playback = voice.playback;
        head.position = voice.startFrame;
        head.gain = voice.gain;
        for (int j = 0; j < headCount_; ++j) {
            const Head& old = heads_[j];
            if (old.source == voice.source && old.playback == voice.playback) {
                head.position = old.position;
                head.gain = old.gain;
                head.finished = old.finished;
                break;
            }
        }
        // A plain pointer is enough because the front snapshot holds the clip, and the heads are
        // rebuilt whenever that snapshot is replaced.
        head.clip = voice.clip.get();
        // Built aside because heads_ is still being searched. Afterwards head i belongs to voice
        // i, which Mix relies on.
        scratch_[i] = head;
    }
    headCount_ = snapshot.count;
    std::copy_n(scratch_.begin(), headCount_, heads_.begin());
}

void AudioMixer::Mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
    TakeLatestSnapshot();
    const Snapshot& snapshot = lists_[front_];
    for (int i = 0; i < headCount_; ++i) {
        MixVoiceInto(heads_[i], snapshot.voices[i], out, frames);
    }
    const float master = masterGain_.load(std::memory_order_relaxed);
    for (int i = 0; i < 2 * frames; ++i) {
        out[i] = Limit(out[i] * master);
    }
}

void AudioMixer::MixVoiceInto(Head& head, const MixVoice& voice, float* out, int frames) {
    if (head.finished || head.clip == nullptr || head.clip->outputFrames() == 0) {
        return;
    }
    const std::int16_t* data = head.clip->outputSamples().data();
    const int channels = head.clip->channels();
    const int length = head.clip->outputFrames();
    const double step = std::max(0.0f, voice.pitch);
    // The gain also turns the held samples' steps into levels, one multiply a sample.
    const float toLevel = AudioClip::SampleValue(1);
    const float gainStep = (voice.gain - head.gain) / static_cast<float>(frames) * toLevel;
    float gain = head.gain * toLevel;
    double position = head.position;
    for (int f = 0; f < frames; ++f) {
        if (position >= length) {
            if (!voice.loop) {
                head.finished = true;
                break;
            }
            position = std::fmod(position, static_cast<double>(length));
        }
        const int i = static_cast<int>(position);
        // The frame after the last one of a loop is its first.
        const int next = i + 1 < length ? i + 1 : (voice.loop ? 0 : i);
        const auto t = static_cast<float>(position - i);
        gain += gainStep;
        const std::int16_t* a = data + static_cast<std::ptrdiff_t>(i) * channels;
        const std::int16_t* b = data + static_cast<std::ptrdiff_t>(next) * channels;
        const float left = Between(a[0], b[0], t);
        const float right = channels == 2 ? Between(a[1], b[1], t) : left;
        out[2 * f] += left * gain;
        out[2 * f + 1] += right * gain;
        position += step;
    }
    head.position = position;
    head.gain = voice.gain;
}
