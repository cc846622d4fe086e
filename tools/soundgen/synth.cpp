/*
 * Turns a recipe into PCM by adding every voice into one buffer of doubles, then scaling the
 * finished mix. render() expands each event's repeats and steps into voices. Within a voice, each
 * sample runs from oscillator or noise through the optional filter to the envelope, and is then
 * added to the mix. The end fade, peak search and rounding must follow in that order, since the
 * gain depends on the complete mix. An amp is therefore only relative to the other voices: the
 * recipe's peak sets the final loudness.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

class Noise {
public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced by a
    // fixed nonzero one.
    explicit Noise(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double next() {  // uniform in [-1, 1)
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
        // Keeps the top 53 bits, which a double holds exactly, and scales them by 2/2^53 to span 2
        // before shifting down by 1.
        return (v >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t state_;
};

// Zero-delay state-variable filter: stays stable while the cutoff sweeps.
class Filter {
public:
    Filter(FilterKind kind, double q) : kind_(kind), k_(1.0 / q) {}
    double process(double in, double cutoff, double rate) {
        if (cutoff != cutoff_) {  // a fixed cutoff costs one tan() per voice, not one per sample
            cutoff_ = cutoff;
            // tan() runs off to infinity at half the sample rate, so the cutoff stops at 0.45 of
            // the rate: 19845 Hz at 44100.
            double g = std::tan(kPi * std::min(cutoff, 0.45 * rate) / rate);
            a1_ = 1.0 / (1.0 + g * (g + k_));
            a2_ = g * a1_;
            a3_ = g * a2_;
        }
        double v3 = in - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (kind_) {
            case FilterKind::LowPass: return v2;
            case FilterKind::HighPass: return in - k_ * v1 - v2;
            case FilterKind::BandPass: return v1;
            case FilterKind::None: break;
        }
        return in;
    }

private:
    FilterKind kind_;
    // ic1_ and ic2_ carry the signal from one sample to the next, so each voice needs its own
    // Filter.
    double k_, ic1_ = 0, ic2_ = 0;
    // The impossible cutoff of -1 makes the first process() call compute the coefficients.
    double cutoff_ = -1, a1_ = 0, a2_ = 0, a3_ = 0;
};

// Softens the step of square and saw waves so high notes do not alias.
double polyBlep(double t, double dt) {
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

// The release starts from the level reached at dur, so a note ending inside its attack does not
// jump. With attack 0.002 and dur 0.001 it falls from 0.5, and halfway through the release a
// quarter of that is left.
double envelope(const Voice& v, double t, double dur) {
    auto shape = [&](double u) {
        if (u < v.attack) return u / v.attack;
        u -= v.attack;
        if (v.decay > 0 && u < v.decay) {
            double x = 1.0 - u / v.decay;
            return v.sustain + (1.0 - v.sustain) * x * x;
        }
        return v.sustain;
    };
    if (t <= dur) return shape(t);
    if (v.release <= 0) return 0.0;
    double x = 1.0 - (t - dur) / v.release;
    return x <= 0 ? 0.0 : shape(dur) * x * x;
}

// The default sweep moves by equal ratios, as pitch is heard: 440 to 880 passes about 622 halfway,
// where a linear one passes 660. Clamping x holds the end value through the release. Equal ends
// return early, which also avoids 0/0 for an unset cutoff.
double sweep(double from, double to, double x, bool linear) {
    if (from == to) return from;
    x = std::clamp(x, 0.0, 1.0);
    return linear ? from + (to - from) * x : from * std::pow(to / from, x);
}

struct Partials {
    const double* ratio;
    const double* amp;
    const double* fade;  // extra decay per second, so upper partials die first
    int count;
};

Partials partialsOf(Wave w) {
    static const double bellRatio[] = {1, 2, 3, 4.2, 5.4}, bellAmp[] = {1, .5, .3, .2, .15},
                        bellFade[] = {0, 2, 4, 7, 10};
    static const double keysRatio[] = {1, 2, 3, 4, 5}, keysAmp[] = {1, .5, .33, .25, .2}, keysFade[] = {0, 2, 4, 6, 8};
    static const double organRatio[] = {1, 2, 3, 4}, organAmp[] = {1, .5, .25, .12}, organFade[] = {0, 0, 0, 0};
    switch (w) {
        case Wave::Bell: return {bellRatio, bellAmp, bellFade, 5};
        case Wave::Keys: return {keysRatio, keysAmp, keysFade, 5};
        case Wave::Organ: return {organRatio, organAmp, organFade, 4};
        default: return {nullptr, nullptr, nullptr, 0};
    }
}

class Mixer {
public:
    Mixer(const Recipe& r) : rate_(r.rate), loop_(r.loop), mix_(size_t(std::lround(r.length * r.rate)), 0.0) {}

    // One voice: a tone (or noise when noise != nullptr) from `start` for dur seconds plus its release.
    void voice(const Voice& v, double start, double dur, double f0, double f1, bool linear, Noise* noise) {
        const long first = std::lround(start * rate_);
        const long count = std::lround((dur + v.release) * rate_);
        Filter filter(v.filter, v.q);
        Partials partials = partialsOf(v.wave);
        // Phases are accumulated, not computed from f * t, so a changing frequency bends the wave
        // without jumps. Partials keep their own phases because a ratio such as 4.2 cannot be
        // derived from a wrapped base phase.
        double phase = 0, partialPhase[5] = {0, 0, 0, 0, 0}, partialLevel[5] = {1, 1, 1, 1, 1}, partialStep[5];
        double norm = 0;
        for (int i = 0; i < partials.count; ++i) {
            norm += partials.amp[i];
            // Per-sample factor that multiplies up to exp(-fade) after one second: a fade of 2
            // leaves about 0.135.
            partialStep[i] = std::exp(-partials.fade[i] / rate_);
        }
        for (long i = 0; i < count; ++i) {
            const double t = double(i) / rate_;
            const double level = envelope(v, t, dur) * v.amp;
            double s = 0;
            if (noise) {
                s = noise->next();
            } else {
                double f = sweep(f0, f1, t / dur, linear);
                if (v.vibDepth > 0) f *= std::pow(2.0, v.vibDepth / 12.0 * std::sin(kTwoPi * v.vibRate * t));
                const double dt = f / rate_;
                switch (v.wave) {
                    case Wave::Sine: s = std::sin(kTwoPi * phase); break;
                    case Wave::Triangle: s = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
                    case Wave::Square:
                        s = (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) -
                            polyBlep(std::fmod(phase + 0.5, 1.0), dt);
                        break;
                    case Wave::Saw: s = 2.0 * phase - 1.0 - polyBlep(phase, dt); break;
                    default:
                        for (int k = 0; k < partials.count; ++k) {
                            double pf = f * partials.ratio[k];
                            // A partial too high for the sample rate is muted, but its level and
                            // phase still advance, so it returns in step if the pitch falls.
                            if (pf < 0.45 * rate_)
                                s += partials.amp[k] * partialLevel[k] * std::sin(kTwoPi * partialPhase[k]);
                            partialLevel[k] *= partialStep[k];
                            partialPhase[k] += pf / rate_;
                            if (partialPhase[k] >= 1.0) partialPhase[k] -= std::floor(partialPhase[k]);
                        }
                        // Dividing by the sum of the amplitudes keeps the stacked partials within
                        // -1..1.
                        s /= norm;
                        break;
                }
                phase += dt;
                if (phase >= 1.0) phase -= std::floor(phase);
            }
            if (v.filter != FilterKind::None)
                s = filter.process(s, sweep(v.cutoffFrom, v.cutoffTo, t / dur, false), rate_);
            add(first + i, s * level);
        }
    }

    std::vector<double>& samples() { return mix_; }

private:
    void add(long index, double value) {
        const long n = long(mix_.size());
        if (loop_) index %= n;  // tails wrap into the start, so the loop has no seam
        else if (index >= n) return;
        mix_[size_t(index)] += value;
    }

    int rate_;
    bool loop_;
    std::vector<double> mix_;
};

}  // namespace

std::vector<int16_t> render(const Recipe& r, uint64_t seed) {
    Mixer mixer(r);
    for (const Event& ev : r.events) {
        for (int k = 0; k < ev.repeat; ++k) {
            const double start = ev.at + k * ev.every;
            switch (ev.kind) {
                case EventKind::Tone:
                    mixer.voice(ev.voice, start, ev.dur, ev.freqFrom, ev.freqTo, ev.linearSweep, nullptr);
                    break;
                case EventKind::Noise: {
                    // Mixing in the line and the repeat number gives each repeat its own noise,
                    // while the same seed reproduces it.
                    Noise noise(seed ^ (uint64_t(ev.line) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k) << 32));
                    mixer.voice(ev.voice, start, ev.dur, 0, 0, false, &noise);
                    break;
                }
                case EventKind::Seq: {
                    double onset = start;
                    for (const Event::Step& st : ev.steps) {
                        // Each frequency of a chord is a separate voice; a rest has none and only
                        // moves the onset.
                        for (double f : st.freqs)
                            mixer.voice(ev.voice, onset, st.length * ev.step * ev.gate, f, f, false, nullptr);
                        // The gate shortens the sound, not the spacing: step 0.25, length 2 and
                        // gate 0.5 hold for 0.25 s, yet the next onset is 0.5 s later.
                        onset += st.length * ev.step;
                    }
                    break;
                }
            }
        }
    }

    std::vector<double>& mix = mixer.samples();
    if (!r.loop) {
        // A cut-off tail would click; fade the last few milliseconds.
        const size_t fade = std::min(mix.size(), size_t(r.rate / 250));
        // Counts back from the end, so the very last sample becomes exactly zero.
        for (size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= double(i) / fade;
    }
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    // Stops before the gain divides by zero or blows up a negligible residue.
    if (peak < 1e-9) throw SynthError("the recipe makes only silence");
    const double gain = r.peak / peak;
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767.0));
    return pcm;
}

}  // namespace soundgen
