/*
 * Turns parsed recipe lines into cairo pictures in memory and returns them as one Artwork.
 * drawRecipes goes over the files twice: first it collects groups, colours and constants, then it
 * draws each frame, series step and picture through paintOne, which gives the Painter a fresh
 * surface. For a shape line the Painter makes an Args, which replaces $names and splits off the
 * options, then a path function, and then fills or strokes that path. Scopes form a chain from the
 * innermost block out to the globals. The first error leaves as a RecipeError with the recipe's
 * file and line, and no Artwork is returned.
 */
#include "painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "expr.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// Blocks and groups count together, starting from 0 at the body of a frame or picture. Groups are
// looked up by name while drawing, so this limit is what ends a group that uses itself.
constexpr int kMaxNesting = 32;
// Limit for each side of a picture; at four bytes a pixel, 2048 x 2048 takes 16 MB.
constexpr int kMaxSize = 2048;
const char* const kFontFamily = "DejaVu Sans";

// Never returns, so a function with a result, such as parseOperator, needs no return after calling
// it.
[[noreturn]] void failAt(const Line& line, const std::string& message) {
    throw RecipeError(line.file, line.number, message);
}

// Variables visible to one block: numbers and words, falling back to the enclosing block.
struct Scope {
    // Borrowed: the enclosing scope has to live as long as this one. Here the scopes are locals of
    // the functions that run the blocks, and the chain ends with null at the globals.
    const Scope* parent = nullptr;
    std::map<std::string, double> nums;
    std::map<std::string, std::string> strs;

    // Walks outwards and stops at the first match, so an inner let or loop variable hides an outer
    // one. v is left alone when nothing is found.
    bool findNum(const std::string& name, double& v) const {
        for (const Scope* s = this; s; s = s->parent) {
            auto it = s->nums.find(name);
            if (it != s->nums.end()) {
                v = it->second;
                return true;
            }
        }
        return false;
    }
    // The pointer leads into the map of one of the scopes, so use it before that scope ends.
    const std::string* findStr(const std::string& name) const {
        for (const Scope* s = this; s; s = s->parent) {
            auto it = s->strs.find(name);
            if (it != s->strs.end()) return &it->second;
        }
        return nullptr;
    }
};

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// 17 significant digits bring a double back unchanged when the expression parser reads it: 0.1 is
// written as 0.10000000000000001 and read as the same value.
std::string formatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Replaces every $name in a word by the word or number of that variable.
std::string substitute(const std::string& word, const Scope& scope, const Line& line) {
    if (word.find('$') == std::string::npos) return word;
    std::string out;
    for (size_t i = 0; i < word.size();) {
        if (word[i] != '$') {
            out += word[i++];
            continue;
        }
        // The name is the longest run of letters, digits and underscores: "leaf_$k.png" asks for
        // k, but "$k_2" asks for k_2.
        size_t b = i + 1, e = b;
        while (e < word.size() && isIdentChar(word[e])) ++e;
        if (e == b) failAt(line, "'$' without a variable name in '" + word + "'");
        std::string name = word.substr(b, e - b);
        double v = 0;
        // Words are searched through the whole chain before numbers are. The inserted text is not
        // scanned again, so a '$' inside a value stays as it is.
        if (const std::string* s = scope.findStr(name)) out += *s;
        else if (scope.findNum(name, v)) out += formatNumber(v);
        else failAt(line, "unknown variable '$" + name + "'");
        i = e;
    }
    return out;
}

// The words of one command after substitution, split into positional words and options.
class Args {
public:
    // first is the index of the first word to take: 1 skips the keyword, 2 also skips the shape
    // name of clip or the group name of use. Options may stand between the positional words. The
    // line and the scope are held by reference and must outlive this object.
    Args(const Line& line, const Scope& scope, size_t first = 1) : line_(line), scope_(scope) {
        for (size_t i = first; i < line.words.size(); ++i) {
            std::string w = substitute(line.words[i], scope, line);
            // Stopped here so that the message can show the word as the recipe has it, before
            // substitution.
            if (w.empty()) failAt(line, "empty value after '$' substitution in '" + line.words[i] + "'");
            // An option is a plain name, one '=' and a value. "fill=#fff" is one; "a==b" is not
            // because of the second '=', "a<=b" is not because '<' cannot be in a name, and a
            // quoted text with '=' in it stays positional.
            size_t eq = w.find('=');
            bool option = w[0] != '"' && eq != std::string::npos && eq > 0 && isIdentStart(w[0]) &&
                          (eq + 1 >= w.size() || w[eq + 1] != '=');
            for (size_t j = 0; option && j < eq; ++j) option = isIdentChar(w[j]);
            if (option) {
                std::string key = w.substr(0, eq);
                // A second value is refused, because the lookups below return the first match and
                // would hide it.
                for (auto& kv : opts_)
                    if (kv.first == key) failAt(line, "option '" + key + "' given twice");
                opts_.emplace_back(key, w.substr(eq + 1));
            } else {
                pos_.push_back(w);
            }
        }
    }

    const Line& line() const { return line_; }
    size_t count() const { return pos_.size(); }
    // The one way to a positional word, so a command that asks for too many gets an error with the
    // line and not a read past the end.
    const std::string& word(size_t i) const {
        if (i >= pos_.size()) failAt(line_, "'" + line_.keyword() + "' needs more values");
        return pos_[i];
    }

    double num(size_t i) const { return eval(word(i)); }
    // Names without '$' are looked up as numbers only. A colour or other word variable has to be
    // written with '$', which puts its text in before this is called.
    double eval(const std::string& text) const {
        try {
            return evalExpr(text, [this](const std::string& n, double& v) { return scope_.findNum(n, v); });
        } catch (const ExprError& e) {
            failAt(line_, e.what());
        }
    }

    // Only asks: unlike opt() and optNum() it does not mark the key, so finish() still refuses an
    // option that was merely tested.
    bool has(const std::string& key) const {
        for (auto& kv : opts_)
            if (kv.first == key) return true;
        return false;
    }
    // Marks the key even when the option is absent, so used_ is the set of names the command knows
    // and not of those it was given.
    std::string opt(const std::string& key, const std::string& fallback = "") {
        used_.insert(key);
        for (auto& kv : opts_)
            if (kv.first == key) return kv.second;
        return fallback;
    }
    // The fallback is a plain number; a given value is an expression, so "rot=k*30" works with the
    // variables of the scope.
    double optNum(const std::string& key, double fallback) {
        used_.insert(key);
        for (auto& kv : opts_)
            if (kv.first == key) return eval(kv.second);
        return fallback;
    }
    const std::vector<std::pair<std::string, std::string>>& options() const { return opts_; }
    void markUsed(const std::string& key) { used_.insert(key); }

