// The mixer's cost on the audio thread (32 playing clips into one 1024-frame stereo buffer),
// and loading clips: the largest sound the build makes, and an encoded Ogg Vorbis file.
#include "platform/audio/AudioClip.h"
#include "platform/audio/backend/AudioMixer.h"
#include "platform/core/Asset.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<AudioClip> Tone(int channels, double frequency) {
    std::vector<float> samples(static_cast<std::size_t>(2 * AudioClip::kOutputRate * channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(
            0.1 * std::sin(frequency * static_cast<double>(i / static_cast<std::size_t>(channels)) /
                           AudioClip::kOutputRate));
    }
    return AudioClip::FromSamples(samples, channels, AudioClip::kOutputRate);
}

void BM_Mix32Voices(benchmark::State& state) {
    const bool pitched = state.range(0) != 0;
    const auto mono = Tone(1, 2000.0);
    const auto stereo = Tone(2, 3000.0);
    AudioMixer mixer;
    constexpr int kVoices = 32;
    constexpr int kFrames = 1024;
    AudioMixer::Snapshot& snapshot = mixer.Back();
    snapshot.count = kVoices;
    for (int i = 0; i < kVoices; ++i) {
        snapshot.voices[static_cast<std::size_t>(i)] = MixVoice{static_cast<std::uint64_t>(i + 1),
                                                                1,
                                                                i % 2 == 0 ? mono : stereo,
                                                                static_cast<double>(i * 997),
                                                                0.5f,
                                                                pitched ? 0.8f + 0.01f * i : 1.0f,
                                                                true};
    }
    mixer.Publish();
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Seconds of sound mixed per second of work: how far ahead of the audio device it runs.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                          kFrames / AudioClip::kOutputRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Voices)->Arg(0)->Arg(1)->ArgName("pitched");

// Reading, decoding and resampling one file, as the first request for a sound does.
void LoadClip(benchmark::State& state, const std::string& path) {
    double seconds = 0.0;
    for (auto _ : state) {
        std::string error;
        auto clip = AudioClip::LoadFile(path, error);
        if (clip == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        seconds = clip->lengthSeconds();
        benchmark::DoNotOptimize(clip->outputSamples().data());
    }
    // Seconds of sound loaded per second of work.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * seconds, benchmark::Counter::kIsRate);
}

void BM_LoadMenuMusicWav(benchmark::State& state) {
    LoadClip(state, Assets::GeneratedRoot() + "/sounds/music_menu.wav");
}
BENCHMARK(BM_LoadMenuMusicWav)->Unit(benchmark::kMillisecond);

void BM_LoadStereoToneOgg(benchmark::State& state) {
    LoadClip(state, std::string(CHECKPOINT_ASSET_DIR) + "/../tests/data/tone-stereo-440-660.ogg");
}
BENCHMARK(BM_LoadStereoToneOgg)->Unit(benchmark::kMillisecond);

} // namespace
