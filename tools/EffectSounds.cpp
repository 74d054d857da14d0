/*
 * Synthesises a game's short sound effects from noise and oscillators that run through filters and
 * are shaped by envelopes. A typical effect sets up its noise, filters and phases as locals, fills
 * a buffer one sample at a time through a lambda, and mixes in further layers at offsets given in
 * seconds. Distortion, where used, comes before the last step, which sets the peak level and fades
 * the edges; only the looping hum leaves the fades out. No state outlives a call, so the effects
 * can be built in any order.
 */
#include "EffectSounds.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace synth;

namespace sounds {
namespace {

// The time between two samples in seconds. Sine and Saw are given phase in cycles, so a tone of f
// Hz moves on by f * kDt per sample.
constexpr double kDt = 1.0 / kRate;

// Calls `sample` exactly once per sample, in rising time order from t = 0. The lambdas passed in
// depend on this: they capture filters, noise and phases by reference and advance them on each
// call, so a skipped, repeated or reordered call would change the sound. Only the left channel is
// written.
template <class F> Buffer Render(double seconds, F sample) {
    Buffer b = Mono(seconds);
    for (std::size_t i = 0; i < b.size(); ++i) {
        b.left[i] = sample(static_cast<double>(i) * kDt);
    }
    return b;
}

// The usual finish of a one-shot: a fixed peak and no clicks at either end.
Buffer Finish(Buffer b, float peak) {
    // The level is set before the fades, so a peak that lies inside a faded edge ends up below
    // `peak`. Since this step rescales everything, the gains inside an effect matter only relative
    // to each other, unless a SoftClip comes first and reacts to the absolute level.
    Normalize(b, peak);
    FadeEdges(b, 0.001, 0.01);
    return b;
}

// Band-passed noise whose centre glides from `from` up to `peak` and down to `to`: air moving.
Buffer Whoosh(double seconds, double from, double peak, double to, std::uint32_t seed) {
    Noise noise(seed);
    Biquad filter = Biquad::Bandpass(from, 1.2);
    return Render(seconds, [&](double t) {
        // u runs from 0 to just under 1, and the centre moves in two straight lines that meet at u
        // = 0.5. With 250, 1200 and 350 Hz it is 725 at u = 0.25, 1200 at 0.5 and 775 at 0.75.
        const double u = t / seconds;
        const double centre =
            u < 0.5 ? from + (peak - from) * (u * 2.0) : peak + (to - peak) * ((u - 0.5) * 2.0);
        filter.Retune(Biquad::Bandpass(centre, 1.2));
        // The squared sine starts and ends at zero with a flat slope, so callers can append
        // silence or mix the whoosh in anywhere without a step in the signal.
        const double swell = std::pow(std::sin(kPi * u), 2.0);
        return filter.Process(noise.Next()) * static_cast<float>(swell);
    });
}

// A struck heavy object: a low thump whose pitch drops, metal partials and a short burst.
Buffer Clunk(double frequency, double weight, std::uint32_t seed) {
    Noise noise(seed);
    Biquad burst = Biquad::Lowpass(900.0);
    constexpr std::array kPartials = {2.76, 5.40, 8.93};
    double phase = 0.0;
    // `weight` lengthens the sound and its decays but does not make it louder; callers set
    // loudness with the Mix gain. A weight of 0.3 gives 0.72 s, a weight of 1 gives 1 s.
    return Render(0.6 + 0.4 * weight, [&](double t) {
        // The thump starts at 2.5 times `frequency` and settles onto it: for 110 Hz it is 275 Hz
        // at t = 0 and about 171 Hz after 20 ms. Because the pitch moves, the phase has to be
        // summed step by step; f * t would give the wrong pitch. The partials below keep a fixed
        // pitch and can use t directly.
        const double f = frequency * (1.0 + 1.5 * std::exp(-t / 0.02));
        phase += f * kDt;
        float v = Sine(phase) * Envelope(t, 0.001, 0.0, 0.12 + 0.15 * weight);
        for (std::size_t k = 0; k < kPartials.size(); ++k) {
            // Higher partials die sooner: at weight 1 the three decays are 0.27, 0.21 and 0.15 s.
            const double decay = (0.18 - 0.04 * static_cast<double>(k)) * (0.5 + weight);
            v += 0.18f * Sine(frequency * kPartials[k] * t) * Envelope(t, 0.001, 0.0, decay);
        }
        v += 0.6f * burst.Process(noise.Next()) * Envelope(t, 0.0005, 0.002, 0.01);
        return v;
    });
}

// A bell-like note: a few near-harmonic partials, the higher ones dying first.
std::vector<float> Bell(double frequency, double seconds) {
    // Returns bare samples, not a Buffer, because its result goes straight into Mix as a layer.
    std::vector<float> v(static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        v[i] = Sine(frequency * t) * Envelope(t, 0.002, 0.0, 0.45) +
               0.35f * Sine(2.0 * frequency * t) * Envelope(t, 0.002, 0.0, 0.2) +
               0.12f * Sine(3.01 * frequency * t) * Envelope(t, 0.002, 0.0, 0.1);
    }
    return v;
}

// A throat: a buzzing source with wandering pitch through vowel-like resonances.
struct Throat {
    // Holds the oscillator phases, the breath noise and the filters between samples, so each voice
    // needs a Throat of its own, with Next called once per sample in order.
    explicit Throat(std::uint32_t seed) : noise(seed) {}
    float Next(double frequency, float breath) {
        phase += frequency * kDt;
        // Keeps the phase within 0 to 1 while preserving the fraction, so the wave runs on without
        // a jump even when the pitch changes from sample to sample.
        phase -= std::floor(phase);
        // A slower sub-oscillation makes the buzz rough, like a damaged voice.
        subPhase += frequency * 0.5 * kDt;
        // The sub-oscillator completes one cycle for every two of the buzz and scales it between
        // 0.5 and 1, so neighbouring pulses differ in strength. The breath is added outside that
        // factor and stays even.
        subPhase -= std::floor(subPhase);
        const float source =
            Saw(phase, frequency * kDt) * (0.75f + 0.25f * Sine(subPhase)) + breath * noise.Next();
        // The three resonances run side by side on the same source, and their outputs are summed
        // with the highest one weakest.
        return low.Process(source) * 1.0f + mid.Process(source) * 0.7f +
               high.Process(source) * 0.25f;
    }
    Noise noise;
    double phase = 0.0;
    double subPhase = 0.0;
    Biquad low = Biquad::Bandpass(620.0, 4.0);
    Biquad mid = Biquad::Bandpass(1050.0, 5.0);
    Biquad high = Biquad::Bandpass(2500.0, 6.0);
};

} // namespace

// Three layers with very short decays: a high tick, a lower tone that lasts slightly longer and
// gives the click its body, and a burst of filtered noise for the contact itself.
Buffer ButtonClick() {
    Noise noise(11);
    Biquad snap = Biquad::Bandpass(3500.0, 1.5);
    return Finish(Render(0.08,
                         [&](double t) {
                             return 0.6f * Sine(1800.0 * t) * Envelope(t, 0.0005, 0.0, 0.008) +
                                    0.4f * Sine(900.0 * t) * Envelope(t, 0.001, 0.0, 0.02) +
                                    0.8f * snap.Process(noise.Next()) *
                                        Envelope(t, 0.0002, 0.0, 0.004);
                         }),
                  0.7f);
}

Buffer DoorCreak() {
    // Stick-slip of a dry hinge: irregular pulses ringing a few wooden resonances.
    constexpr double kLength = 1.4;
    Noise noise(21);
    Biquad r1 = Biquad::Bandpass(520.0, 12.0);
    Biquad r2 = Biquad::Bandpass(1250.0, 10.0);
    Biquad r3 = Biquad::Bandpass(2400.0, 8.0);
    double phase = 0.0;
    return Finish(Render(kLength,
                         [&](double t) {
                             const double u = t / kLength;
                             // Pulses per second: the base rate rises from 40 at the ends to 95 in
                             // the middle, as the door moves fastest there, and the noise term
                             // makes the spacing irregular.
                             const double rate =
                                 40.0 + 55.0 * std::sin(kPi * u) + 15.0 * noise.Smooth(3000);
                             phase += rate * kDt;
                             float pulse = 0.0f;
                             if (phase >= 1.0) {
                                 // Subtracts one cycle where a reset to zero would lose the
                                 // remainder, so the pulses keep the average rate.
                                 phase -= 1.0;
                                 pulse = 0.7f + 0.3f * noise.Next();
                             }
                             // A little steady noise keeps the resonances sounding between the
                             // pulses.
                             const float excite = pulse + 0.02f * noise.Next();
                             // The exponent below 1 lets the creak come up faster than a plain
                             // sine: where the sine is 0.5, the swell is already about 0.66. u
                             // stays between 0 and 1, so the base is not negative, which a
                             // fractional power could not take.
                             const auto swell =
                                 static_cast<float>(std::pow(std::sin(kPi * u), 0.6));
                             return swell * (r1.Process(excite) + 0.6f * r2.Process(excite) +
                                             0.3f * r3.Process(excite));
                         }),
                  0.8f);
}

Buffer SafeZoneDoor() {
    Buffer b = Whoosh(0.9, 250.0, 1200.0, 350.0, 31);
    // The whoosh is only 0.9 s long; the added silence makes room for the ringing of the latch,
    // which lands at 0.82 s as the air dies away.
    b.left.resize(static_cast<std::size_t>(Samples(1.5)), 0.0f);
    Mix(b, Clunk(110.0, 0.3, 32).left, Samples(0.82), 0.5f, 0.0f, false);
    return Finish(b, 0.75f);
}

Buffer QuarantineDoor() {
    Buffer b = Whoosh(0.8, 300.0, 1500.0, 500.0, 41);
    // The 1.6 s are set by the clunk: at weight 0.7 it lasts 0.88 s and starts at 0.72 s. The hiss
    // ends earlier, at 1.48 s.
    b.left.resize(static_cast<std::size_t>(Samples(1.6)), 0.0f);
    // The airlock seal lets go with a hiss after the leaf lands.
    Noise noise(42);
    Biquad hiss = Biquad::Highpass(3000.0);
    Buffer seal = Render(
        0.7, [&](double t) { return hiss.Process(noise.Next()) * Envelope(t, 0.02, 0.05, 0.18); });
    Mix(b, Clunk(90.0, 0.7, 43).left, Samples(0.72), 0.9f, 0.0f, false);
    Mix(b, seal.left, Samples(0.78), 0.35f, 0.0f, false);
    return Finish(b, 0.8f);
}

Buffer EliminationDoor() {
    // A heavy bulkhead: unlatching clunk, a grinding slide, and the slam.
    Buffer b = Mono(2.0);
    Mix(b, Clunk(70.0, 0.8, 51).left, 0, 0.7f, 0.0f, false);
    Noise noise(52);
    Biquad grind = Biquad::Lowpass(220.0, 1.5);
    // The filtered noise swells and fades over 1.1 s while its level wavers seven times a second
    // between 0.2 and 1, which gives the grinding its judder.
    Buffer slide = Render(1.1, [&](double t) {
        const double rumble = 0.6 + 0.4 * std::sin(2.0 * kPi * 7.0 * t);
        return grind.Process(noise.Next()) * static_cast<float>(rumble * std::sin(kPi * t / 1.1));
    });
    // The slide runs from 0.15 s to 1.25 s, so it starts under the ringing of the first clunk and
    // is still fading when the slam comes at 1.2 s. The high gain makes up for how little noise
    // the 220 Hz low-pass lets through.
    Mix(b, slide.left, Samples(0.15), 2.5f, 0.0f, false);
    Mix(b, Clunk(55.0, 1.0, 53).left, Samples(1.2), 1.0f, 0.0f, false);
    return Finish(b, 0.85f);
}

Buffer VerdictCorrect() {
    // A rising major arpeggio: C, E, G, C.
    Buffer b = Mono(1.3);
    // Note numbers in semitones. The notes start 0.09 s apart and ring over each other for 1 s
    // each; the last starts at 0.27 s and ends at 1.27 s, inside the 1.3 s buffer.
    constexpr std::array kNotes = {72, 76, 79, 84};
    for (std::size_t i = 0; i < kNotes.size(); ++i) {
        Mix(b, Bell(NoteFrequency(kNotes[i]), 1.0), Samples(0.09 * static_cast<double>(i)), 0.5f,
            0.0f, false);
    }
    return Finish(b, 0.7f);
}

Buffer VerdictWrong() {
    // Two blunt, slightly dissonant buzzes.
    Buffer b = Mono(0.62);
    Biquad tone = Biquad::Lowpass(1500.0);
    double p1 = 0.0;
    double p2 = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double inPulse = std::fmod(t, 0.3);
        // The last two times add up to 0.22 s, exactly where the gate closes, so the release is
        // over before the silence of each 0.3 s period begins.
        const float gate = inPulse < 0.22 ? Adsr(inPulse, 0.005, 1.0, 1.0, 0.2, 0.02) : 0.0f;
        p1 += 110.0 * kDt;
        // The two tones lie 6.5 Hz apart and beat at that rate, which makes the buzz harsh. Both
        // phases and the filter run on through the gaps, because the gate is applied after them.
        p2 += 116.5 * kDt;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        b.left[i] = gate * tone.Process(Saw(p1, 110.0 * kDt) + Saw(p2, 116.5 * kDt));
    }
    SoftClip(b, 1.5f);
    return Finish(b, 0.7f);
}

