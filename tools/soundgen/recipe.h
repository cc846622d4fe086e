// A sound recipe: a few settings and a list of timed events (tones, noise bursts, note sequences).
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace soundgen {

enum class Wave { Sine, Triangle, Square, Saw, Organ, Bell, Keys };
enum class FilterKind { None, LowPass, HighPass, BandPass };
enum class EventKind { Tone, Noise, Seq };

struct Voice {
    Wave wave = Wave::Sine;
    double amp = 1.0;
    double attack = 0.002, decay = 0.0, sustain = 1.0, release = 0.02;
    double vibRate = 0.0, vibDepth = 0.0;  // Hz, semitones
    FilterKind filter = FilterKind::None;
    double cutoffFrom = 0.0, cutoffTo = 0.0, q = 0.707;
};

struct Event {
    EventKind kind = EventKind::Tone;
    int line = 0;
    double at = 0.0;
    int repeat = 1;
    double every = 0.0;
    Voice voice;
    // tone and noise
    double dur = 0.0;
    double freqFrom = 0.0, freqTo = 0.0;
    bool linearSweep = false;
    // seq: one entry per step; each entry is a set of frequencies (empty: rest)
    double step = 0.0, gate = 1.0;
    struct Step {
        std::vector<double> freqs;
        int length = 1;  // steps held
    };
    std::vector<Step> steps;
};

struct Recipe {
    int rate = 44100;
    int kbps = 64;
    double length = 0.0;  // 0: until the last event has died away
    bool loop = false;    // events past the end wrap round to the start
    double peak = 0.8;    // the loudest sample after normalising
    std::vector<Event> events;
};

// what() is "<file>:<line>: <message>".
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Recipe parseRecipe(std::istream& in, const std::string& fileName);

// "A4" = 440 Hz; sharps '#', flats 'b'; octaves 0..8. Returns 0 for a bad name.
double noteFrequency(const std::string& name);

}  // namespace soundgen
