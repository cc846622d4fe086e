// The font list: one bitmap font per line, "name key=value ...".
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fontgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct FontRecipe {
    std::string name;              // output base name: <name>.fnt and <name>.png
    std::string fontFile;          // TrueType file, bare name or path
    int size = 0;                  // pixel size handed to FreeType
    std::vector<uint32_t> glyphs;  // code points, ascending, no duplicates
    Rgba fillTop;                  // vertical gradient over the cap height
    Rgba fillBottom;
    Rgba outline;
    int stroke = 0;  // outline width in pixels, 0 for none
    int line = 0;    // source line, for messages
};

// Thrown for any fault in the list; what() is "<file>:<line>: <message>".
class ListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<FontRecipe> parseFontList(std::istream& in, const std::string& fileName);

// The named glyph sets; returns false for an unknown name.
bool glyphSet(const std::string& name, std::vector<uint32_t>& out);

}  // namespace fontgen