Buffer ScannerHum() {
    // Every component repeats a whole number of times in the loop (all frequencies are
    // multiples of 0.5 Hz over 2 s), and the noise is filtered around the loop, so the end
    // runs into the start without a seam.
    constexpr double kLength = 2.0;
    Buffer b = Mono(kLength);
    Noise noise(61);
    // The noise is stored first because both filter passes must read the same samples. The second
    // pass then starts with the filter in the state that the end of the loop left it in, and
    // overwrites the output of the first.
    std::vector<float> grain(b.size());
    for (float& v : grain) {
        v = noise.Next();
    }
    Biquad air = Biquad::Bandpass(2200.0, 2.0);
    std::vector<float> hiss(b.size());
    for (int pass = 0; pass < 2; ++pass) { // the first pass only settles the filter
        for (std::size_t i = 0; i < grain.size(); ++i) {
            hiss[i] = air.Process(grain[i]);
        }
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double pulse = 0.85 + 0.15 * std::sin(2.0 * kPi * 2.0 * t);
        const double hum =
            0.5 * std::sin(2.0 * kPi * 100.0 * t) + 0.3 * std::sin(2.0 * kPi * 50.0 * t) +
            0.25 * std::sin(2.0 * kPi * 200.0 * t) + 0.12 * std::sin(2.0 * kPi * 300.0 * t);
        const double shimmer =
            0.06 * std::sin(2.0 * kPi * 1500.0 * t) * (0.5 + 0.5 * std::sin(2.0 * kPi * 4.0 * t));
        b.left[i] = static_cast<float>(hum * pulse + shimmer) + 0.08f * hiss[i];
    }
    // Finish is not used here: its fades would cut a dip into the hum at every turn of the loop.
    Normalize(b, 0.5f);
    return b;
}