    void expectCount(size_t lo, size_t hi) const {
        if (pos_.size() < lo || pos_.size() > hi) {
            std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
            failAt(line_, "'" + line_.keyword() + "' takes " + want + " values, got " + std::to_string(pos_.size()));
        }
    }
    // Every option must have been read by the command: catches typos.
    void finish() const {
        // Belongs after the last opt() or optNum(): an option read later would be reported as
        // unknown.
        for (auto& kv : opts_)
            if (!used_.count(kv.first))
                failAt(line_, "unknown option '" + kv.first + "' for '" + line_.keyword() + "'");
    }

private:
    const Line& line_;
    const Scope& scope_;
    std::vector<std::string> pos_;
    std::vector<std::pair<std::string, std::string>> opts_;
    std::set<std::string> used_;
};

// Does what Args::eval does for commands that take the rest of the line as one expression and so
// never split it into words and options.
double evalIn(const Line& line, const Scope& scope, const std::string& text) {
    try {
        return evalExpr(text, [&](const std::string& n, double& v) { return scope.findNum(n, v); });
    } catch (const ExprError& e) {
        failAt(line, e.what());
    }
}

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// -1 marks a character that is no hex digit. parseColor tests for it before any digit is used in
// arithmetic.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Short and long forms agree: in "#f80" the 8 gives 8/15, and in "#ff8800" the 88 gives 136/255,
// the same 0.533. Only the eight-digit form sets the opacity; the others keep it at 1.
Rgba parseColor(const std::string& text, const Line& line) {
    std::string h = text;
    if (h.size() < 2 || h[0] != '#') failAt(line, "bad colour '" + text + "' (want #rgb, #rrggbb or #rrggbbaa)");
    h = h.substr(1);
    for (char c : h)
        if (hexDigit(c) < 0) failAt(line, "bad colour '" + text + "'");
    // Joins two digits from index i, so i must leave one more digit behind it; the length tests
    // below see to that.
    auto byte = [&](size_t i) { return (hexDigit(h[i]) * 16 + hexDigit(h[i + 1])) / 255.0; };
    Rgba c;
    if (h.size() == 3) {
        c.r = hexDigit(h[0]) / 15.0;
        c.g = hexDigit(h[1]) / 15.0;
        c.b = hexDigit(h[2]) / 15.0;
    } else if (h.size() == 6 || h.size() == 8) {
        c.r = byte(0);
        c.g = byte(2);
        c.b = byte(4);
        if (h.size() == 8) c.a = byte(6);
    } else {
        failAt(line, "bad colour '" + text + "' (want #rgb, #rrggbb or #rrggbbaa)");
    }
    return c;
}

// A fill or stroke: a plain colour or a gradient laid over the shape's extents.
struct Paint {
    // None draws nothing and Solid uses only its first stop. The others are gradients: setPaint
    // takes their ends from the shape's extents, except for Linear, which brings its own two
    // points.
    enum Kind { None, Solid, Vertical, Horizontal, Lit, Centred, Linear } kind = None;
    struct Stop {
        double pos;
        Rgba color;
    };
    std::vector<Stop> stops;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // for Linear
};

// Only commas outside parentheses split, so an expression may contain a call: "0,min(W,H),#fff"
// has three parts and min(W,H) stays whole.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char c : s) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part is added even when it is empty, so there is always at least one: "" gives one
    // empty part and "a," gives two.
    parts.push_back(cur);
    return parts;
}

// A colour with an optional "~opacity" after it, e.g. "#ff8800~0.5".
Rgba parseColorWithOpacity(const std::string& text, const Args& args) {
    // The opacity is an expression and multiplies one given in the colour itself: "#ff880080~0.5"
    // has 128/255 * 0.5, about 0.25.
    size_t tilde = text.find('~');
    if (tilde == std::string::npos) return parseColor(text, args.line());
    Rgba c = parseColor(text.substr(0, tilde), args.line());
    c.a *= std::min(std::max(args.eval(text.substr(tilde + 1)), 0.0), 1.0);
    return c;
}

// Colour variables have already been replaced by Args, so a colour has to begin with '#' here.
// Empty text counts as no paint, which is how a missing fill= or stroke= arrives.
Paint parsePaint(const std::string& text, const Args& args) {
    Paint p;
    if (text.empty() || text == "none") return p;
    if (text[0] == '#') {
        p.kind = Paint::Solid;
        p.stops.push_back({0, parseColorWithOpacity(text, args)});
        return p;
    }
    const Line& line = args.line();
    size_t open = text.find('(');
    if (open == std::string::npos || text.back() != ')')
        failAt(line, "bad paint '" + text + "' (want #colour, v(..), h(..), r(..), rc(..), lin(..) or pick(..))");
    std::string kind = text.substr(0, open);
    // Cuts out what lies between the first '(' and the final ')': "v(#fff,#000)" has 12 characters
    // with '(' at 1, so 9 characters from index 2 are split.
    std::vector<std::string> parts = splitCommas(text.substr(open + 1, text.size() - open - 2));
    size_t firstColour = 0;
    if (kind == "pick") {
        // pick(k, colour1, colour2, ...): the k-th colour, counted from 1.
        if (parts.size() < 3) failAt(line, "pick(k,colour,colour...) needs a number and two colours");
        long k = std::lround(args.eval(parts[0]));
        // parts[0] is the number itself, so the colours start at 1. A number outside the list
        // takes the nearest end: with two colours, 0 gives the first and 7 the second.
        k = std::max(1L, std::min(k, static_cast<long>(parts.size() - 1)));
        p.kind = Paint::Solid;
        p.stops.push_back({0, parseColorWithOpacity(parts[static_cast<size_t>(k)], args)});
        return p;
    }
    if (kind == "v") p.kind = Paint::Vertical;
    else if (kind == "h") p.kind = Paint::Horizontal;
    else if (kind == "r") p.kind = Paint::Lit;
    else if (kind == "rc") p.kind = Paint::Centred;
    else if (kind == "lin") {
        p.kind = Paint::Linear;
        if (parts.size() < 6) failAt(line, "lin(x0,y0,x1,y1,colour,colour...) needs 4 numbers and 2 colours");
        p.x0 = args.eval(parts[0]);
        p.y0 = args.eval(parts[1]);
        p.x1 = args.eval(parts[2]);
        p.y1 = args.eval(parts[3]);
        firstColour = 4;
    } else {
        failAt(line, "unknown paint '" + kind + "'");
    }
    size_t n = parts.size() - firstColour;
    // Besides a gradient needing two ends, this keeps n - 1 below from being zero.
    if (n < 2) failAt(line, "a gradient needs at least two colours in '" + text + "'");
    for (size_t i = firstColour; i < parts.size(); ++i) {
        std::string c = parts[i];
        // Colours without a position are spread evenly by their place in the list: three colours
        // sit at 0, 0.5 and 1.
        double pos = static_cast<double>(i - firstColour) / static_cast<double>(n - 1);
        size_t at = c.find('@');
        if (at != std::string::npos) {
            pos = args.eval(c.substr(at + 1));
            c = c.substr(0, at);
        }
        p.stops.push_back({pos, parseColorWithOpacity(c, args)});
    }
    return p;
}

