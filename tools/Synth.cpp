/*
 * Supplies the parts that sounds are built from: noise, oscillators, filters, envelopes and
 * operations on whole buffers. Oscillators are pure functions of a phase counted in cycles, which
 * the caller keeps; envelopes are pure functions of time in seconds. Noise and Biquad hold state,
 * so they must be called once per sample and in order. The buffer functions then mix, scale, fade
 * or clip finished samples in place.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

int Samples(double seconds) {
    // Rounding keeps a product that lands just under a whole number from losing a sample.
    return static_cast<int>(std::lround(seconds * kRate));
}

double NoteFrequency(int midiNote) {
    // Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 Hz. Dividing by 12.0 keeps
    // the fraction.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

float Noise::Next() {
    // xorshift32
    state_ ^= state_ << 13;
    // The state must never be zero: shifts and xors would keep it there and the output would stay
    // at -1.
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ / 4294967295.0 * 2.0 - 1.0);
}

// Glides between random values, one step per call. `period` is read only when a new glide starts,
// so a changed value takes effect at the next one.
float Noise::Smooth(int period) {
    if (countdown_ <= 0) {
        from_ = to_;
        to_ = Next();
        // At least 1, so the division below is never by zero.
        period_ = std::max(1, period);
        countdown_ = period_;
    }
    // With a period of 4, t runs 0, 0.25, 0.5, 0.75. The target itself is reached on the next
    // call, as the start of the following glide.
    const float t = 1.0f - static_cast<float>(countdown_--) / static_cast<float>(period_);
    const float eased = t * t * (3.0f - 2.0f * t);
    return from_ + (to_ - from_) * eased;
}

namespace {
// Correction for the jump of a saw, nonzero only within one step `dt` of the wrap. It is -1 at
// phase 0 and nears 1 just before phase 1, so the saw passes through 0 there instead of leaping,
// which reduces aliasing.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
} // namespace

// `phase` must lie in 0 to 1, and `increment` is the phase step per sample.
float Saw(double phase, double increment) {
    return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, increment));
}

float Sine(double phase) {
    return static_cast<float>(std::sin(2.0 * kPi * phase));
}

float Triangle(double phase) {
    // Valid for phases from 0 to 1: gives -1 at 0, 1 at 0.5 and -1 again at 1.
    return static_cast<float>(1.0 - 4.0 * std::abs(phase - 0.5));
}

namespace {
struct Coefficients {
    double cosw, alpha;
};
Coefficients Prepare(double frequency, double q) {
    // The clamp keeps the frequency above zero and below half the sample rate, so a sweep cannot
    // push the filter out of its stable range.
    const double w = 2.0 * kPi * std::clamp(frequency, 10.0, kRate * 0.45) / kRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}
} // namespace

Biquad Biquad::Lowpass(double cutoff, double q) {
    const auto [cosw, alpha] = Prepare(cutoff, q);
    Biquad f;
    const double a0 = 1.0 + alpha;
    // Everything is divided by a0 so that Process needs only five coefficients. Steady input
    // passes with a gain of 1.
    f.b0_ = (1.0 - cosw) / 2.0 / a0;
    f.b1_ = (1.0 - cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * cosw / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::Highpass(double cutoff, double q) {
    const auto [cosw, alpha] = Prepare(cutoff, q);
    Biquad f;
    const double a0 = 1.0 + alpha;
    f.b0_ = (1.0 + cosw) / 2.0 / a0;
    // The three b values add up to zero, so a constant offset is blocked.
    f.b1_ = -(1.0 + cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * cosw / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::Bandpass(double centre, double q) {
    const auto [cosw, alpha] = Prepare(centre, q);
    Biquad f;
    const double a0 = 1.0 + alpha;
    // The gain is 1 at the centre whatever `q` is; a larger q only narrows the band.
    f.b0_ = alpha / a0;
    f.b1_ = 0.0;
    f.b2_ = -alpha / a0;
    f.a1_ = -2.0 * cosw / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
}

float Biquad::Process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value must be moved before the newer one is overwritten.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

void Biquad::Retune(const Biquad& shape) {
    // Copies the coefficients but not the past samples, so a filter can sweep while sounding
    // without a click.
    b0_ = shape.b0_;
    b1_ = shape.b1_;
    b2_ = shape.b2_;
    a1_ = shape.a1_;
    a2_ = shape.a2_;
}

float Envelope(double t, double attack, double hold, double decay) {
    // Silence before time 0 lets callers delay a layer by passing t minus the delay.
    if (t < 0.0) {
        return 0.0f;
    }
    if (t < attack) {
        return static_cast<float>(t / attack);
    }
    if (t < attack + hold) {
        return 1.0f;
    }
    // `decay` is the time to fall to about 37 percent. The curve never quite reaches zero.
    return static_cast<float>(std::exp(-(t - attack - hold) / decay));
}

float Adsr(double t, double attack, double decay, double sustain, double noteLength,
           double release) {
    auto level = [&](double at) {
        if (at < attack) {
            return at / attack;
        }
        return sustain + (1.0 - sustain) * std::exp(-(at - attack) / decay);
    };
    if (t < 0.0) {
        return 0.0f;
    }
    if (t < noteLength) {
        return static_cast<float>(level(t));
    }
    // The note is over at noteLength + release. The release starts from the level reached at
    // noteLength, even in mid-attack, so there is no jump.
    const double released = t - noteLength;
    if (released >= release) {
        return 0.0f;
    }
    // A raised-cosine release reaches exactly zero, so tails never end in a step.
    return static_cast<float>(level(noteLength) * 0.5 * (1.0 + std::cos(kPi * released / release)));
}

Buffer Mono(double seconds) {
    Buffer b;
    b.left.assign(static_cast<std::size_t>(Samples(seconds)), 0.0f);
    return b;
}

Buffer Stereo(int samples) {
    Buffer b;
    b.left.assign(static_cast<std::size_t>(samples), 0.0f);
    b.right.assign(static_cast<std::size_t>(samples), 0.0f);
    return b;
}

void Mix(Buffer& target, const std::vector<float>& source, int offset, float gain, float pan,
         bool wrap) {
    const auto n = static_cast<long>(target.size());
    // Constant-power panning; pan -1 is left, +1 right (ignored for mono targets).
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
    const auto leftGain =
        static_cast<float>(target.stereo() ? std::cos(angle) * std::sqrt(2.0) : 1.0);
    const auto rightGain = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
    for (std::size_t i = 0; i < source.size(); ++i) {
        long at = offset + static_cast<long>(i);
        if (wrap) {
            // The second modulo handles negative positions: -3 in a loop of 10 becomes 7. The
            // target must not be empty when wrapping.
            at = ((at % n) + n) % n;
        } else if (at < 0 || at >= n) {
            continue;
        }
        const float v = source[i] * gain;
        target.left[static_cast<std::size_t>(at)] += v * leftGain;
        if (target.stereo()) {
            target.right[static_cast<std::size_t>(at)] += v * rightGain;
        }
    }
}

void Normalize(Buffer& buffer, float peak) {
    float highest = 0.0f;
    for (float v : buffer.left) {
        highest = std::max(highest, std::abs(v));
    }
    for (float v : buffer.right) {
        highest = std::max(highest, std::abs(v));
    }
    // A silent buffer is left alone, since there is nothing to scale by.
    if (highest <= 0.0f) {
        return;
    }
    // One factor for both channels keeps the stereo balance.
    const float scale = peak / highest;
    for (float& v : buffer.left) {
        v *= scale;
    }
    for (float& v : buffer.right) {
        v *= scale;
    }
}

void FadeEdges(Buffer& buffer, double fadeIn, double fadeOut) {
    const auto n = static_cast<int>(buffer.size());
    // Limited to the buffer length. In a very short buffer the two ramps overlap and multiply.
    const int in = std::min(n, Samples(fadeIn));
    const int out = std::min(n, Samples(fadeOut));
    auto apply = [&](std::vector<float>& channel) {
        for (int i = 0; i < in; ++i) {
            channel[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
        }
        for (int i = 0; i < out; ++i) {
            channel[static_cast<std::size_t>(n - 1 - i)] *=
                static_cast<float>(i) / static_cast<float>(out);
        }
    };
    apply(buffer.left);
    if (buffer.stereo()) {
        apply(buffer.right);
    }
}

void SoftClip(Buffer& buffer, float drive) {
    // Dividing by this keeps 1 at 1 while quieter samples rise: with a drive of 1.5, 0.5 becomes
    // about 0.70. `drive` must not be zero.
    const float norm = std::tanh(drive);
    for (float& v : buffer.left) {
        v = std::tanh(v * drive) / norm;
    }
    for (float& v : buffer.right) {
        v = std::tanh(v * drive) / norm;
    }
}

} // namespace synth
