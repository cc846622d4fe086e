/*
 * Evaluates an expression while reading it: the Parser keeps one position in the text, and each
 * grammar level is a method that calls the next tighter one and works on plain doubles. The chain
 * runs from orExpr through andExpr, compare, sum, product, unary and power to primary, which goes
 * back to orExpr for parentheses and, through call, for arguments. Truth is a number: 0 is false,
 * anything else is true, and comparisons give 1 or 0. No tree is built, so an error in any part
 * ends the evaluation with ExprError.
 */
#include "expr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

class Parser {
public:
    // Both arguments are kept by reference and must outlive the parser; evalExpr does all of it
    // within one call.
    Parser(const std::string& text, const VarLookup& vars) : s_(text), vars_(vars) {}

    double parse() {
        double v = orExpr();
        skipSpace();
        // Text left over after a complete value is an error: "2 3" stops after the 2 and is
        // refused here.
        if (pos_ != s_.size()) fail("unexpected '" + s_.substr(pos_) + "'");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw ExprError("bad expression '" + s_ + "': " + what); }

    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    // Moves past op only if it comes next after blanks. On false only blanks were skipped, so
    // callers can try one operator after another.
    bool eat(const char* op) {
        skipSpace();
        size_t n = std::strlen(op);
        if (s_.compare(pos_, n, op) == 0) {
            // Keep "<" from eating the first half of "<=" and similar.
            if (n == 1 && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=' &&
                (op[0] == '<' || op[0] == '>' || op[0] == '!' || op[0] == '='))
                return false;
            pos_ += n;
            return true;
        }
        return false;
    }

    // The right side is evaluated even when the left one decides, because evaluating it is what
    // moves the position past it. So "n == 0 || 1 / n > 2" still fails for n = 0.
    double orExpr() {
        double v = andExpr();
        while (eat("||")) {
            double r = andExpr();
            v = (v != 0 || r != 0) ? 1 : 0;
        }
        return v;
    }

    double andExpr() {
        double v = compare();
        while (eat("&&")) {
            double r = compare();
            v = (v != 0 && r != 0) ? 1 : 0;
        }
        return v;
    }

    // Comparisons chain from the left on the 1 or 0 so far: "3 > 2 > 1" becomes 1 > 1, which is 0.
    double compare() {
        double v = sum();
        for (;;) {
            if (eat("<=")) v = v <= sum();
            else if (eat(">=")) v = v >= sum();
            else if (eat("==")) v = v == sum();
            else if (eat("!=")) v = v != sum();
            else if (eat("<")) v = v < sum();
            else if (eat(">")) v = v > sum();
            else return v;
        }
    }

    double sum() {
        double v = product();
        for (;;) {
            if (eat("+")) v += product();
            else if (eat("-")) v -= product();
            else return v;
        }
    }

    double product() {
        double v = unary();
        for (;;) {
            if (eat("*")) v *= unary();
            else if (eat("/")) {
                double d = unary();
                if (d == 0) fail("division by zero");
                v /= d;
            } else if (eat("%")) {
                double d = unary();
                if (d == 0) fail("modulo by zero");
                v = std::fmod(v, d);
                // fmod takes the sign of the left value; this shifts a negative rest into the
                // range from 0 up to |d|, so -30 % 360 is 330.
                if (v < 0) v += std::fabs(d);
            } else return v;
        }
    }

    // A sign binds looser than '^', because its operand comes from power(): -2^2 is -4.
    double unary() {
        if (eat("-")) return -unary();
        if (eat("+")) return unary();
        if (eat("!")) return unary() == 0 ? 1 : 0;
        return power();
    }

    double power() {
        double v = primary();
        // Reading the exponent with unary() allows 2^-1 and groups from the right: 2^3^2 is 2^9 =
        // 512.
        if (eat("^")) v = std::pow(v, unary());
        return v;
    }