// Makes the paint the source for the next fill or stroke. A gradient is measured from the current
// path, so the path has to be built before this is called and must not be changed in between.
void setPaint(cairo_t* cr, const Paint& p) {
    if (p.kind == Paint::Solid) {
        const Rgba& c = p.stops[0].color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        return;
    }
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    // Extents are in the current coordinates, so a gradient turns and scales along with the shape.
    double w = x2 - x1, h = y2 - y1;
    cairo_pattern_t* pat = nullptr;
    switch (p.kind) {
        case Paint::Vertical: pat = cairo_pattern_create_linear(0, y1, 0, y2); break;
        case Paint::Horizontal: pat = cairo_pattern_create_linear(x1, 0, x2, 0); break;
        case Paint::Linear: pat = cairo_pattern_create_linear(p.x0, p.y0, p.x1, p.y1); break;
        case Paint::Lit: {
            // Light from the upper left: the first colour sits there, the last at the rim.
            double cx = x1 + w / 2, cy = y1 + h / 2, r = std::max(w, h) * 0.62;
            // In a box of 100 x 100 at the origin the light starts at (36, 32) and ends on a
            // circle of radius 62 around (50, 50). Beyond the circle cairo goes on with the last
            // colour.
            pat = cairo_pattern_create_radial(x1 + w * 0.36, y1 + h * 0.32, 0, cx, cy, r);
            break;
        }
        case Paint::Centred: {
            // The circle reaches the sides of the longer direction; corners outside it get the
            // last colour.
            double cx = x1 + w / 2, cy = y1 + h / 2, r = std::max(w, h) / 2;
            pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
            break;
        }
        // Only None gets here, and it leaves the source as it was.
        default: return;
    }
    for (const auto& s : p.stops)
        cairo_pattern_add_color_stop_rgba(pat, s.pos, s.color.r, s.color.g, s.color.b, s.color.a);
    cairo_set_source(cr, pat);
    // The context holds a reference of its own after cairo_set_source, so this gives up only ours.
    cairo_pattern_destroy(pat);
}

cairo_operator_t parseOperator(const std::string& name, const Line& line) {
    static const std::map<std::string, cairo_operator_t> ops = {
        {"over", CAIRO_OPERATOR_OVER},       {"clear", CAIRO_OPERATOR_DEST_OUT},    {"atop", CAIRO_OPERATOR_ATOP},
        {"add", CAIRO_OPERATOR_ADD},         {"multiply", CAIRO_OPERATOR_MULTIPLY}, {"screen", CAIRO_OPERATOR_SCREEN},
        {"behind", CAIRO_OPERATOR_DEST_OVER}};
    // "clear" stands for DEST_OUT, which takes away only where the shape has opacity.
    // CAIRO_OPERATOR_CLEAR ignores the source's opacity, and as the result is painted over the
    // whole area it would wipe that area out.
    auto it = ops.find(name);
    if (it == ops.end()) failAt(line, "unknown op '" + name + "' (over, clear, atop, add, multiply, screen, behind)");
    return it->second;
}

struct Pivot {
    double x = 0, y = 0;
};

// Runs recipe bodies on a cairo context. It keeps nothing between pictures but the group table, so
// one Painter serves the whole run; variables travel in Scope and drawing state in the context.
class Painter {
public:
    Painter(const std::map<std::string, const Line*>& groups) : groups_(groups) {}

    void runBlock(const std::vector<Line>& body, cairo_t* cr, Scope& scope, int depth) {
        // body.front() needs a body with at least one line, so callers skip empty bodies before
        // coming here.
        if (depth > kMaxNesting) failAt(body.front(), "blocks or groups nested too deeply (a group using itself?)");
        for (const Line& line : body) runLine(line, cr, scope, depth);
    }

private:
    void runLine(const Line& line, cairo_t* cr, Scope& scope, int depth) {
        // Words that are not commands are taken for shapes. A misspelt command therefore ends in
        // shapePath as an unknown shape.
        const std::string& kw = line.keyword();
        if (kw == "let") return doLet(line, scope);
        if (kw == "if") return doIf(line, cr, scope, depth);
        if (kw == "repeat") return doRepeat(line, cr, scope, depth);
        if (kw == "push") return doPush(line, cr, scope, depth);
        if (kw == "use") return doUse(line, cr, scope, depth);
        if (kw == "clip") return doClip(line, cr, scope);
        if (kw == "adjust") return doAdjust(line, cr, scope);
        if (kw == "text") return doText(line, cr, scope);
        Args a(line, scope);
        Pivot pivot;
        // The path function comes first because shapePath reads the shape's own options, such as
        // round= or pie=, which the finish() in drawStyled would otherwise refuse.
        auto path = shapePath(kw, a, pivot);
        drawStyled(cr, a, pivot, path);
    }

    // Puts a value that was written with blanks back together: "let r W / 2" gives "W / 2" from
    // index 2.
    static std::string joined(const Line& line, size_t from) {
        std::string s;
        for (size_t i = from; i < line.words.size(); ++i) {
            if (!s.empty()) s += ' ';
            s += line.words[i];
        }
        return s;
    }

    void doLet(const Line& line, Scope& scope) {
        if (line.words.size() < 3) failAt(line, "'let' needs a name and a value");
        const std::string& name = line.words[1];
        if (!isIdentStart(name[0])) failAt(line, "bad variable name '" + name + "'");
        for (char c : name)
            if (!isIdentChar(c)) failAt(line, "bad variable name '" + name + "'");
        // Stores into the innermost scope only, so a let inside an if, repeat, push or group body
        // is gone when that body ends and cannot change an outer variable.
        scope.nums[name] = evalIn(line, scope, substitute(joined(line, 2), scope, line));
    }

    void doIf(const Line& line, cairo_t* cr, Scope& scope, int depth) {
        if (line.words.size() < 2) failAt(line, "'if' needs a condition");
        bool yes = evalIn(line, scope, substitute(joined(line, 1), scope, line)) != 0;
        Scope inner;
        inner.parent = &scope;
        // Paired with the restore below, so that a clip set in the body ends with it.
        cairo_save(cr);
        const auto& body = yes ? line.body : line.elseBody;
        if (!body.empty()) runBlock(body, cr, inner, depth + 1);
        cairo_restore(cr);
    }

    void doRepeat(const Line& line, cairo_t* cr, Scope& scope, int depth) {
        Args a(line, scope);
        a.expectCount(2, 2);
        const std::string& var = a.word(0);
        if (!isIdentStart(var[0])) failAt(line, "bad loop variable '" + var + "'");
        // Fractions are cut off, so 2.9 runs the body twice, and 0 is allowed and draws nothing.
        double count = a.num(1);
        a.finish();
        if (count < 0 || count > 100000) failAt(line, "repeat count out of range");
        for (int k = 0; k < static_cast<int>(count); ++k) {
            // A new scope and a saved state for each pass: neither a let nor a clip carries over
            // into the next one. The loop variable counts from 0.
            Scope inner;
            inner.parent = &scope;
            inner.nums[var] = k;
            cairo_save(cr);
            if (!line.body.empty()) runBlock(line.body, cr, inner, depth + 1);
            cairo_restore(cr);
        }
    }

