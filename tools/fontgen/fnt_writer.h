// Output: the text .fnt description and the RGBA page PNG, each written whole or not at all.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyph_render.h"
#include "page_pack.h"

namespace fontgen {

class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string fntText(const RenderedFont& font, PageSize page, int spacing, const std::string& pageFile);

// The page image with every glyph cell copied to its place.
std::vector<uint8_t> composePage(const RenderedFont& font, PageSize page);

std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int width, int height);

// Writes to "<path>.tmp" and renames, so a failed run never leaves a half file behind.
void writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace fontgen
