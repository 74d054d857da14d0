#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/backend/AudioMixer.h"
#include "platform/audio/backend/SdlAudioDevice.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <vector>

namespace {

// After every frame, what is audible goes to the mixer in one snapshot.
class Publisher : public FrameHooks {
public:
    Publisher() { sources.reserve(256); } // enabling a source in play never grows the list
    void AfterFrame(std::uint64_t /*frame*/) override;

    AudioMixer mixer;
    SdlAudioDevice device;
    Runtime* runtime = nullptr;
    bool started = false;
    float masterVolume = 1.0f;
    std::vector<AudioSource*> sources;
};

Publisher& publisher() {
    static Publisher instance;
    return instance;
}

void Publisher::AfterFrame(std::uint64_t) {
    AudioMixer::Snapshot& snapshot = mixer.Back();
    int count = 0;
    for (AudioSource* source : sources) {
        if (count == AudioMixer::kMaxVoices) {
            break;
        }
        if (!source->isPlaying()) {
            continue;
        }
        MixVoice& voice = snapshot.voices[count++];
        voice.source = source->GetInstanceID();
        voice.playback = source->playback();
        voice.clip = source->clip();
        voice.startFrame = static_cast<double>(source->time()) * AudioClip::kOutputRate;
        voice.gain = source->volume();
        voice.pitch = source->pitch();
        voice.loop = source->loop();
    }
    // Clips no longer heard are let go here, on the main thread, never on the audio thread.
    for (int i = count; i < snapshot.count; ++i) {
        snapshot.voices[i].clip.reset();
    }
    snapshot.count = count;
    mixer.Publish();
}

} // namespace

void AudioSystem::Start(bool headless) {
    Publisher& p = publisher();
    if (p.started) {
        Debug::LogWarning("AudioSystem::Start called twice; the first start stands");
        return;
    }
    Runtime* runtime = Runtime::TryCurrent();
    if (runtime == nullptr) {
        Debug::LogError("AudioSystem::Start needs a runtime to feed the mixer from");
        return;
    }
    p.started = true;
    p.runtime = runtime;
    runtime->AddHooks(&p);
    p.mixer.SetMasterGain(p.masterVolume);
    if (headless) {
        return;
    }
    std::string reason;
    if (!p.device.Open(p.mixer, reason)) {
        Debug::LogWarning("No audio output (" + reason + "); the game runs muted");
    }
}

void AudioSystem::Stop() {
    Publisher& p = publisher();
    if (!p.started) {
        return;
    }
    p.device.Close();
    if (p.runtime != nullptr && Runtime::TryCurrent() == p.runtime) {
        p.runtime->RemoveHooks(&p);
    }
    p.runtime = nullptr;
    p.started = false;
}

bool AudioSystem::started() {
    return publisher().started;
}

bool AudioSystem::muted() {
    return !publisher().device.isOpen();
}

void AudioSystem::SetMasterVolume(float volume) {
    Publisher& p = publisher();
    p.masterVolume = std::clamp(volume, 0.0f, 1.0f);
    p.mixer.SetMasterGain(p.masterVolume);
}

float AudioSystem::masterVolume() {
    return publisher().masterVolume;
}

void AudioSystem::Register(AudioSource& source) {
    publisher().sources.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    std::vector<AudioSource*>& sources = publisher().sources;
    auto it = std::find(sources.begin(), sources.end(), &source);
    if (it != sources.end()) {
        *it = sources.back();
        sources.pop_back();
    }
}
