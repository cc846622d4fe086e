/*
 * Reads the line-based text of a sound recipe into a Recipe and stops at the first problem with a
 * RecipeError. parseRecipe handles the setting lines itself and hands tone, noise and seq lines to
 * parseEvent, which checks the keys before it converts their values. The small converters share a
 * Context, so their errors carry the file and line. Checks that involve several lines wait until
 * the input ends, because settings and events may come in any order; the length is then either
 * checked against the event starts or derived from the latest end.
 */
#include "recipe.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "common/words.h"

namespace soundgen {
namespace {

// Limits the times an event may give, a stated length, and the end time from which a missing
// length is derived.
constexpr double kMaxSeconds = 60.0;

// Holds the file name by reference, so it must not outlive the caller's string; parseRecipe makes
// a new one for each line. Since fail never returns, code after a failed check can rely on the
// value.
struct Context {
    const std::string& file;
    int line;
    [[noreturn]] void fail(const std::string& msg) const {
        throw RecipeError(file + ":" + std::to_string(line) + ": " + msg);
    }
};

// The whole string must be used up, so "12ms" is refused while "1e3" gives 1000. Infinity and NaN
// are refused too; NaN would otherwise slip through the range comparisons in the callers.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// Both limits are allowed values.
double number(const Context& cx, const std::string& key, const std::string& s, double lo, double hi) {
    double v;
    if (!toNumber(s, v)) cx.fail(key + ": '" + s + "' is not a number");
    if (v < lo || v > hi) {
        std::ostringstream msg;
        msg << key << " must be from " << lo << " to " << hi << ", got " << s;
        cx.fail(msg.str());
    }
    return v;
}

// A frequency in Hz or a note name.
double frequency(const Context& cx, const std::string& s) {
    double v;
    if (toNumber(s, v)) {
        if (v < 10 || v > 20000) cx.fail("frequency " + s + " is outside 10..20000 Hz");
        return v;
    }
    // noteFrequency answers 0 for a bad name. Valid names need no range check, as they run from
    // Cb0 at about 15.4 Hz to B#8 at about 8372 Hz.
    v = noteFrequency(s);
    if (v <= 0) cx.fail("'" + s + "' is neither a frequency nor a note name like A4, F#3, Bb5");
    return v;
}

// "200>800" gives from 200 and to 800; "440" alone gives 440 for both, so nothing sweeps. An empty
// side, as in "200>", is an error. With notes set, each side may be a note name; otherwise it must
// be a number from 20 to 20000.
void range(const Context& cx, const std::string& key, const std::string& s, double& from, double& to, bool notes) {
    size_t arrow = s.find('>');
    std::string a = s.substr(0, arrow), b = arrow == std::string::npos ? a : s.substr(arrow + 1);
    if (notes) {
        from = frequency(cx, a);
        to = frequency(cx, b);
    } else {
        from = number(cx, key, a, 20, 20000);
        to = number(cx, key, b, 20, 20000);
    }
}

Wave waveNamed(const Context& cx, const std::string& s) {
    static const std::map<std::string, Wave> waves = {
        {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw},
        {"organ", Wave::Organ}, {"bell", Wave::Bell},         {"keys", Wave::Keys}};
    auto it = waves.find(s);
    if (it == waves.end()) cx.fail("unknown wave '" + s + "' (sine, triangle, square, saw, organ, bell, keys)");
    return it->second;
}

// Splits on blanks; a double-quoted stretch keeps its blanks.
std::vector<std::string> tokenize(const Context& cx, const std::string& text) {
    std::vector<std::string> out;
    if (!toolcommon::splitQuoted(text, out)) cx.fail("unterminated quote");
    return out;
}

// A step without frequencies is a rest. "C4+E4 - . G4" gives three steps: a chord held one unit
// longer, a rest, and a single note.
void parseSteps(const Context& cx, const std::string& notes, Event& ev) {
    std::istringstream in(notes);
    std::string tok;
    while (in >> tok) {
        if (tok == "-") {
            if (ev.steps.empty()) cx.fail("notes: '-' (hold) needs a step before it");
            // Extend the last sounding entry; holding a rest is just a longer rest.
            ev.steps.back().length += 1;
            continue;
        }
        Event::Step st;
        if (tok != ".") {
            size_t start = 0;
            // The test is <= so that a trailing plus is noticed: "C4+" leads to one more round
            // with an empty name, which frequency refuses.
            while (start <= tok.size()) {
                size_t plus = tok.find('+', start);
                std::string name = tok.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                st.freqs.push_back(frequency(cx, name));
                if (plus == std::string::npos) break;
                start = plus + 1;
            }
        }
        ev.steps.push_back(st);
    }
    if (ev.steps.empty()) cx.fail("notes: empty sequence");
}

// The first token must be tone, noise or seq, because whatever is not one of the first two is
// taken as seq. The pairs are collected before conversion, so an unknown or repeated key is
// reported ahead of a bad value.
Event parseEvent(const Context& cx, const std::vector<std::string>& tokens) {
    Event ev;
    ev.line = cx.line;
    const std::string& kind = tokens[0];
    ev.kind = kind == "tone" ? EventKind::Tone : kind == "noise" ? EventKind::Noise : EventKind::Seq;

    std::set<std::string> allowed = {"at",      "amp",    "attack", "decay",  "sustain",
                                     "release", "filter", "q",      "repeat", "every"};
    if (ev.kind == EventKind::Tone) allowed.insert({"dur", "freq", "curve", "wave", "vib"});
    if (ev.kind == EventKind::Noise) allowed.insert({"dur"});
    if (ev.kind == EventKind::Seq) allowed.insert({"step", "notes", "gate", "wave", "vib"});

    std::map<std::string, std::string> kv;
    for (size_t i = 1; i < tokens.size(); ++i) {
        // Only the first '=' separates key from value; a later one stays in the value.
        size_t eq = tokens[i].find('=');
        if (eq == std::string::npos || eq == 0) cx.fail("expected key=value, got '" + tokens[i] + "'");
        std::string key = tokens[i].substr(0, eq);
        if (!allowed.count(key)) cx.fail("'" + key + "' is not a setting of " + kind);
        if (!kv.emplace(key, tokens[i].substr(eq + 1)).second) cx.fail("'" + key + "' given twice");
    }
    auto need = [&](const char* key) {
        if (!kv.count(key)) cx.fail(kind + " needs " + key + "=");
    };

    Voice& v = ev.voice;
    // The map yields keys in alphabetical order, not in the order of the line, so no branch may
    // depend on another having run.
    for (const auto& [key, value] : kv) {
        if (key == "at") ev.at = number(cx, key, value, 0, kMaxSeconds);
        else if (key == "amp") v.amp = number(cx, key, value, 0, 10);
        else if (key == "attack") v.attack = number(cx, key, value, 0, kMaxSeconds);
        else if (key == "decay") v.decay = number(cx, key, value, 0, kMaxSeconds);
        else if (key == "sustain") v.sustain = number(cx, key, value, 0, 1);
        else if (key == "release") v.release = number(cx, key, value, 0, kMaxSeconds);
        else if (key == "q") v.q = number(cx, key, value, 0.1, 30);
        else if (key == "repeat") ev.repeat = static_cast<int>(number(cx, key, value, 1, 1000));
        else if (key == "every") ev.every = number(cx, key, value, 0.001, kMaxSeconds);
        else if (key == "dur") ev.dur = number(cx, key, value, 0.001, kMaxSeconds);
        else if (key == "step") ev.step = number(cx, key, value, 0.001, kMaxSeconds);
        else if (key == "gate") ev.gate = number(cx, key, value, 0.01, 16);
        else if (key == "wave") v.wave = waveNamed(cx, value);
        else if (key == "freq") range(cx, key, value, ev.freqFrom, ev.freqTo, true);
        else if (key == "notes") parseSteps(cx, value, ev);
        else if (key == "curve") {
            if (value != "exp" && value != "lin") cx.fail("curve must be exp or lin");
            ev.linearSweep = value == "lin";
        } else if (key == "vib") {
            size_t colon = value.find(':');
            if (colon == std::string::npos) cx.fail("vib must be rate:semitones, e.g. vib=6:0.3");
            v.vibRate = number(cx, "vib rate", value.substr(0, colon), 0, 100);
            v.vibDepth = number(cx, "vib depth", value.substr(colon + 1), 0, 24);
        } else if (key == "filter") {
            size_t colon = value.find(':');
            std::string type = value.substr(0, colon);
            // The missing colon must be caught here: colon + 1 would wrap to 0 below and the whole
            // value would be read as the cutoff.
            if (colon == std::string::npos || (type != "lp" && type != "hp" && type != "bp"))
                cx.fail("filter must be lp:, hp: or bp: and a cutoff, e.g. filter=lp:2000 or bp:500>3000");
            v.filter = type == "lp" ? FilterKind::LowPass : type == "hp" ? FilterKind::HighPass : FilterKind::BandPass;
            range(cx, key, value.substr(colon + 1), v.cutoffFrom, v.cutoffTo, false);
        }
    }
    if (ev.kind == EventKind::Tone) {
        need("dur");
        need("freq");
    } else if (ev.kind == EventKind::Noise) {
        need("dur");
    } else {
        need("step");
        need("notes");
    }
    // A given every is at least 0.001, so zero or less means it was left out.
    if (ev.repeat > 1 && ev.every <= 0) cx.fail("repeat needs every= (seconds between repeats)");
    return ev;
}

// Where the event's last note lets go, from the event's start (release not included).
double eventBody(const Event& ev) {
    if (ev.kind != EventKind::Seq) return ev.dur;
    // With step 0.5 and gate 0.8, a note of length 2 ends at 0.8; a rest of length 1 after it
    // moves the onset to 1.5 but not the end. The maximum matters because a long note with a gate
    // above 1 can outlast later ones. Rests alone give 0.
    double onset = 0, end = 0;
    for (const Event::Step& st : ev.steps) {
        if (!st.freqs.empty()) end = std::max(end, onset + st.length * ev.step * ev.gate);
        onset += st.length * ev.step;
    }
    return end;
}

}  // namespace

// Accepts a letter in either case, an optional '#' or 'b', and one octave digit from 0 to 8. It
// returns 0 for other input and leaves the error message to the caller.
double noteFrequency(const std::string& name) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name.size() > 3) return 0;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0;
    int semi = semis[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b' && name.size() == 3) {
        --semi;
        ++i;
    }
    // The length test comes first, so "A#" is refused before a character past its end is looked
    // at. It also turns away "A44".
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    int octave = name[i] - '0';
    if (octave > 8) return 0;
    // A4 gives 12 * 5 + 9 = 69, hence 440 Hz. A semitone of -1 or 12 crosses the octave correctly:
    // Cb4 gives 59, the same as B3.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Recipe parseRecipe(std::istream& in, const std::string& file) {
    Recipe r;
    bool haveLength = false;
    std::string text;
    int lineNo = 0;
    std::set<std::string> settingsSeen;
    while (std::getline(in, text)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF line ending, which would otherwise stick to
        // the last value.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        size_t first = text.find_first_not_of(" \t");
        // A '#' starts a comment only as the first non-blank character, which leaves it free for
        // note names such as F#3.
        if (first == std::string::npos || text[first] == '#') continue;
        Context cx{file, lineNo};
        std::vector<std::string> tokens = tokenize(cx, text);
        const std::string& word = tokens[0];
        if (word == "tone" || word == "noise" || word == "seq") {
            r.events.push_back(parseEvent(cx, tokens));
            continue;
        }
        if (word == "rate" || word == "kbps" || word == "length" || word == "peak" || word == "loop") {
            // A setting may appear once, whereas event lines may repeat freely.
            if (!settingsSeen.insert(word).second) cx.fail("'" + word + "' given twice");
            if (word == "loop") {
                if (tokens.size() != 1) cx.fail("loop takes no value");
                r.loop = true;
                continue;
            }
            if (tokens.size() != 2) cx.fail(word + " takes one value");
            const std::string& value = tokens[1];
            if (word == "rate") {
                // The text itself is compared, so "44100.0" is refused although it is the same
                // number.
                if (value != "44100" && value != "22050") cx.fail("rate must be 44100 or 22050");
                r.rate = std::atoi(value.c_str());
            } else if (word == "kbps") {
                static const std::set<std::string> rates = {"32", "40", "48",  "56",  "64",
                                                            "80", "96", "112", "128", "160"};
                if (!rates.count(value)) cx.fail("kbps must be one of 32 40 48 56 64 80 96 112 128 160");
                r.kbps = std::atoi(value.c_str());
            } else if (word == "length") {
                r.length = number(cx, word, value, 0.01, kMaxSeconds);
                haveLength = true;
            } else {
                r.peak = number(cx, word, value, 0.01, 1.0);
            }
            continue;
        }
        cx.fail("unknown line '" + word + "' (rate, kbps, length, loop, peak, tone, noise, seq)");
    }
    // The loop ends alike at end of input and on a read error; this check keeps a partly read
    // recipe from being accepted.
    if (in.bad()) throw RecipeError(file + ": read error");
    if (r.events.empty()) throw RecipeError(file + ": no tone, noise or seq lines");
    if (r.loop && !haveLength) throw RecipeError(file + ": a loop needs its length");

    double end = 0;
    for (const Event& ev : r.events) {
        // The start of the last repeat: at=1 repeat=4 every=0.5 gives 2.5. With repeat 1 the
        // product is 0.
        double lastStart = ev.at + (ev.repeat - 1) * ev.every;
        // Only starts are held against a given length; an event may begin inside it and run past
        // it.
        if (haveLength && lastStart >= r.length) {
            std::ostringstream msg;
            msg << file << ":" << ev.line << ": starts at " << lastStart << " s, at or after the sound's length of "
                << r.length << " s";
            throw RecipeError(msg.str());
        }
        end = std::max(end, lastStart + eventBody(ev) + ev.voice.release);
    }
    if (!haveLength) {
        if (end > kMaxSeconds) throw RecipeError(file + ": the sound would be longer than 60 s");
        // The extra 0.01 s follows the last release, so an end of 2.5 gives 2.51, and the length
        // stays above zero even when the end is 0.
        r.length = end + 0.01;
    }
    return r;
}

}  // namespace soundgen
