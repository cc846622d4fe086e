// Places glyph cells on one page: shelves, tallest first, power-of-two page sides.
#pragma once

#include <stdexcept>
#include <vector>

#include "glyph_render.h"

namespace fontgen {

struct PageSize {
    int width = 0, height = 0;
};

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets each glyph's x and y; keeps `spacing` empty pixels between cells.
PageSize packGlyphs(std::vector<Glyph>& glyphs, int spacing, int maxSide = 2048);

}  // namespace fontgen