    double primary() {
        skipSpace();
        if (pos_ >= s_.size()) fail("missing value");
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            double v = orExpr();
            if (!eat(")")) fail("missing ')'");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const char* start = s_.c_str() + pos_;
            char* end = nullptr;
            // strtod also takes fractions and exponents, so .5 and 1e3 are one number each; end
            // tells how far it read.
            double v = std::strtod(start, &end);
            if (end == start) fail("bad number");
            pos_ += static_cast<size_t>(end - start);
            return v;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = pos_;
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
            std::string name = s_.substr(b, pos_ - b);
            // A name before '(' is taken as a function even if a variable has that name, and pi is
            // tested before the variables, so it cannot be redefined.
            if (eat("(")) return call(name);
            if (name == "pi") return kPi;
            double v = 0;
            if (!vars_(name, v)) fail("unknown variable '" + name + "'");
            return v;
        }
        fail(std::string("unexpected '") + c + "'");
    }

    double call(const std::string& name) {
        std::vector<double> a;
        if (!eat(")")) {
            for (;;) {
                a.push_back(orExpr());
                if (eat(")")) break;
                if (!eat(",")) fail("expected ',' or ')' in call of " + name);
            }
        }
        // Has to run before a[...] is read, since the argument list may be empty or short.
        auto need = [&](size_t lo, size_t hi) {
            if (a.size() < lo || a.size() > hi) fail("wrong number of arguments to " + name);
        };
        const double rad = kPi / 180.0;
        if (name == "sin") {
            need(1, 1);
            return std::sin(a[0] * rad);
        }
        if (name == "cos") {
            need(1, 1);
            return std::cos(a[0] * rad);
        }
        if (name == "atan2") {
            need(2, 2);
            // y comes first, and the result is in degrees to match sin and cos: atan2(1, 0) is 90.
            return std::atan2(a[0], a[1]) / rad;
        }
        if (name == "sqrt") {
            need(1, 1);
            return std::sqrt(std::max(0.0, a[0]));
        }
        if (name == "abs") {
            need(1, 1);
            return std::fabs(a[0]);
        }
        if (name == "floor") {
            need(1, 1);
            return std::floor(a[0]);
        }
        if (name == "round") {
            need(1, 1);
            return std::round(a[0]);
        }
        if (name == "pow") {
            need(2, 2);
            return std::pow(a[0], a[1]);
        }
        if (name == "min") {
            need(1, 64);
            return *std::min_element(a.begin(), a.end());
        }
        if (name == "max") {
            need(1, 64);
            return *std::max_element(a.begin(), a.end());
        }
        if (name == "clamp") {
            need(3, 3);
            // If the bounds are crossed the last argument wins: clamp(5, 8, 3) is 3.
            return std::min(std::max(a[0], a[1]), a[2]);
        }
        if (name == "lerp") {
            need(3, 3);
            return a[0] + (a[1] - a[0]) * a[2];
        }
        if (name == "ease") {
            need(1, 1);
            double t = std::min(std::max(a[0], 0.0), 1.0);
            // Flat at both ends and steepest in the middle: 0.25 gives 0.0625 * 2.5 = 0.15625.
            return t * t * (3 - 2 * t);
        }
        if (name == "pulse") {  // 0 -> 1 -> 0 over t in [0, 1]
            need(1, 1);
            double t = std::min(std::max(a[0], 0.0), 1.0);
            return std::sin(t * kPi);
        }
        if (name == "pick") {
            need(2, 64);
            // a[0] is the choice, so the values begin at index 1. The rounded choice is held
            // inside the list: pick(9, 10, 20) gives 20.
            long k = std::lround(a[0]);
            k = std::max(1L, std::min(k, static_cast<long>(a.size() - 1)));
            return a[static_cast<size_t>(k)];
        }
        if (name == "rnd") {
            need(1, 2);
            return hashNoise(a[0], a.size() > 1 ? a[1] : 0.0);
        }
        fail("unknown function '" + name + "'");
    }

    const std::string& s_;
    const VarLookup& vars_;
    size_t pos_ = 0;
};

}  // namespace

double hashNoise(double x, double y) {
    // Integer hash of the two inputs (scaled so that nearby values differ).
    auto bits = [](double v) { return static_cast<uint64_t>(static_cast<int64_t>(std::llround(v * 1000.0))); };
    // Inputs are rounded to thousandths, so 0.0001 and 0.0002 give the same noise. Unsigned
    // arithmetic wraps around, which the mixing relies on.
    uint64_t h = bits(x) * 0x9E3779B97F4A7C15ull ^ (bits(y) + 0x632BE59BD9B4E019ull);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 33;
    // The top 53 bits fit a double exactly, which keeps the quotient below 1.
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53);
}

double evalExpr(const std::string& text, const VarLookup& vars) {
    Parser p(text, vars);
    return p.parse();
}

}  // namespace artgen
