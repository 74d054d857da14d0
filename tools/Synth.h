// Small synthesis kit for the generated game sounds: oscillators, noise, filters, envelopes
// and mono/stereo buffers at 48 kHz. Everything is seeded, so every build writes the same files.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

int Samples(double seconds);
double NoteFrequency(int midiNote);

// Uniform white noise in [-1, 1] from a fixed seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next();
    // A value that wanders smoothly (for jitter and slow sweeps): new targets every `period`
    // samples, eased in between.
    float Smooth(int period);

private:
    std::uint32_t state_;
    int countdown_ = 0;
    int period_ = 1;
    float from_ = 0.0f;
    float to_ = 0.0f;
};

// Band-limited sawtooth (polyBLEP); `phase` in [0, 1), `increment` = frequency / rate.
float Saw(double phase, double increment);
float Sine(double phase);
float Triangle(double phase);

// RBJ biquad filters; cutoff and centre in Hz.
class Biquad {
public:
    static Biquad Lowpass(double cutoff, double q = 0.707);
    static Biquad Highpass(double cutoff, double q = 0.707);
    static Biquad Bandpass(double centre, double q);
    float Process(float x);
    // Keeps the state and moves the corner (for sweeps).
    void Retune(const Biquad& shape);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack, hold at 1, then an exponential tail to silence; `t` in seconds.
float Envelope(double t, double attack, double hold, double decay);
// Attack, sustain level, release starting at `noteLength`.
float Adsr(double t, double attack, double decay, double sustain, double noteLength,
           double release);

struct Buffer {
    std::vector<float> left;
    std::vector<float> right; // empty for mono
    bool stereo() const { return !right.empty(); }
    std::size_t size() const { return left.size(); }
};

Buffer Mono(double seconds);
Buffer Stereo(int samples);
// Adds `source` into `target` at `offset`; with `wrap` the part past the end continues at the
// start, so a loop sounds as if it had always been playing.
void Mix(Buffer& target, const std::vector<float>& source, int offset, float gain, float pan,
         bool wrap);
void Normalize(Buffer& buffer, float peak);
// Short fades at both ends so a one-shot neither starts nor stops with a click.
void FadeEdges(Buffer& buffer, double fadeIn, double fadeOut);
// A gentle saturation that keeps the level under 1.
void SoftClip(Buffer& buffer, float drive);

} // namespace synth
