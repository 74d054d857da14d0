#include "MusicLoops.h"

#include <array>
#include <cmath>

using namespace synth;

namespace sounds {
namespace {

constexpr double kDt = 1.0 / kRate;

// Places notes on a loop of whole beats. Every note is rendered in full and whatever rings past
// the end of the loop is added at its start, exactly as it sounds on the second time round.
class Sequencer {
public:
    Sequencer(int samplesPerBeat, int beats)
        : samplesPerBeat_(samplesPerBeat), loop_(Stereo(samplesPerBeat * beats)) {}

    double secondsPerBeat() const { return static_cast<double>(samplesPerBeat_) / kRate; }
    void Add(const std::vector<float>& voice, double beat, float gain, float pan) {
        Mix(loop_, voice, static_cast<int>(std::lround(beat * samplesPerBeat_)), gain, pan, true);
    }
    Buffer Take(float peak) {
        SoftClip(loop_, 1.2f);
        Normalize(loop_, peak);
        return std::move(loop_);
    }

private:
    int samplesPerBeat_;
    Buffer loop_;
};

std::vector<float> Render(double seconds, const auto& sample) {
    std::vector<float> v(static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = sample(static_cast<double>(i) * kDt);
    }
    return v;
}

// A warm pad: two slightly detuned saws through a soft low-pass, slow in and out.
std::vector<float> Pad(int note, double seconds, double detuneCents, double brightness) {
    const double f = NoteFrequency(note);
    const double f2 = f * std::pow(2.0, detuneCents / 1200.0);
    double p1 = 0.0;
    double p2 = 0.37;
    Biquad tone = Biquad::Lowpass(brightness, 0.8);
    constexpr double kRelease = 1.2;
    return Render(seconds + kRelease, [&](double t) {
        p1 += f * kDt;
        p2 += f2 * kDt;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        const float raw = Saw(p1, f * kDt) + Saw(p2, f2 * kDt);
        return tone.Process(raw) * Adsr(t, 0.5, 1.0, 0.8, seconds, kRelease);
    });
}

// A soft plucked note (triangle plus its octave), for arpeggios.
std::vector<float> Pluck(int note) {
    const double f = NoteFrequency(note);
    Biquad tone = Biquad::Lowpass(3000.0);
    return Render(0.9, [&](double t) {
        const float v = Triangle(std::fmod(f * t, 1.0)) + 0.3f * Sine(2.0 * f * t);
        return tone.Process(v) * Envelope(t, 0.003, 0.0, 0.25);
    });
}

// A round bass: sine with a little low-passed saw for definition.
std::vector<float> Bass(int note, double seconds) {
    const double f = NoteFrequency(note);
    double phase = 0.0;
    Biquad tone = Biquad::Lowpass(400.0);
    return Render(seconds + 0.12, [&](double t) {
        phase += f * kDt;
        phase -= std::floor(phase);
        const float v = Sine(phase) + 0.3f * tone.Process(Saw(phase, f * kDt));
        return v * Adsr(t, 0.01, 0.3, 0.7, seconds, 0.1);
    });
}

std::vector<float> Kick() {
    double phase = 0.0;
    return Render(0.35, [&](double t) {
        phase += (45.0 + 90.0 * std::exp(-t / 0.04)) * kDt;
        return Sine(phase) * Envelope(t, 0.001, 0.0, 0.12);
    });
}

std::vector<float> Hat(std::uint32_t seed) {
    Noise noise(seed);
    Biquad tone = Biquad::Highpass(7000.0);
    return Render(0.12, [&](double t) {
        return tone.Process(noise.Next()) * Envelope(t, 0.001, 0.0, 0.025);
    });
}

struct Chord {
    std::array<int, 3> notes;
    int bass;
};

} // namespace

Buffer MenuMusic() {
    // 90 beats a minute (32000 samples a beat), four bars: Am, F, C, G, with a gentle arpeggio.
    constexpr std::array<Chord, 4> kChords = {{
        {{57, 60, 64}, 45},
        {{57, 60, 65}, 41},
        {{55, 60, 64}, 48},
        {{55, 59, 62}, 43},
    }};
    constexpr int kBeatsPerBar = 4;
    Sequencer music(32000, kBeatsPerBar * static_cast<int>(kChords.size()));
    const double bar = kBeatsPerBar * music.secondsPerBeat();
    constexpr std::array kArpeggio = {0, 1, 2, 1, 0, 2, 1, 2};
    for (std::size_t c = 0; c < kChords.size(); ++c) {
        const double start = static_cast<double>(c) * kBeatsPerBar;
        for (std::size_t n = 0; n < 3; ++n) {
            const float pan = (static_cast<float>(n) - 1.0f) * 0.5f;
            music.Add(Pad(kChords[c].notes[n], bar, 7.0, 1400.0), start, 0.22f, pan);
        }
        music.Add(Bass(kChords[c].bass, bar * 0.45), start, 0.5f, 0.0f);
        music.Add(Bass(kChords[c].bass, bar * 0.45), start + 2.0, 0.4f, 0.0f);
        for (std::size_t step = 0; step < kArpeggio.size(); ++step) {
            const int note = kChords[c].notes[static_cast<std::size_t>(kArpeggio[step])] + 12;
            const float pan = step % 2 == 0 ? -0.35f : 0.35f;
            music.Add(Pluck(note), start + 0.5 * static_cast<double>(step), 0.18f, pan);
        }
    }
    return music.Take(0.6f);
}

Buffer LevelMusic() {
    // 120 beats a minute (24000 samples a beat), four bars: Dm, Bb, Gm, A, over a pulsing bass,
    // a kick on one and three and off-beat hats: tense but not frantic.
    constexpr std::array<Chord, 4> kChords = {{
        {{50, 53, 57}, 38},
        {{50, 53, 58}, 34},
        {{50, 55, 58}, 43},
        {{49, 52, 57}, 45},
    }};
    constexpr int kBeatsPerBar = 4;
    Sequencer music(24000, kBeatsPerBar * static_cast<int>(kChords.size()));
    const double bar = kBeatsPerBar * music.secondsPerBeat();
    const std::vector<float> kick = Kick();
    for (std::size_t c = 0; c < kChords.size(); ++c) {
        const double start = static_cast<double>(c) * kBeatsPerBar;
        for (std::size_t n = 0; n < 3; ++n) {
            const float pan = (static_cast<float>(n) - 1.0f) * 0.6f;
            music.Add(Pad(kChords[c].notes[n], bar, 11.0, 900.0), start, 0.2f, pan);
        }
        for (int eighth = 0; eighth < 2 * kBeatsPerBar; ++eighth) {
            const double beat = start + 0.5 * eighth;
            const float accent = eighth % 2 == 0 ? 0.55f : 0.38f;
            music.Add(Bass(kChords[c].bass, music.secondsPerBeat() * 0.35), beat, accent, 0.0f);
            if (eighth % 2 == 1) {
                music.Add(Hat(static_cast<std::uint32_t>(200 + c * 8 + eighth)), beat, 0.12f, 0.3f);
            }
        }
        music.Add(kick, start, 0.7f, 0.0f);
        music.Add(kick, start + 2.0, 0.7f, 0.0f);
    }
    return music.Take(0.6f);
}

} // namespace sounds
