#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Runtime.h"

namespace {
// The current runtime's; a runtime without the audio layer is a fault of the caller.
AudioService& Audio() {
    return Runtime::Current().Get<AudioService>();
}
} // namespace

void AudioSystem::Start(bool headless) {
    Audio().Start(Runtime::Current(), headless);
}

void AudioSystem::Stop() {
    Audio().Stop();
}

bool AudioSystem::started() {
    return Audio().started();
}

bool AudioSystem::muted() {
    return Audio().muted();
}

void AudioSystem::SetMasterVolume(float volume) {
    Audio().SetMasterVolume(volume);
}

float AudioSystem::masterVolume() {
    return Audio().masterVolume();
}
