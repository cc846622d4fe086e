// Renders one font's glyphs with FreeType: fill gradient plus an optional outline.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "font_list.h"

namespace fontgen {

struct Glyph {
    uint32_t id = 0;
    int width = 0, height = 0;  // cell size in the page, outline included
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;           // place in the page, set by the packer
    std::vector<uint8_t> rgba;  // width * height * 4, straight alpha
};

struct Kerning {
    uint32_t first = 0, second = 0;
    int amount = 0;
};

struct RenderedFont {
    std::string face;
    bool bold = false, italic = false;
    int size = 0, lineHeight = 0, base = 0;
    std::vector<Glyph> glyphs;  // in the order of the recipe's glyph list
    std::vector<Kerning> kernings;
    Rgba background;  // colour of the page's empty pixels (alpha 0)
};

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

RenderedFont renderFont(const FontRecipe& recipe, const std::string& fontPath);

}  // namespace fontgen