Buffer VirusAlert() {
    // Four urgent two-tone beeps.
    Buffer b = Mono(1.05);
    for (int beep = 0; beep < 4; ++beep) {
        // Even beeps are high and odd ones low. Each is rendered from t = 0, so every beep starts
        // at phase zero.
        const double f = beep % 2 == 0 ? 988.0 : 784.0;
        Buffer tone = Render(0.16, [&](double t) {
            // Odd harmonics of falling strength push the tone toward a square wave, which gives it
            // its edge.
            const float shape = Sine(f * t) + 0.3f * Sine(3.0 * f * t) + 0.15f * Sine(5.0 * f * t);
            return shape * Adsr(t, 0.005, 1.0, 1.0, 0.145, 0.015);
        });
        // The beeps last 0.16 s and start every 0.24 s, leaving gaps of 0.08 s; the last ends at
        // 0.88 s.
        Mix(b, tone.left, Samples(0.24 * beep), 0.5f, 0.0f, false);
    }
    return Finish(b, 0.7f);
}

Buffer Gunshot() {
    Noise noise(71);
    Biquad crack = Biquad::Highpass(1000.0);
    Biquad blast = Biquad::Lowpass(6000.0);
    Biquad room = Biquad::Lowpass(800.0);
    double phase = 0.0;
    Buffer b = Render(0.9, [&](double t) {
        // One noise value feeds all three filters, so crack, blast and room are bands of the same
        // burst and not separate noises.
        const float n = noise.Next();
        // The muzzle blast darkens quickly, as the pressure wave spreads.
        blast.Retune(Biquad::Lowpass(300.0 + 5700.0 * std::exp(-t / 0.03)));
        // The thump under the blast drops from 170 Hz toward 50 Hz, in step with the cutoff, which
        // falls from 6000 Hz toward 300 Hz with the same time constant.
        phase += (50.0 + 120.0 * std::exp(-t / 0.03)) * kDt;
        return 0.7f * crack.Process(n) * Envelope(t, 0.0005, 0.002, 0.012) +
               1.0f * blast.Process(n) * Envelope(t, 0.001, 0.01, 0.08) +
               0.9f * Sine(phase) * Envelope(t, 0.001, 0.0, 0.09) +
               0.3f * room.Process(n) * Envelope(t, 0.01, 0.0, 0.25);
    });
    // Clipping thickens the burst but changes its level, so it has to come before Finish sets the
    // peak. The same order holds in the other clipped sounds.
    SoftClip(b, 2.0f);
    return Finish(b, 0.9f);
}

