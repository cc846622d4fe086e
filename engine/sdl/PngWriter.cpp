/*
 * Writes an RGBA picture to a PNG file through libpng and removes the file again when writing
 * fails. writePng() checks the picture and owns the file, while writeRows() drives libpng, whose
 * errors come back by longjmp with their message left in `reason`.
 */
#include <png.h>

#include <cstdio>

#include "engine/sdl/Offscreen.h"

namespace engine {
namespace sdl {
namespace {

// libpng does not allow its error handler to return, so this jumps to the setjmp in writeRows()
// once the message is copied.
void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Kept apart from writePng so no C++ object lives across the longjmp.
bool writeRows(FILE* file, const Image& image, std::string& reason) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, pngError, pngWarning);
    if (!png) {
        reason = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "out of memory";
        return false;
    }
    // Errors from the calls below land here. Both structs were made before this point, so their
    // pointers are still valid to destroy after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * image.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string* error) {
    std::string reason;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        reason = "empty or short picture";
    } else if (FILE* file = std::fopen(path.c_str(), "wb")) {
        bool written = writeRows(file, image, reason);
        // fclose writes out what is still buffered, so a full disk may show only here. Testing
        // `written` afterwards keeps an earlier libpng message from being replaced.
        if (std::fclose(file) != 0 && written) {
            written = false;
            reason = "cannot finish the file";
        }
        if (written) return true;
        std::remove(path.c_str());
    } else {
        reason = "cannot open the file for writing";
    }
    if (error) *error = "'" + path + "': " + reason;
    return false;
}

}  // namespace sdl
}  // namespace engine
