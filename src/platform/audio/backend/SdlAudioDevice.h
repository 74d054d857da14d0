// The SDL output device: stereo float at the clips' rate, pulling buffers from the mixer.
#pragma once

#include <cstdint>
#include <string>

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
    // Stops the audio thread; the mixer is not touched afterwards.
    void Close();
    bool isOpen() const { return device_ != 0; }

private:
    std::uint32_t device_ = 0;
};