Buffer LaserShot() {
    Noise noise(73);
    Biquad fizz = Biquad::Bandpass(5200.0, 2.0);
    double phase = 0.0;
    double wobble = 0.0;
    Buffer b = Render(0.55, [&](double t) {
        // A falling whine with a fast vibrato over a short electric fizz: the beam discharging.
        const double f = 380.0 + 2600.0 * std::exp(-t / 0.07);
        // The vibrato has its own phase at 38 Hz and bends the pitch by 4 percent either way
        // around a whine that falls from 2980 Hz toward 380 Hz.
        wobble += 38.0 * kDt;
        phase += f * (1.0 + 0.04 * Sine(wobble)) * kDt;
        const float tone = Sine(phase) + 0.35f * Triangle(2.0 * phase);
        return 0.8f * tone * Envelope(t, 0.002, 0.02, 0.16) +
               0.35f * fizz.Process(noise.Next()) * Envelope(t, 0.0005, 0.005, 0.05);
    });
    SoftClip(b, 1.5f);
    return Finish(b, 0.75f);
}

Buffer HitWood() {
    Noise noise(81);
    Biquad r1 = Biquad::Bandpass(380.0, 8.0);
    Biquad r2 = Biquad::Bandpass(820.0, 9.0);
    Biquad r3 = Biquad::Bandpass(1650.0, 7.0);
    return Finish(Render(0.25,
                         [&](double t) {
                             // The strike is over within a few milliseconds; after that the three
                             // filters ring on by themselves.
                             const float excite = noise.Next() * Envelope(t, 0.0003, 0.001, 0.003);
                             // The ringing of the board, not the strike, is what says wood.
                             return 6.0f *
                                        (r1.Process(excite) + 0.7f * r2.Process(excite) +
                                         0.4f * r3.Process(excite)) *
                                        Envelope(t, 0.0, 0.0, 0.06) +
                                    0.1f * excite;
                         }),
                  0.8f);
}