    // Translation, rotation and scale shared by push and use; returns the opacity.
    double applyPlacement(cairo_t* cr, Args& a) {
        // x and y are the first two positional words, so the caller must hand over an Args whose
        // count starts at them.
        double x = a.num(0), y = a.num(1);
        double rot = a.optNum("rot", 0);
        double scale = a.optNum("scale", 1);
        // The common scale multiplies each axis: scale=2 sx=0.5 leaves x at 1 and doubles y. A
        // negative value mirrors.
        double sx = a.optNum("sx", 1) * scale, sy = a.optNum("sy", 1) * scale;
        double alpha = a.optNum("alpha", 1);
        // Points of the body are scaled first, then turned, then moved, the reverse of these
        // calls. So rot and scale act around the body's own origin, which lands on (x, y).
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rot * kDeg);
        if (sx == 0 || sy == 0) {
            // A zero scale draws nothing; keep cairo's matrix invertible.
            sx = sx == 0 ? 1e-6 : sx;
            sy = sy == 0 ? 1e-6 : sy;
        }
        cairo_scale(cr, sx, sy);
        return std::min(std::max(alpha, 0.0), 1.0);
    }

    // The body draws into a picture of its own, so that "adjust" and "op=" inside it
    // touch only what the body drew; the result is laid over what was there.
    void runPlaced(const std::vector<Line>& body, cairo_t* cr, Scope& inner, int depth, double alpha) {
        // An invisible body is not run at all, so mistakes in its lines show up only once alpha is
        // above 0.
        if (alpha <= 0 || body.empty()) return;
        // From here on drawing goes to an empty, transparent surface until the group is popped.
        cairo_push_group(cr);
        try {
            runBlock(body, cr, inner, depth + 1);
        } catch (...) {
            // Ends the group and frees its picture before the error goes on to paintOne, which
            // destroys the context.
            cairo_pattern_destroy(cairo_pop_group(cr));
            throw;
        }
        cairo_pop_group_to_source(cr);
        // The opacity applies to the finished picture as a whole, so shapes that overlap in the
        // body do not show through each other.
        cairo_paint_with_alpha(cr, alpha);
    }

    void doPush(const Line& line, cairo_t* cr, Scope& scope, int depth) {
        Args a(line, scope);
        a.expectCount(2, 2);
        cairo_save(cr);
        double alpha = applyPlacement(cr, a);
        // Comes after applyPlacement, which reads the options push knows.
        a.finish();
        Scope inner;
        inner.parent = &scope;
        runPlaced(line.body, cr, inner, depth, alpha);
        cairo_restore(cr);
    }

    void doUse(const Line& line, cairo_t* cr, Scope& scope, int depth) {
        Args a(line, scope);
        a.expectCount(3, 3);
        const std::string& name = a.word(0);
        auto it = groups_.find(name);
        if (it == groups_.end()) failAt(line, "unknown group '" + name + "'");
        // Second reading of the same line from word 2 on, so that x and y become values 0 and 1
        // for applyPlacement. The group name therefore has to follow "use" directly. finish() is
        // not called, because the remaining options are free parameters.
        Args place(line, scope, 2);
        cairo_save(cr);
        double alpha = applyPlacement(cr, place);
        // Every other option is a parameter of the group.
        Scope inner;
        // The group sees the variables of the place that uses it, not of the place that defines
        // it: the i, k and t of a frame can be read inside a group without being passed.
        inner.parent = &scope;
        static const std::set<std::string> placement = {"rot", "scale", "sx", "sy", "alpha"};
        for (const auto& kv : a.options()) {
            // Placement has been applied to the context already; these names are not handed on as
            // parameters.
            if (placement.count(kv.first)) continue;
            try {
                // Evaluated with the caller's variables, and tried as a number first. In "use leaf
                // 10 20 r=W/4 col=#3a3" r becomes a number, while "#3a3" is no expression and is
                // kept as a word for $col.
                inner.nums[kv.first] =
                    evalExpr(kv.second, [&](const std::string& n, double& v) { return scope.findNum(n, v); });
            } catch (const ExprError&) {
                inner.strs[kv.first] = kv.second;  // a colour, a group name or another word
            }
        }
        runPlaced(it->second->body, cr, inner, depth, alpha);
        cairo_restore(cr);
    }

    void doClip(const Line& line, cairo_t* cr, Scope& scope) {
        if (line.words.size() < 2) failAt(line, "'clip' needs a shape");
        // Starts behind the shape name, so that shapePath finds the shape's values at 0 as it does
        // for a drawn shape.
        Args a(line, scope, 2);
        Pivot pivot;
        auto path = shapePath(line.words[1], a, pivot);
        double rot = a.optNum("rot", 0);
        a.finish();
        // Moves the pivot to the origin, turns, and moves it back, so the shape turns in place.
        // save and restore cannot be used around this, as restore would drop the clip too.
        cairo_translate(cr, pivot.x, pivot.y);
        cairo_rotate(cr, rot * kDeg);
        cairo_translate(cr, -pivot.x, -pivot.y);
        cairo_new_path(cr);
        path(cr);
        if (line.words[1] == "ring") cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // Intersects with the clip already set and holds until the enclosing block restores its
        // state.
        cairo_clip(cr);
        // The fill rule is drawing state as well and would otherwise stay even-odd for the
        // following shapes.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Keep the clip but undo the rotation for what follows.
        cairo_translate(cr, pivot.x, pivot.y);
        cairo_rotate(cr, -rot * kDeg);
        cairo_translate(cr, -pivot.x, -pivot.y);
    }

    void doAdjust(const Line& line, cairo_t* cr, Scope& scope) {
        Args a(line, scope);
        a.expectCount(0, 0);
        double sat = a.optNum("sat", 1), bright = a.optNum("bright", 1), amount = a.optNum("amount", 0);
        double alphaMul = a.optNum("alpha", 1);
        std::string tintText = a.opt("tint", "#000");
        Rgba tint = parseColor(tintText, line);
        // Without this check an amount alone would blend towards the default black.
        if (a.has("amount") && !a.has("tint")) failAt(line, "'amount' needs a 'tint'");
        a.finish();
        // This is the picture of the nearest push or use, or the whole frame outside of them. The
        // pixels are changed directly, so neither a clip nor a rotation limits the effect.
        cairo_surface_t* s = cairo_get_group_target(cr);
        // Direct access needs cairo's pending drawing written out first, and the surface marked
        // dirty at the end.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        if (!data) failAt(line, "'adjust' can only work on a drawn picture");
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y) {
            // The stride is in bytes and may be more than 4 * w, so rows are found from the byte
            // pointer.
            uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) {
                uint32_t px = row[x];
                double al = (px >> 24) / 255.0;
                // A clear pixel has no colour to change, and the division below needs an opacity
                // above 0.
                if (al <= 0) continue;
                // ARGB32 stores colours already multiplied by the opacity; dividing gives the
                // plain colour. Red 64 at opacity 128 is 0.251 / 0.502 = 0.5.
                double r = ((px >> 16) & 255) / 255.0 / al, g = ((px >> 8) & 255) / 255.0 / al,
                       b = (px & 255) / 255.0 / al;
                // The weights add up to 1, so a grey keeps its value. sat moves each channel away
                // from or towards this: 0 gives grey, 1 changes nothing, 2 doubles the distance.
                double lum = 0.299 * r + 0.587 * g + 0.114 * b;
                r = lum + (r - lum) * sat;
                g = lum + (g - lum) * sat;
                b = lum + (b - lum) * sat;
                r *= bright;
                g *= bright;
                b *= bright;
                double shade = 0.45 + lum;  // keeps the shading of the original under the tint
                // With amount 1 a pixel of lum 0.55 gets exactly the tint, darker ones less of it
                // and brighter ones more. lum was taken before bright, so brightening does not
                // alter the shade.
                r = r * (1 - amount) + tint.r * shade * amount;
                g = g * (1 - amount) + tint.g * shade * amount;
                b = b * (1 - amount) + tint.b * shade * amount;
                // Set before chan runs, because chan reads al by reference and multiplies with the
                // new opacity.
                al = std::min(1.0, al * alphaMul);
                auto chan = [&](double v) {
                    // Held to 0..1 first, so that no channel can exceed the opacity or spill into
                    // its neighbour's bits.
                    v = std::min(std::max(v, 0.0), 1.0) * al;
                    return static_cast<uint32_t>(std::lround(v * 255));
                };
                row[x] =
                    (static_cast<uint32_t>(std::lround(al * 255)) << 24) | (chan(r) << 16) | (chan(g) << 8) | chan(b);
            }
        }
        cairo_surface_mark_dirty(s);
    }

    void doText(const Line& line, cairo_t* cr, Scope& scope) {
        Args a(line, scope);
        a.expectCount(4, 4);
        double x = a.num(0), y = a.num(1), size = a.num(2);
        std::string text = a.word(3);
        if (text.size() < 2 || text.front() != '"' || text.back() != '"') failAt(line, "text needs \"quoted text\"");
        // The quotes are kept on the word up to here, as they are how Args and the test above
        // recognise text.
        text = text.substr(1, text.size() - 2);
        bool bold = a.optNum("bold", 1) != 0;
        Paint fill = parsePaint(a.opt("fill"), a), stroke = parsePaint(a.opt("stroke"), a);
        double lw = a.optNum("lw", 2), alpha = a.optNum("alpha", 1), rot = a.optNum("rot", 0);
        a.finish();
        if (fill.kind == Paint::None && stroke.kind == Paint::None) failAt(line, "text needs fill= or stroke=");
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rot * kDeg);
        cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text.c_str(), &ext);
        // Outline and letters are drawn solid into a group and faded together; faded one by one,
        // the outline would show through the fill.
        if (alpha < 1) cairo_push_group(cr);
        // Centres the visible ink on (x, y), not the advance box. With a bearing of 2 and a width
        // of 20 the pen starts at -12, so the ink runs from -10 to 10.
        cairo_move_to(cr, -(ext.x_bearing + ext.width / 2), -(ext.y_bearing + ext.height / 2));
        cairo_text_path(cr, text.c_str());
        // An outline goes under the letters so that they keep their full width.
        if (stroke.kind != Paint::None) {
            // A stroke is centred on the letter's edge and the fill then covers the inner half, so
            // twice lw leaves lw visible outside: lw=2 draws 4 and shows 2.
            cairo_set_line_width(cr, lw * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            setPaint(cr, stroke);
            // Keeps the path for the fill and for the extents its gradient is measured from.
            cairo_stroke_preserve(cr);
        }
        if (fill.kind != Paint::None) {
            setPaint(cr, fill);
            cairo_fill_preserve(cr);
        }
        // cairo's save and restore do not cover the path, so it is cleared here or it would be
        // left for the next command.
        cairo_new_path(cr);
        if (alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, std::max(alpha, 0.0));
        }
        cairo_restore(cr);
    }

    using PathFn = std::function<void(cairo_t*)>;

    // Builds the path of a shape from its values; sets the point that rot= turns around.
    PathFn shapePath(const std::string& kw, Args& a, Pivot& pivot) {
        // The values are read now, so mistakes are reported before anything is drawn; the returned
        // functions hold copies and depend on neither the Args nor the scope.
        const Line& line = a.line();
        if (kw == "circle") {
            a.expectCount(3, 3);
            double cx = a.num(0), cy = a.num(1), r = std::fabs(a.num(2));
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                cairo_close_path(cr);
            };
        }
        if (kw == "ellipse") {
            a.expectCount(4, 4);
            double cx = a.num(0), cy = a.num(1), rx = std::fabs(a.num(2)), ry = std::fabs(a.num(3));
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                // A scale of zero would put the context into an error state, so a flat ellipse
                // leaves the path empty.
                if (rx <= 0 || ry <= 0) return;
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_scale(cr, rx, ry);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_close_path(cr);
                // Undone before any stroke: only the path is stretched, while the line keeps an
                // even width.
                cairo_restore(cr);
            };
        }
        if (kw == "rect") {
            a.expectCount(4, 4);
            double x = a.num(0), y = a.num(1), w = a.num(2), h = a.num(3);
            // At most half the shorter side, so the corners cannot overlap: 100 x 20 with round=50
            // gets 10.
            double r = std::max(0.0, std::min(a.optNum("round", 0), std::min(std::fabs(w), std::fabs(h)) / 2));
            pivot = {x + w / 2, y + h / 2};
            return [=](cairo_t* cr) {
                if (r <= 0) {
                    cairo_rectangle(cr, x, y, w, h);
                    return;
                }
                // Four quarter circles, clockwise from the top right corner; cairo_arc joins each
                // one to the end of the last with a straight side.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
                cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
                cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
                cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
                cairo_close_path(cr);
            };
        }
        if (kw == "poly" || kw == "line") {
            // Counted in numbers, not points: three points for a closed shape and two for a line.
            size_t need = kw == "poly" ? 6 : 4;
            if (a.count() < need || a.count() % 2 != 0)
                failAt(line, "'" + kw + "' needs pairs of x y (at least " + std::to_string(need / 2) + " points)");
            std::vector<double> v;
            for (size_t i = 0; i < a.count(); ++i) v.push_back(a.num(i));
            // These shapes have no natural centre, so rot= turns them around the drawing's origin
            // unless px= and py= are given.
            pivot = {a.optNum("px", 0), a.optNum("py", 0)};
            bool close = kw == "poly";
            return [=](cairo_t* cr) {
                cairo_move_to(cr, v[0], v[1]);
                for (size_t i = 2; i + 1 < v.size(); i += 2) cairo_line_to(cr, v[i], v[i + 1]);
                if (close) cairo_close_path(cr);
            };
        }
        if (kw == "path") return pathCommands(a, pivot);
        if (kw == "star") {
            a.expectCount(5, 5);
            double cx = a.num(0), cy = a.num(1), ro = a.num(2), ri = a.num(3);
            int points = static_cast<int>(a.num(4));
            if (points < 2 || points > 64) failAt(line, "a star needs 2 to 64 points");
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                for (int j = 0; j < points * 2; ++j) {
                    // Starts straight up, since y grows downwards, and alternates outer and inner
                    // corners. Five points make ten corners 36 degrees apart.
                    double ang = -kPi / 2 + j * kPi / points;
                    double r = (j % 2 == 0) ? ro : ri;
                    double x = cx + r * std::cos(ang), y = cy + r * std::sin(ang);
                    if (j == 0) cairo_move_to(cr, x, y);
                    else cairo_line_to(cr, x, y);
                }
                cairo_close_path(cr);
            };
        }
        if (kw == "arc") {
            a.expectCount(5, 5);
            // 0 degrees points right and angles grow clockwise on screen. cairo adds full turns
            // until the end is past the start, so 300 to 60 sweeps 120 degrees through 0.
            double cx = a.num(0), cy = a.num(1), r = std::fabs(a.num(2)), a0 = a.num(3) * kDeg, a1 = a.num(4) * kDeg;
            bool pie = a.optNum("pie", 0) != 0;
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                // Starting at the centre makes cairo draw a straight line out to the arc; closing
                // the path adds the line back. Without pie the arc stays open for a stroke.
                if (pie) cairo_move_to(cr, cx, cy);
                else cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, r, a0, a1);
                if (pie) cairo_close_path(cr);
            };
        }
        if (kw == "ring") {
            a.expectCount(4, 4);
            double cx = a.num(0), cy = a.num(1), r0 = std::fabs(a.num(2)), r1 = std::fabs(a.num(3));
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, std::max(r0, r1), 0, 2 * kPi);
                cairo_close_path(cr);
                cairo_new_sub_path(cr);
                // The radii may come in either order. The inner circle runs the other way round,
                // and even-odd filling leaves the hole.
                cairo_arc_negative(cr, cx, cy, std::min(r0, r1), 2 * kPi, 0);
                cairo_close_path(cr);
            };
        }
        if (kw == "rays") {
            a.expectCount(6, 6);
            double cx = a.num(0), cy = a.num(1), r0 = a.num(2), r1 = a.num(3);
            int count = static_cast<int>(a.num(4));
            // The fifth value is half a ray's width in degrees at its base, so 5 makes rays 10
            // degrees wide. taper is the share of that left at the far end.
            double hw = a.num(5) * kDeg, taper = a.optNum("taper", 0);
            if (count < 1 || count > 1000) failAt(line, "rays needs 1 to 1000 rays");
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                for (int j = 0; j < count; ++j) {
                    double ang = -kPi / 2 + j * 2 * kPi / count;
                    double tip = hw * taper;
                    cairo_move_to(cr, cx + r0 * std::cos(ang - hw), cy + r0 * std::sin(ang - hw));
                    cairo_line_to(cr, cx + r1 * std::cos(ang - tip), cy + r1 * std::sin(ang - tip));
                    // With taper 0 both corners at the far end would be the same point, so one is
                    // enough and the ray is a triangle.
                    if (tip > 0) cairo_line_to(cr, cx + r1 * std::cos(ang + tip), cy + r1 * std::sin(ang + tip));
                    cairo_line_to(cr, cx + r0 * std::cos(ang + hw), cy + r0 * std::sin(ang + hw));
                    cairo_close_path(cr);
                }
            };
        }
        if (kw == "dots") {
            a.expectCount(5, 5);
            // The order of the values is centre, ring radius, number of dots, dot radius.
            double cx = a.num(0), cy = a.num(1), r = a.num(2), dr = std::fabs(a.num(4));
            int count = static_cast<int>(a.num(3));
            if (count < 1 || count > 1000) failAt(line, "dots needs 1 to 1000 dots");
            pivot = {cx, cy};
            return [=](cairo_t* cr) {
                for (int j = 0; j < count; ++j) {
                    double ang = -kPi / 2 + j * 2 * kPi / count;
                    // Keeps cairo from joining one dot to the next with a line.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, cx + r * std::cos(ang), cy + r * std::sin(ang), dr, 0, 2 * kPi);
                    cairo_close_path(cr);
                }
            };
        }
        failAt(line, "unknown shape '" + kw + "'");
    }

    // path M x y | L x y | C x1 y1 x2 y2 x y | Q x1 y1 x y | Z
    PathFn pathCommands(Args& a, Pivot& pivot) {
        struct Seg {
            char op;
            std::vector<double> v;
        };
        std::vector<Seg> segs;
        size_t i = 0;
        while (i < a.count()) {
            const std::string& w = a.word(i);
            if (w.size() != 1 || !std::strchr("MLCQZ", w[0]))
                failAt(a.line(), "path: expected M, L, C, Q or Z, got '" + w + "'");
            char op = w[0];
            // The letter has to be repeated for each segment, and coordinates are absolute.
            size_t n = op == 'M' || op == 'L' ? 2 : op == 'C' ? 6 : op == 'Q' ? 4 : 0;
            // A Q needs a current point to start from, and M provides it.
            if (segs.empty() && op != 'M') failAt(a.line(), "path must start with M");
            // i + n is the index of the last number: "M 10 20" has 3 words and 2 is inside, while
            // "M 10" has 2 and is refused.
            if (n > 0 && i + n >= a.count())
                failAt(a.line(), std::string("path: '") + op + "' needs " + std::to_string(n) + " numbers");
            Seg s{op, {}};
            for (size_t j = 0; j < n; ++j) s.v.push_back(a.num(i + 1 + j));
            segs.push_back(s);
            i += 1 + n;
        }
        if (segs.empty()) failAt(a.line(), "empty path");
        pivot = {a.optNum("px", 0), a.optNum("py", 0)};
        return [segs](cairo_t* cr) {
            for (const Seg& s : segs) {
                switch (s.op) {
                    case 'M': cairo_move_to(cr, s.v[0], s.v[1]); break;
                    case 'L': cairo_line_to(cr, s.v[0], s.v[1]); break;
                    case 'C': cairo_curve_to(cr, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
                    case 'Q': {
                        double x0, y0;
                        cairo_get_current_point(cr, &x0, &y0);
                        // cairo has only cubic curves. Moving both control points two thirds of
                        // the way to the single one gives the same curve: from (0, 0) by (30, 0)
                        // to (30, 30) they are (20, 0) and (30, 10).
                        cairo_curve_to(cr, x0 + 2.0 / 3 * (s.v[0] - x0), y0 + 2.0 / 3 * (s.v[1] - y0),
                                       s.v[2] + 2.0 / 3 * (s.v[0] - s.v[2]), s.v[3] + 2.0 / 3 * (s.v[1] - s.v[3]),
                                       s.v[2], s.v[3]);
                        break;
                    }
                    case 'Z': cairo_close_path(cr); break;
                }
            }
        };
    }

    // Options are read and checked first, then the shape is drawn: the fill below and the stroke
    // on top, centred on the edge, so half of lw lies outside. Text does it the other way round,
    // with its outline underneath.
    void drawStyled(cairo_t* cr, Args& a, const Pivot& pivot, const PathFn& path) {
        const Line& line = a.line();
        Paint fill = parsePaint(a.opt("fill"), a), stroke = parsePaint(a.opt("stroke"), a);
        double lw = a.optNum("lw", 2), alpha = a.optNum("alpha", 1), rot = a.optNum("rot", 0);
        // Open shapes get round ends by default; the others are closed, or get flat ends.
        std::string cap = a.opt("cap", line.keyword() == "line" || line.keyword() == "arc" ? "round" : "butt");
        bool hasOp = a.has("op");
        cairo_operator_t op = parseOperator(a.opt("op", "over"), line);
        a.finish();
        if (fill.kind == Paint::None && stroke.kind == Paint::None)
            failAt(line, "'" + line.keyword() + "' needs fill= or stroke=");
        // Placed after finish() and the paint check, so that an invisible shape with a misspelt
        // option is still reported.
        if (alpha <= 0) return;
        cairo_save(cr);
        cairo_translate(cr, pivot.x, pivot.y);
        cairo_rotate(cr, rot * kDeg);
        cairo_translate(cr, -pivot.x, -pivot.y);
        // An operator has to act once on the finished shape; without a group it would act for the
        // fill and again for the stroke where they overlap. The same holds for an alpha below 1.
        bool group = alpha < 1 || hasOp;
        if (group) cairo_push_group(cr);
        cairo_new_path(cr);
        path(cr);
        if (line.keyword() == "ring") cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (fill.kind != Paint::None) {
            setPaint(cr, fill);
            cairo_fill_preserve(cr);
        }
        if (stroke.kind != Paint::None) {
            cairo_set_line_width(cr, lw);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            if (cap == "round") cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            else if (cap == "square") cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            else if (cap == "butt") cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            else failAt(line, "unknown cap '" + cap + "' (butt, round, square)");
            setPaint(cr, stroke);
            cairo_stroke_preserve(cr);
        }
        cairo_new_path(cr);
        if (group) {
            cairo_pop_group_to_source(cr);
            // Set after the pop, so it governs how the group meets the picture below and not the
            // drawing inside the group; the restore puts it back.
            cairo_set_operator(cr, op);
            cairo_paint_with_alpha(cr, std::min(alpha, 1.0));
        }
        cairo_restore(cr);
    }

    // Points to lines inside the files given to drawRecipes, which must stay where they are while
    // the Painter is in use.
    const std::map<std::string, const Line*>& groups_;
};

