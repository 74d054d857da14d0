#include "platform/audio/backend/SdlAudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/backend/AudioMixer.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
// Brings in the page's helpers that SDL's Web Audio code needs (web/library.js).
extern "C" void checkpoint_keep_sdl_audio_helpers();
#endif

namespace {
constexpr int kBufferFrames = 1024;

void FillBuffer(void* mixer, Uint8* stream, int bytes) {
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream), frames);
}

// The default output pulling from `mixer`, or 0 and `error`.
SDL_AudioDeviceID OpenDefault(AudioMixer& mixer, std::string& error) {
#ifdef __EMSCRIPTEN__
    checkpoint_keep_sdl_audio_helpers();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = FillBuffer;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
}
} // namespace

bool SdlAudioDevice::Open(AudioMixer& mixer, std::string& error) {
    Close();
    device_ = OpenDefault(mixer, error);
    state_.store(device_ != 0 ? State::Open : State::Closed, std::memory_order_release);
    return device_ != 0;
}

void SdlAudioDevice::OpenInBackground(AudioMixer& mixer) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads opens Web Audio at once; it does not block, and the browser keeps
    // the sound suspended until the player first touches the page.
    std::string error;
    if (!Open(mixer, error)) {
        failure_ = std::move(error);
        failureTaken_ = false;
        state_.store(State::Failed, std::memory_order_release);
    }
#else
    Close();
    failure_.clear();
    failureTaken_ = false;
    state_.store(State::Opening, std::memory_order_relaxed);
    opener_ = std::thread([this, &mixer] {
        std::string error;
        const SDL_AudioDeviceID device = OpenDefault(mixer, error);
        device_ = device;
        failure_ = std::move(error);
        state_.store(device != 0 ? State::Open : State::Failed, std::memory_order_release);
    });
#endif
}

bool SdlAudioDevice::TakeFailure(std::string& error) {
    if (failureTaken_ || state_.load(std::memory_order_acquire) != State::Failed) {
        return false;
    }
    failureTaken_ = true;
    error = failure_;
    return true;
}

void SdlAudioDevice::Close() {
    if (opener_.joinable()) {
        opener_.join();
    }
    state_.store(State::Closed, std::memory_order_relaxed);
    if (device_ == 0) {
        return;
    }
    SDL_CloseAudioDevice(device_); // waits for a running callback to return
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