Buffer HitMetal() {
    Noise noise(91);
    Biquad click = Biquad::Highpass(2500.0);
    // Ratios that are not whole numbers keep the partials from fusing into one musical note: 620,
    // 1438, 2635 and 4111 Hz. kDecays is read with the same index, so both arrays must keep the
    // same length.
    constexpr std::array kRatios = {1.0, 2.32, 4.25, 6.63};
    constexpr std::array kDecays = {0.35, 0.2, 0.12, 0.08};
    return Finish(
        Render(0.8,
               [&](double t) {
                   float v = 0.5f * click.Process(noise.Next()) * Envelope(t, 0.0002, 0.001, 0.003);
                   for (std::size_t k = 0; k < kRatios.size(); ++k) {
                       v += Sine(620.0 * kRatios[k] * t) * Envelope(t, 0.0005, 0.0, kDecays[k]) /
                            static_cast<float>(k + 1);
                   }
                   return v;
               }),
        0.75f);
}

Buffer HitFlesh() {
    Noise noise(101);
    Biquad thud = Biquad::Lowpass(400.0);
    Biquad squelch = Biquad::Bandpass(900.0, 2.0);
    double phase = 0.0;
    return Finish(Render(0.3,
                         [&](double t) {
                             const float n = noise.Next();
                             // The body of the blow falls from 140 Hz toward 80 Hz. The wet layer
                             // starts 10 ms later through its shifted time, so the dull impact is
                             // heard first.
                             phase += (80.0 + 60.0 * std::exp(-t / 0.02)) * kDt;
                             const float wet = 0.6f + 0.4f * Sine(37.0 * t);
                             return 0.8f * Sine(phase) * Envelope(t, 0.001, 0.0, 0.06) +
                                    0.6f * thud.Process(n) * Envelope(t, 0.001, 0.005, 0.05) +
                                    0.5f * wet * squelch.Process(n) *
                                        Envelope(t - 0.01, 0.01, 0.02, 0.05);
                         }),
                  0.8f);
}

