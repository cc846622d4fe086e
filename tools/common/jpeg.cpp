/*
 * Compresses RGB rows, pulled one at a time from a callback, into a JPEG held in memory.
 * encodeJpeg owns the Encoder and its one-row buffer, and encode drives libjpeg in the order it
 * demands. A fatal libjpeg error jumps back into encode, which returns false, and the result is
 * then an empty string.
 */
#include "common/jpeg.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace toolcommon {

namespace {

// libjpeg's own error exit ends the process; this one returns to the encoder instead.
struct ErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to base, and returnToEncoder casts
    // it to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf back;
};

[[noreturn]] void returnToEncoder(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
}

// Lives outside the function that calls setjmp, so nothing in it is lost by the jump back.
struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> line;
};

bool encode(Encoder& e, int width, int height, const JpegRowSource& row, const JpegOptions& options) {
    e.info.err = jpeg_std_error(&e.errors.base);
    e.errors.base.error_exit = returnToEncoder;
    // Armed before jpeg_create_compress, since that call can already take the error exit.
    if (setjmp(e.errors.back)) return false;
    jpeg_create_compress(&e.info);
    jpeg_mem_dest(&e.info, &e.out, &e.size);
    e.info.image_width = static_cast<JDIMENSION>(width);
    e.info.image_height = static_cast<JDIMENSION>(height);
    e.info.input_components = 3;
    e.info.in_color_space = JCS_RGB;
    // Reads in_color_space and resets the coding settings, so it comes after the input fields and
    // before quality and options.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, options.quality, TRUE);
    if (options.optimizeCoding) e.info.optimize_coding = TRUE;
    if (options.progressive) jpeg_simple_progression(&e.info);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        row(static_cast<int>(e.info.next_scanline), e.line.data());
        JSAMPROW rows[1] = {e.line.data()};
        jpeg_write_scanlines(&e.info, rows, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

std::string encodeJpeg(int width, int height, const JpegRowSource& row, const JpegOptions& options) {
    // Stops negative sizes before the cast to unsigned JDIMENSION, where -1 would become a huge
    // width.
    if (width <= 0 || height <= 0) return {};
    Encoder e;
    e.line.resize(static_cast<size_t>(width) * 3);
    bool ok = encode(e, width, height, row, options);
    std::string bytes = ok ? std::string(reinterpret_cast<const char*>(e.out), e.size) : std::string();
    jpeg_destroy_compress(&e.info);
    std::free(e.out);
    return bytes;
}

}  // namespace toolcommon
