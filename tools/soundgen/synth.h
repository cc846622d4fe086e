// Renders a recipe to 16-bit mono PCM.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "recipe.h"

namespace soundgen {

class SynthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The same recipe and seed give the same samples, on every machine.
std::vector<int16_t> render(const Recipe& recipe, uint64_t seed);

}  // namespace soundgen
