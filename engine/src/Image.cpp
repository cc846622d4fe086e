#include "engine/Image.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <csetjmp>
#include <cstring>

#include "engine/FileUtils.h"

namespace engine {
namespace {

// The game's largest picture is far below this; a header asking for more is refused
// before anything is allocated.
constexpr uint32_t kMaxSide = 4096;
constexpr uint64_t kMaxPixels = uint64_t(kMaxSide) * kMaxSide;
// deflate never packs more than 1032 bytes into one; a little slack for the stream's framing.
constexpr uint64_t kMaxInflateRatio = 1032;

bool sizeInRange(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Before any pixel buffer exists: the header's size within bounds, and enough compressed
// image data in the file to fill that many pixels at all.
bool pngPlausible(const unsigned char* data, size_t size, std::string& error) {
    // signature (8), IHDR length and type (8), width, height, depth, colour type
    if (size < 8 + 8 + 13 + 4 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = "bad PNG: no header";
        return false;
    }
    const uint64_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    if (!sizeInRange(w, h)) {
        error = "PNG size out of range";
        return false;
    }
    const unsigned depth = data[24], colour = data[25];
    const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const uint64_t rawBytes = w * h * channels * depth / 8;  // a lower bound, filter bytes aside
    uint64_t idat = 0;
    for (size_t at = 8; at + 8 <= size;) {
        const uint64_t length = bigEndian32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) idat += length;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    if (idat * kMaxInflateRatio + 1024 < rawBytes) {
        error = "bad PNG: too little image data for its size";
        return false;
    }
    return true;
}

bool decodePng(const unsigned char* data, size_t size, Image& out, std::string& error) {
    if (!pngPlausible(data, size, error)) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        error = std::string("bad PNG: ") + img.message;
        return false;
    }
    if (!sizeInRange(img.width, img.height)) {
        png_image_free(&img);
        error = "PNG size out of range";
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        error = std::string("bad PNG: ") + img.message;
        png_image_free(&img);
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba = std::move(pixels);
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings are data the decoder had to make up: a picture cut short (libjpeg pads it
// with grey) or damaged. Either is a failure, not a loaded picture.
void jpegWarning(j_common_ptr cinfo, int level) {
    if (level < 0) jpegErrorExit(cinfo);
}

// Working memory a picture of w x h may need (a progressive one keeps all its
// coefficients), beside the RGBA result; anything above is refused by libjpeg itself.
constexpr long kJpegWorkingMemory = 160L << 20;

// Kept apart from the caller so nothing with a destructor lives across setjmp.
bool decodeJpegInto(const unsigned char* data, size_t size, int& w, int& h, std::vector<uint8_t>& pixels,
                    char* message) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegWarning;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    cinfo.mem->max_memory_to_use = kJpegWorkingMemory;
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeInRange(cinfo.image_width, cinfo.image_height)) {
        std::strncpy(message, "JPEG size out of range", JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Huffman coding spends at least one bit on each 8 x 8 block, so a file this short cannot
    // hold that many pixels: refused before the decoder sets up its buffers.
    if (!cinfo.arith_code && uint64_t(size) * 512 < uint64_t(cinfo.image_width) * cinfo.image_height) {
        std::strncpy(message, "too little image data for its size", JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    w = static_cast<int>(cinfo.output_width);
    h = static_cast<int>(cinfo.output_height);
    pixels.resize(static_cast<size_t>(w) * h * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool Image::decode(const unsigned char* data, size_t size, std::string& error) {
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, pngSig, 8) == 0) return decodePng(data, size, *this, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        char message[JMSG_LENGTH_MAX] = {0};
        int w = 0, h = 0;
        std::vector<uint8_t> pixels;
        if (!decodeJpegInto(data, size, w, h, pixels, message)) {
            error = std::string("bad JPEG: ") + message;
            return false;
        }
        width = w;
        height = h;
        rgba = std::move(pixels);
        return true;
    }
    error = size == 0 ? "empty file" : "neither PNG nor JPEG";
    return false;
}

bool Image::load(const std::string& path, std::string& error) {
    std::vector<unsigned char> data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty()) {
        error = "cannot read file";
        return false;
    }
    return decode(data.data(), data.size(), error);
}

}  // namespace engine
