// One runtime's sound output: its audio device (or none), its mixer, and the hand-over of what
// plays to the mixer thread after every frame.
#pragma once

#include "platform/audio/backend/AudioMixer.h"
#include "platform/audio/backend/SdlAudioDevice.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeService.h"

#include <cstdint>
#include <vector>

class AudioSource;

// Installed on the platform runtime; AudioSystem's static calls reach the current runtime's.
// Until Start nothing is handed to the mixer, and no device is open.
class AudioService : public RuntimeService, private FrameHooks {
public:
    AudioService();
    // Closes the device: the audio thread stops before the mixer it reads goes away.
    ~AudioService() override;

    // Feeds the mixer after every frame of `runtime` (the one this service is installed on)
    // and, unless headless, opens the default device: in the background, from the end of the
    // first frame on, so that neither start-up nor any frame waits for the sound system (and
    // the window has started SDL by then). Sound is heard once the device is open.
    void Start(Runtime& runtime, bool headless);
    // Stops the device and the feeding; the runtime must still be alive.
    void Stop();
    bool started() const { return runtime_ != nullptr; }
    // Also while the device is still being opened.
    bool muted() const { return !device_.isOpen(); }
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    // Enabled sources; the mixer hears the first kMaxVoices that play.
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

private:
    void AfterFrame(std::uint64_t frame) override;

    AudioMixer mixer_;
    SdlAudioDevice device_; // after the mixer, so that it closes first
    Runtime* runtime_ = nullptr;
    bool deviceWanted_ = false; // until the device's opening is under way
    float masterVolume_ = 1.0f;
    std::vector<AudioSource*> sources_;
};