Buffer ZombieGrowl() {
    constexpr double kLength = 1.8;
    Throat throat(111);
    // The pitch wanders on a noise source of its own, so its drift is independent of the breath
    // noise inside the throat.
    Noise wander(112);
    Buffer b = Render(kLength, [&](double t) {
        const double pitch =
            72.0 + 14.0 * wander.Smooth(4000) + 3.0 * std::sin(2.0 * kPi * 6.0 * t);
        const float tremolo = 0.8f + 0.2f * Sine(9.0 * t);
        // The hold and release times end at 1.75 s, so the voice has died away 0.05 s before the
        // buffer ends.
        return throat.Next(pitch, 0.35f) * Adsr(t, 0.15, 0.6, 0.7, kLength - 0.45, 0.4) * tremolo;
    });
    SoftClip(b, 2.5f);
    return Finish(b, 0.8f);
}

Buffer ZombieJump() {
    Throat throat(121);
    Buffer b = Render(0.45, [&](double t) {
        return throat.Next(110.0 + 90.0 * t / 0.45, 0.5f) * Envelope(t, 0.02, 0.05, 0.12);
    });
    SoftClip(b, 2.0f);
    // The cry lasts 0.45 s, but the whoosh of the leap runs from 0.15 s to 0.65 s and needs the
    // longer buffer. Clipping happens before the whoosh is mixed in, so only the voice is
    // distorted.
    b.left.resize(static_cast<std::size_t>(Samples(0.7)), 0.0f);
    Mix(b, Whoosh(0.5, 400.0, 1500.0, 600.0, 122).left, Samples(0.15), 0.25f, 0.0f, false);
    return Finish(b, 0.8f);
}

Buffer ZombieGroan(int take) {
    struct Take {
        double length, pitch, fall, wobble;
    };
    // A long low moan, a shorter rising-then-falling one and a broken, stuttering one.
    constexpr std::array<Take, 3> kTakes = {
        {{2.4, 64.0, 14.0, 2.5}, {1.7, 78.0, -10.0, 4.0}, {2.0, 58.0, 8.0, 7.0}}};
    // The clamp keeps the table index valid for any `take`; the seeds below still follow the
    // number as passed.
    const Take& shape = kTakes[static_cast<std::size_t>(std::clamp(take, 0, 2))];
    Throat throat(151 + static_cast<std::uint32_t>(take) * 13);
    Noise wander(152 + static_cast<std::uint32_t>(take) * 13);
    Buffer b = Render(shape.length, [&](double t) {
        const double u = t / shape.length;
        // The second take swells up in the middle; the others sag toward the end.
        const double contour = take == 1 ? std::sin(kPi * u) : -u;
        // In the first take the base pitch sinks from 64 Hz to 50 Hz over its length, with the
        // slow wander and the wobble on top.
        const double pitch = shape.pitch + shape.fall * contour + 9.0 * wander.Smooth(3000) +
                             2.0 * std::sin(2.0 * kPi * shape.wobble * t);
        // The third take catches in the throat a few times a second.
        const float catches = take == 2 ? 0.55f + 0.45f * std::abs(Sine(2.6 * t)) : 1.0f;
        return throat.Next(pitch, 0.5f) * catches *
               Adsr(t, 0.25, 0.5, 0.75, shape.length - 0.6, 0.55);
    });
    SoftClip(b, 3.0f);
    return Finish(b, 0.7f);
}