void checkSize(const Line& line, double w, double h) {
    // A value that is not a number fails too, because it differs from its own floor. 12.5 is
    // refused rather than rounded.
    if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize || w != std::floor(w) || h != std::floor(h))
        failAt(line, "size must be whole pixels from 1 to " + std::to_string(kMaxSize));
}

// Draws one body on a new transparent surface. block supplies both the lines and the place for
// error messages; lets made in the body go into a scope of this call, so vars stays as the caller
// set it.
Surface paintOne(Painter& painter, const Line& block, const Scope& vars, int w, int h) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) failAt(block, "cannot make a picture surface");
    cairo_t* cr = cairo_create(surface.get());
    // Unhinted outlines: text looks the same whatever the font configuration says.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
    Scope scope;
    scope.parent = &vars;
    try {
        if (!block.body.empty()) painter.runBlock(block.body, cr, scope, 0);
    } catch (...) {
        // The context is a plain pointer, so it has to be destroyed on this way out too.
        cairo_destroy(cr);
        throw;
    }
    // cairo remembers the first error and ignores later drawing calls, so one check at the end
    // covers the whole body.
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    if (st != CAIRO_STATUS_SUCCESS) failAt(block, std::string("drawing failed: ") + cairo_status_to_string(st));
    // Finishes pending drawing so the pixels can be read directly by whoever gets the surface.
    cairo_surface_flush(surface.get());
    return surface;
}

