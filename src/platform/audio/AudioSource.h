// A sound emitter on an object. It plays on real time: pausing the game (time scale 0) leaves
// it running until it is paused itself, so menus and pause screens decide what keeps sounding.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

#include <cstdint>

class AudioService;

class AudioSource : public Behaviour {
    REFLECT_COMPONENT(AudioSource)
public:
    // From the start of the clip; a playing clip restarts. A disabled source only warns.
    void Play();
    // Holds the position; only this source pauses.
    void Pause();
    void UnPause();
    void Stop();
    // True while playing and not paused; false once a clip that does not loop has ended.
    bool isPlaying() const;
    // Scripts' and scene data's form of Play (true, when not already playing) and Stop (false).
    void setPlaying(bool playing);
    // The position in the clip in seconds (0 when stopped or ended).
    float time() const;
    // Moves a playing or paused clip to `seconds`.
    void setTime(float seconds);

    const AssetRef<AudioClip>& clip() const { return clip_; }
    // A new clip stops the old one.
    void setClip(AssetRef<AudioClip> clip);
    float volume() const { return volume_; }
    void setVolume(float volume);
    // Playback speed (and so pitch): 1 is normal, 0 holds the clip still; at most 3.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);

    // Plays when the source is enabled for the first time.
    bool playOnAwake = true;

    // Which playback the mixer is hearing: it changes whenever the position jumps.
    std::uint32_t playback() const { return playback_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };

    // Where playback stands, before looping or ending is applied.
    double UnwrappedPosition() const;
    bool Ended() const;
    // Restarts the clock from the current position (after a change of speed or looping).
    void Rebase(double position);

    AssetRef<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;

    State state_ = State::Stopped;
    // Real time and clip position of the last start, seek or change of speed; the position at
    // any later frame follows from the runtime's unscaled clock alone.
    double anchorTime_ = 0.0;
    double anchorPosition_ = 0.0;
    std::uint32_t playback_ = 0;
    bool enabledBefore_ = false;
    // The runtime's audio that hears this source while it is enabled.
    AudioService* audio_ = nullptr;
};
