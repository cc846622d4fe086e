// Small arithmetic expressions used in recipe arguments: numbers, variables,
// + - * / %, comparisons, && || !, parentheses and a few functions.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace artgen {

struct ExprError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Looks a variable up; returns false when the name is unknown.
using VarLookup = std::function<bool(const std::string& name, double& value)>;

// Evaluates text as an expression; throws ExprError with a readable message.
double evalExpr(const std::string& text, const VarLookup& vars);

// Deterministic hash noise in [0, 1) for a number (used by rnd()).
double hashNoise(double x, double y);

}  // namespace artgen