Buffer ZombieAttack() {
    constexpr double kLength = 0.75;
    Throat throat(161);
    Noise rasp(162);
    Biquad hiss = Biquad::Bandpass(1800.0, 1.5);
    Buffer b = Render(kLength, [&](double t) {
        // The shout starts at 210 Hz and drops quickly toward 130 Hz; after 0.12 s it is at about
        // 159 Hz.
        const double pitch = 130.0 + 80.0 * std::exp(-t / 0.12);
        return throat.Next(pitch, 0.8f) * Envelope(t, 0.015, 0.18, 0.15) +
               0.5f * hiss.Process(rasp.Next()) * Envelope(t, 0.01, 0.1, 0.1);
    });
    SoftClip(b, 3.5f);
    // The swing of the arm comes in as the voice fades and ends at 0.65 s, within the 0.75 s
    // buffer.
    Mix(b, Whoosh(0.35, 300.0, 1800.0, 500.0, 163).left, Samples(0.3), 0.5f, 0.0f, false);
    return Finish(b, 0.85f);
}

Buffer ZombieDeath() {
    constexpr double kLength = 1.6;
    Throat throat(171);
    Noise gurgle(172);
    Buffer b = Render(kLength, [&](double t) {
        // The voice sinks from 133 Hz to about 54 Hz at the end.
        const double pitch = 95.0 * std::exp(-t / 0.9) + 38.0;
        // Fluid in the throat: the voice chops in and out faster and faster.
        const float bubbling = 0.6f + 0.4f * gurgle.Smooth(900 - static_cast<int>(t * 400.0));
        return throat.Next(pitch, 0.6f) * bubbling * Adsr(t, 0.03, 0.3, 0.6, 1.0, 0.45);
    });
    SoftClip(b, 2.5f);
    b.left.resize(static_cast<std::size_t>(Samples(2.0)), 0.0f);
    // The fall ends on the ground.
    Mix(b, Clunk(55.0, 1.0, 173).left, Samples(1.15), 0.6f, 0.0f, false);
    return Finish(b, 0.85f);
}

Buffer Footstep(int take) {
    Noise noise(131 + static_cast<std::uint32_t>(take) * 7);
    // Spreads the takes evenly around the nominal tuning: takes 0 to 3 give 0.88, 0.96, 1.04 and
    // 1.12, which puts the thud's cutoff between about 158 and 202 Hz. Together with the seed this
    // keeps repeated steps from sounding identical.
    const double shift = 1.0 + 0.08 * (take - 1.5);
    Biquad thud = Biquad::Lowpass(180.0 * shift);
    Biquad heel = Biquad::Bandpass(1800.0 * shift, 3.0);
    Biquad grit = Biquad::Highpass(3000.0);
    return Finish(Render(0.22,
                         [&](double t) {
                             const float n = noise.Next();
                             // The low thud carries the step; heel and grit only colour it.
                             return 3.0f * thud.Process(n) * Envelope(t, 0.002, 0.01, 0.04) +
                                    0.5f * heel.Process(n) * Envelope(t, 0.001, 0.0, 0.01) +
                                    0.03f * grit.Process(n) * Envelope(t - 0.01, 0.005, 0.02, 0.05);
                         }),
                  0.6f);
}

Buffer Jump() {
    Buffer b = Whoosh(0.3, 500.0, 2000.0, 900.0, 141);
    Noise noise(142);
    Biquad push = Biquad::Lowpass(250.0);
    Buffer thump = Render(0.15, [&](double t) {
        return push.Process(noise.Next()) * Envelope(t, 0.002, 0.01, 0.03);
    });
    // The thump sits at the very start, where the whoosh is still close to silent, so the push is
    // heard before the air.
    Mix(b, thump.left, 0, 1.5f, 0.0f, false);
    return Finish(b, 0.6f);
}

Buffer ScannerChirp() {
    // Two short tones, the second a fifth above the first, each sliding up a little: the
    // scanner has picked someone up.
    Buffer b = Mono(0.3);
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const bool second = t >= 0.13;
        const double local = second ? t - 0.13 : t;
        const double base = second ? 1760.0 : 1175.0;
        // Each tone slides up by 12 percent in its first 0.09 s and then holds: 1175 to 1316 Hz,
        // then 1760 to 1971 Hz.
        const double f = base * (1.0 + 0.12 * std::min(local / 0.09, 1.0));
        phase += f * kDt;
        phase -= std::floor(phase);
        // The first tone has faded out by 0.12 s, before the switch at 0.13 s, so the jump in
        // pitch falls into silence. The second ends at 0.28 s.
        const float gate = Adsr(local, 0.004, 0.02, 0.7, second ? 0.12 : 0.09, 0.03);
        b.left[i] = gate * (Sine(phase) + 0.2f * Triangle(phase * 2.0 - std::floor(phase * 2.0)));
    }
    return Finish(b, 0.6f);
}

