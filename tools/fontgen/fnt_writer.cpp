/*
 * Turns a font whose glyphs already have their page positions into a text description, an RGBA
 * page and PNG bytes, all in memory, and writes finished data to disk. fntText and composePage
 * must get the same font and page size, or the text points at the wrong pixels. Failures of libpng
 * and of writing come out as WriteError.
 */
#include "fnt_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/files.h"

namespace fontgen {

std::string fntText(const RenderedFont& font, PageSize page, int spacing, const std::string& pageFile) {
    std::ostringstream out;
    out << "info face=\"" << font.face << "\" size=" << font.size << " bold=" << (font.bold ? 1 : 0)
        << " italic=" << (font.italic ? 1 : 0)
        << " charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << spacing << "," << spacing
        << "\n";
    out << "common lineHeight=" << font.lineHeight << " base=" << font.base << " scaleW=" << page.width
        << " scaleH=" << page.height << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << pageFile << "\"\n";
    out << "chars count=" << font.glyphs.size() << "\n";
    for (const Glyph& g : font.glyphs) {
        out << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.width << " height=" << g.height
            << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance
            << " page=0 chnl=15\n";
    }
    if (!font.kernings.empty()) {
        out << "kernings count=" << font.kernings.size() << "\n";
        for (const Kerning& k : font.kernings)
            out << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";
    }
    return out.str();
}

std::vector<uint8_t> composePage(const RenderedFont& font, PageSize page) {
    std::vector<uint8_t> rgba(size_t(page.width) * page.height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Clear pixels still carry the background colour, since texture filtering can mix the
        // colour of neighbours into glyph edges.
        rgba[i] = font.background.r;
        rgba[i + 1] = font.background.g;
        rgba[i + 2] = font.background.b;
        rgba[i + 3] = 0;
    }
    // Copies row by row and does not blend; each cell must lie inside the page. On a page 256
    // wide, row 2 of a glyph at (10, 5) starts at byte (7 * 256 + 10) * 4 = 7208.
    for (const Glyph& g : font.glyphs)
        for (int y = 0; y < g.height; ++y)
            std::memcpy(&rgba[(size_t(g.y + y) * page.width + g.x) * 4], &g.rgba[size_t(y) * g.width * 4],
                        size_t(g.width) * 4);
    return rgba;
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but with a null here libpng would fall back to its own stdio
// flush.
void noFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw WriteError("cannot start libpng");
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, so one branch frees the structs for a
    // failed start and for later errors.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw WriteError("PNG encoding failed");
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void writeFileAtomically(const std::string& path, const std::string& data) {
    // errno still holds the cause, as toolcommon keeps it through its cleanup.
    if (!toolcommon::writeFileAtomically(path, data))
        throw WriteError("cannot write '" + path + "': " + std::strerror(errno));
}

}  // namespace fontgen
