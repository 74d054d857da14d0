// The SDL output device: stereo float at the clips' rate, pulling buffers from the mixer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class AudioMixer;

class SdlAudioDevice {
public:
    SdlAudioDevice() = default;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() { Close(); }

    // Opens the default output and starts pulling from `mixer` on SDL's audio thread; SDL
    // converts if the hardware wants another format. False and `error` when there is none.
    bool Open(AudioMixer& mixer, std::string& error);
    // Opens as Open does, on a thread of its own: starting SDL's audio can wait on the sound
    // system for a tenth of a second and more, which no frame should. SDL's other parts (the
    // window's video) must be started before and stopped after, as SDL's starts and stops
    // must not overlap.
    void OpenInBackground(AudioMixer& mixer);
    // Once the opening in the background has failed: true, and why (then false again).
    bool TakeFailure(std::string& error);
    // Waits for an opening in the background, then stops the audio thread; the mixer is not
    // touched afterwards.
    void Close();
    // The device is open and pulling (false while it is still opening in the background).
    bool isOpen() const { return state_.load(std::memory_order_acquire) == State::Open; }

private:
    enum class State { Closed, Opening, Open, Failed };

    std::uint32_t device_ = 0;
    std::atomic<State> state_{State::Closed};
    std::string failure_; // written by the opening thread before it publishes Failed
    bool failureTaken_ = false;
    std::thread opener_;
};
