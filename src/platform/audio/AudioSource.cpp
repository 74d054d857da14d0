/*
 * Keeps a source's playback state and works out its position from the clock instead of counting
 * frames. While playing, the position is the anchor position plus the real time since the anchor,
 * times the pitch. Whatever changes the speed, looping or place therefore reads the position first
 * and then calls Rebase. Reaching the end is not stored: Ended is worked out on demand, so a clip
 * that has run out still has the state Playing.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>

REFLECT_BEGIN(AudioSource, Behaviour) {
    t.Field("clip", &AudioSource::clip_);
    t.Property("volume", &AudioSource::volume, &AudioSource::setVolume);
    t.Property("pitch", &AudioSource::pitch, &AudioSource::setPitch);
    t.Property("loop", &AudioSource::loop, &AudioSource::setLoop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Property("time", &AudioSource::time, &AudioSource::setTime);
    t.Property("isPlaying", &AudioSource::isPlaying, &AudioSource::setPlaying);
    t.Method("Play", &AudioSource::Play);
    t.Method("Pause", &AudioSource::Pause);
    t.Method("UnPause", &AudioSource::UnPause);
    t.Method("Stop", &AudioSource::Stop);
}

namespace {
constexpr float kMaxPitch = 3.0f;

double RealNow() {
    return Runtime::Current().clock().realtimeSinceStartup;
}
} // namespace

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source ('" +
                          (gameObject() ? gameObject()->name() : std::string("?")) + "')");
        return;
    }
    state_ = State::Playing;
    Rebase(0.0);
    // The mixer keeps its own play head while this number stays the same; a new one makes it start
    // at the given frame.
    ++playback_;
}

void AudioSource::Pause() {
    if (!isPlaying()) {
        return;
    }
    // Read before the state changes: once Paused, the position is just the stored anchor, and the
    // time played since then would be lost.
    anchorPosition_ = time();
    state_ = State::Paused;
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) {
        return;
    }
    state_ = State::Playing;
    // A fresh anchor time keeps the length of the pause out of the position.
    Rebase(anchorPosition_);
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    anchorPosition_ = 0.0;
}

bool AudioSource::isPlaying() const {
    return state_ == State::Playing && clip_ != nullptr && !Ended();
}

float AudioSource::time() const {
    if (state_ == State::Stopped || clip_ == nullptr || Ended()) {
        return 0.0f;
    }
    const double position = UnwrappedPosition();
    const double length = clip_->lengthSeconds();
    // Looping 6 s into a 2.5 s clip gives 1 s.
    return static_cast<float>(loop_ ? std::fmod(position, length) : position);
}

void AudioSource::setPlaying(bool playing) {
    if (!playing) {
        Stop();
    } else if (!isPlaying()) {
        Play();
    }
}

void AudioSource::setTime(float seconds) {
    if (state_ == State::Stopped || clip_ == nullptr) {
        return;
    }
    const double length = clip_->lengthSeconds();
    // Seeking back also revives a clip that has run out, as its state is still Playing.
    Rebase(std::clamp<double>(seconds, 0.0, length));
    ++playback_;
}

void AudioSource::setClip(AssetRef<AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::setPitch(float pitch) {
    // Taken at the old speed: after 4 s at pitch 1, a change to 2 continues from 4 s instead of
    // jumping to 8.
    const double position = UnwrappedPosition();
    pitch_ = std::clamp(pitch, 0.0f, kMaxPitch);
    if (state_ == State::Playing) {
        Rebase(position); // the new speed counts from now on
    }
}

void AudioSource::setLoop(bool loop) {
    if (Ended()) {
        state_ = State::Stopped; // looping an ended clip does not bring it back
    }
    // A loop that has gone round several times continues from where it is now in the clip.
    const double position = time();
    // Set only after time() has wrapped by the old flag: 7 s into a 3 s loop becomes 1 s, not a
    // position past the end.
    loop_ = loop;
    if (state_ == State::Playing) {
        Rebase(position);
    }
}

void AudioSource::OnEnable() {
    audio_ = &Runtime::Current().Get<AudioService>();
    audio_->Register(*this);
    if (!enabledBefore_) {
        enabledBefore_ = true;
        if (playOnAwake) {
            Play();
        }
    }
}

void AudioSource::OnDisable() {
    Stop();
    if (audio_ != nullptr) {
        // Goes to the service that OnEnable registered with, whichever runtime is current now.
        audio_->Unregister(*this);
        audio_ = nullptr;
    }
}

double AudioSource::UnwrappedPosition() const {
    switch (state_) {
    case State::Playing:
        return anchorPosition_ + (RealNow() - anchorTime_) * pitch_;
    case State::Paused:
        return anchorPosition_;
    case State::Stopped:
        break;
    }
    return 0.0;
}

bool AudioSource::Ended() const {
    return state_ == State::Playing && !loop_ && clip_ != nullptr &&
           UnwrappedPosition() >= clip_->lengthSeconds();
}

void AudioSource::Rebase(double position) {
    anchorPosition_ = position;
    anchorTime_ = RealNow();
}