// Slashes and blanks are refused, so a valid name is a single path part.
bool validName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(isIdentChar(c) || c == '-' || c == '.')) return false;
    return true;
}

// The game also asks for frames under a folder name ("ui_small1/btn_g_01.png"): one
// plain folder word is allowed in front of the plain name.
bool validFrameName(const std::string& s) {
    size_t slash = s.find('/');
    if (slash == std::string::npos) return validName(s);
    std::string folder = s.substr(0, slash);
    // The rest after the first slash goes through validName, which refuses a second slash:
    // "a/b.png" passes and "a/b/c.png" does not.
    return validName(folder) && folder.find("..") == std::string::npos && validName(s.substr(slash + 1));
}

}  // namespace

// Reads the pattern itself rather than handing it to snprintf as a format. With number 7,
// "star_%02d.png" gives "star_07.png", "%.3d" gives 007 and "%d" gives 7.
std::string formatFrameName(const std::string& pattern, int number, const std::string& file, int line) {
    size_t pct = pattern.find('%');
    if (pct == std::string::npos || pattern.find('%', pct + 1) != std::string::npos)
        throw RecipeError(file, line, "a series name needs exactly one %d, %0Nd or %.Nd: '" + pattern + "'");
    size_t i = pct + 1;
    // Stays 0 when no digits follow, which prints the number unpadded.
    int width = 0;
    bool pad = false;
    if (i < pattern.size() && (pattern[i] == '0' || pattern[i] == '.')) {
        pad = true;
        ++i;
    }
    while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
        width = width * 10 + (pattern[i++] - '0');
    // The limit of 9 also keeps the printed number well inside buf.
    if (i >= pattern.size() || pattern[i] != 'd' || width > 9)
        throw RecipeError(file, line, "bad number pattern in '" + pattern + "'");
    char buf[32];
    // A width without '0' or '.' pads with blanks, and drawRecipes then refuses the name because a
    // blank is not allowed in it.
    if (pad) std::snprintf(buf, sizeof buf, "%0*d", width, number);
    else std::snprintf(buf, sizeof buf, "%*d", width, number);
    return pattern.substr(0, pct) + buf + pattern.substr(i + 1);
}