Buffer ArchBeep() {
    // One clean tone with a soft attack and release, as a walk-through arch gives.
    return Finish(Render(0.25,
                         [](double t) {
                             return (Sine(1320.0 * t) + 0.1f * Sine(2640.0 * t)) *
                                    Adsr(t, 0.006, 0.03, 0.85, 0.2, 0.04);
                         }),
                  0.6f);
}

// ---- the shot's hit on a zombie ----

Buffer ImpactSplat() {
    Noise noise(201);
    Biquad crack = Biquad::Highpass(1800.0);
    Biquad body = Biquad::Bandpass(650.0, 1.4);
    Biquad drip = Biquad::Bandpass(1400.0, 5.0);
    return Finish(Render(0.22,
                         [&](double t) {
                             const float n = noise.Next();
                             // The round going in, then the flesh giving way around it.
                             const float snap =
                                 crack.Process(n) * Envelope(t, 0.0002, 0.001, 0.006);
                             // The splat peaks a little after the snap, and the wet layer follows
                             // 20 ms in, pulsing 23 times a second.
                             const float splat = body.Process(n) * Envelope(t, 0.002, 0.008, 0.04);
                             const float wobble = 0.5f + 0.5f * Sine(23.0 * t);
                             const float wet =
                                 wobble * drip.Process(n) * Envelope(t - 0.02, 0.01, 0.01, 0.05);
                             return 0.9f * snap + 1.2f * splat + 0.8f * wet;
                         }),
                  0.7f);
}

Buffer KillConfirm() {
    Noise noise(211);
    Biquad knock = Biquad::Lowpass(260.0);
    double phase = 0.0;
    Buffer b = Render(0.45, [&](double t) {
        // A thump that falls from 160 Hz toward 70 Hz, with a soft knock of low noise at its
        // front.
        phase += (70.0 + 90.0 * std::exp(-t / 0.015)) * kDt;
        return 0.9f * Sine(phase) * Envelope(t, 0.001, 0.01, 0.08) +
               0.6f * knock.Process(noise.Next()) * Envelope(t, 0.001, 0.004, 0.03);
    });
    // Two ticks, the second a fifth below: done, down.
    const double notes[2] = {NoteFrequency(88), NoteFrequency(81)};
    // The ticks start at 0.01 s and 0.08 s and last 0.2 s, so they overlap and end well inside the
    // 0.45 s thump.
    for (int k = 0; k < 2; ++k) {
        const double start = 0.01 + 0.07 * k;
        Mix(b,
            Render(0.2,
                   [&](double t) {
                       return (Sine(notes[k] * t) + 0.3f * Sine(2.0 * notes[k] * t)) *
                              Envelope(t, 0.0005, 0.01, 0.05);
                   })
                .left,
            Samples(start), 0.35f, 0.0f, false);
    }
    return Finish(b, 0.8f);
}

// ---- the mark found by the scanner's beam ----

Buffer MarkFound() {
    // A short glassy ping that jumps up an octave: quick enough to come on every mark, and
    // unlike the level's virus alert, which it may lead.
    Buffer b = Mono(0.28);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const bool upper = t >= 0.045;
        // Time restarts at the jump, so the upper tone begins at phase zero with a fresh attack.
        // The lower one gets only 45 ms, hence its much shorter decay.
        const double local = upper ? t - 0.045 : t;
        const double f = upper ? 2637.0 : 1318.5;
        const float decay = Envelope(local, 0.002, 0.0, upper ? 0.16 : 0.04);
        b.left[i] = decay * (Sine(f * local) +
                             0.25f * Sine(2.76 * f * local) * Envelope(local, 0.001, 0.0, 0.03));
    }
    return Finish(b, 0.55f);
}

} // namespace sounds
