/*
 * Once a frame, collects what the registered sources are playing into a snapshot and publishes it
 * to the mixer, which feeds the audio device. The source list holds plain pointers, so a source
 * has to unregister before it is destroyed. Start hooks the service into the runtime's frames, and
 * the device is opened only after a first snapshot has been published.
 */
#include "platform/audio/AudioService.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"

#include <algorithm>
#include <string>

AudioService::AudioService() {
    sources_.reserve(256); // enabling a source in play never grows the list
}

AudioService::~AudioService() {
    // The runtime is being torn down around us: only the device is ours to stop.
    device_.Close();
}

void AudioService::Start(Runtime& runtime, bool headless) {
    if (runtime_ != nullptr) {
        Debug::LogWarning("AudioSystem::Start called twice; the first start stands");
        return;
    }
    runtime_ = &runtime;
    runtime.AddHooks(this);
    mixer_.SetMasterGain(masterVolume_);
    deviceWanted_ = !headless;
}

void AudioService::Stop() {
    if (runtime_ == nullptr) {
        return;
    }
    device_.Close();
    deviceWanted_ = false;
    runtime_->RemoveHooks(this);
    runtime_ = nullptr;
}

void AudioService::SetMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    mixer_.SetMasterGain(masterVolume_);
}

void AudioService::Register(AudioSource& source) {
    sources_.push_back(&source);
}

// The last source moves into the freed slot, which avoids shifting the list but changes its order,
// and with it which sources come first when more than kMaxVoices play.
void AudioService::Unregister(AudioSource& source) {
    auto it = std::find(sources_.begin(), sources_.end(), &source);
    if (it != sources_.end()) {
        *it = sources_.back();
        sources_.pop_back();
    }
}

void AudioService::AfterFrame(std::uint64_t) {
    AudioMixer::Snapshot& snapshot = mixer_.Back();
    int count = 0;
    for (AudioSource* source : sources_) {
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
        // Clips are stored at the output rate, so 1.5 s is frame 72000 whatever the file's own
        // rate.
        voice.startFrame = static_cast<double>(source->time()) * AudioClip::kOutputRate;
        voice.gain = source->volume();
        voice.pitch = source->pitch();
        voice.loop = source->loop();
    }
    // Clips no longer heard are let go here, on the main thread, never on the audio thread.
    for (int i = count; i < snapshot.count; ++i) {
        snapshot.voices[i].clip.reset();
    }
    // Written only after the loop above, which needs this buffer's old count: going from 5 voices
    // to 3 releases the clips in slots 3 and 4.
    snapshot.count = count;
    mixer_.Publish();

    if (deviceWanted_) {
        deviceWanted_ = false;
        device_.OpenInBackground(mixer_);
    }
    if (std::string reason; device_.TakeFailure(reason)) {
        Debug::LogWarning("No audio output (" + reason + "); the game runs muted");
    }
}