Artwork drawRecipes(const std::vector<std::vector<Line>>& files) {
    std::map<std::string, const Line*> groups;
    Scope globals;
    // First pass: groups, colours and constants are global, so any file may use them.
    for (const auto& file : files) {
        for (const Line& line : file) {
            const std::string& kw = line.keyword();
            if (kw == "group") {
                if (line.words.size() != 2) failAt(line, "'group' takes one name");
                // Stores a pointer into files, so the vectors must not change until drawing is
                // done. emplace leaves an existing entry alone, which lets the message name the
                // first definition.
                auto ins = groups.emplace(line.words[1], &line);
                if (!ins.second)
                    failAt(line, "group '" + line.words[1] + "' already defined at " + ins.first->second->file + ":" +
                                     std::to_string(ins.first->second->number));
            } else if (kw == "color") {
                if (line.words.size() != 3) failAt(line, "'color' takes a name and a colour");
                // Called only for its check, so that a bad colour is reported where it is defined.
                // The text itself is stored and put in later through '$'.
                parseColor(line.words[2], line);
                if (globals.strs.count(line.words[1])) failAt(line, "colour '" + line.words[1] + "' defined twice");
                globals.strs[line.words[1]] = line.words[2];
            } else if (kw == "let") {
                if (line.words.size() < 3) failAt(line, "'let' needs a name and a value");
                std::string expr;
                for (size_t i = 2; i < line.words.size(); ++i) expr += line.words[i] + " ";
                try {
                    // Constants are worked out in file order, so one can use only those above it
                    // or in an earlier file. A second let replaces the first, and frames see the
                    // last value because they are drawn afterwards.
                    globals.nums[line.words[1]] =
                        evalExpr(expr, [&](const std::string& n, double& v) { return globals.findNum(n, v); });
                } catch (const ExprError& e) {
                    failAt(line, e.what());
                }
            }
        }
    }

    Painter painter(groups);
    Artwork art;
    std::map<std::string, std::string> madeAt;
    // Frames and pictures share one table across all files, so a name can be made only once in the
    // whole run, whichever sheet it belongs to.
    auto claim = [&](const std::string& name, const Line& line) {
        auto ins = madeAt.emplace(name, line.file + ":" + std::to_string(line.number));
        if (!ins.second) failAt(line, "'" + name + "' is already made at " + ins.first->second);
    };
    for (const auto& file : files) {
        // Starts empty for each file: a sheet line does not reach into the next file.
        std::string sheet;
        for (const Line& line : file) {
            const std::string& kw = line.keyword();
            if (kw == "sheet") {
                if (line.words.size() != 2 || !validName(line.words[1])) failAt(line, "'sheet' takes one name");
                sheet = line.words[1];
            } else if (kw == "frame" || kw == "series") {
                if (sheet.empty()) failAt(line, "'" + kw + "' before any 'sheet' line");
                Args a(line, globals);
                bool series = kw == "series";
                a.expectCount(series ? 5 : 3, series ? 5 : 3);
                const std::string& name = a.word(0);
                // A single frame is a series from 0 to 0, so the loop below runs once for it.
                int first = 0, last = 0;
                // Index of the width: "frame name w h" has it at 1, "series name first last w h"
                // at 3.
                size_t sz = 1;
                if (series) {
                    double f = a.num(1), l = a.num(2);
                    // At most 1000 frames, as both ends are included.
                    if (f != std::floor(f) || l != std::floor(l) || f < 0 || l < f || l - f > 999)
                        failAt(line, "series numbers must be whole, first <= last");
                    first = static_cast<int>(f);
                    last = static_cast<int>(l);
                    sz = 3;
                }
                double w = a.num(sz), h = a.num(sz + 1);
                checkSize(line, w, h);
                // Only recorded in the frame; nothing in the drawing depends on it.
                bool extrude = a.optNum("extrude", 0) != 0;
                a.finish();
                for (int num = first; num <= last; ++num) {
                    std::string fname = series ? formatFrameName(name, num, line.file, line.number) : name;
                    // Five characters are the least: ".png" and one before it. Checked after the
                    // number is filled in, so the finished name counts and not the pattern.
                    if (!validFrameName(fname) || fname.size() < 5 || fname.compare(fname.size() - 4, 4, ".png") != 0)
                        failAt(line, "frame names are plain words ending in .png: '" + fname + "'");
                    claim(fname, line);
                    Scope vars;
                    vars.parent = &globals;
                    vars.nums["W"] = w;
                    vars.nums["H"] = h;
                    int count = last - first + 1;
                    vars.nums["i"] = num;
                    vars.nums["k"] = num - first;
                    vars.nums["n"] = count;
                    // Runs from 0 for the first frame to 1 for the last. In a series from 3 to 7,
                    // frame 5 has k = 2, n = 5 and t = 2/4 = 0.5. A single frame gets 0, which
                    // avoids dividing by zero.
                    vars.nums["t"] = count > 1 ? static_cast<double>(num - first) / (count - 1) : 0.0;
                    DrawnFrame f;
                    f.name = fname;
                    f.sheet = sheet;
                    f.width = static_cast<int>(w);
                    f.height = static_cast<int>(h);
                    f.extrude = extrude;
                    f.pixels = paintOne(painter, line, vars, f.width, f.height);
                    art.frames.push_back(std::move(f));
                }
            } else if (kw == "picture") {
                Args a(line, globals);
                a.expectCount(3, 3);
                const std::string& path = a.word(0);
                static const std::set<std::string> folders = {"altas", "bg",  "data",   "font",
                                                              "map",   "mp3", "scenes", "ui_small2"};
                // The part before the first slash has to be a listed folder; the rest is a plain
                // name, so a picture lies exactly one folder deep.
                size_t slash = path.find('/');
                std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : "";
                if (slash == std::string::npos || !folders.count(path.substr(0, slash)) ||
                    !validName(path.substr(slash + 1)) || (ext != ".png" && ext != ".jpg"))
                    failAt(line, "a picture is <resource folder>/<name>.png or .jpg, got '" + path + "'");
                double w = a.num(1), h = a.num(2);
                checkSize(line, w, h);
                double q = a.optNum("quality", 90);
                if (q < 1 || q > 100) failAt(line, "quality is 1 to 100");
                a.finish();
                claim(path, line);
                Scope vars;
                vars.parent = &globals;
                vars.nums["W"] = w;
                vars.nums["H"] = h;
                // The same names as for a frame, set as for a series of one, so that a group
                // reading i, k, n or t works in a picture too.
                vars.nums["i"] = vars.nums["k"] = vars.nums["t"] = 0;
                vars.nums["n"] = 1;
                DrawnPicture p;
                p.path = path;
                p.width = static_cast<int>(w);
                p.height = static_cast<int>(h);
                p.quality = static_cast<int>(q);
                p.pixels = paintOne(painter, line, vars, p.width, p.height);
                art.pictures.push_back(std::move(p));
            }
        }
    }
    return art;
}

}  // namespace artgen
