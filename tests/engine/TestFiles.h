/*
 * Writes small text, PNG and JPEG files for tests to load. Each helper creates the target folder,
 * writes the file and returns the path it was given, so a call can stand directly as an argument.
 * The picture contents are fixed by position or constant, so a test can work out the pixels it
 * should read.
 */
#pragma once
// Small helpers that make the files engine tests read (pictures, text files).
#include <png.h>

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "engine/FileUtils.h"

namespace enginetest {

// The path needs a '/', because the part before the last one is taken as the folder to create.
inline std::string writeText(const std::string& path, const std::string& text) {
    std::string dir = path.substr(0, path.find_last_of('/'));
    engine::FileUtils::getInstance()->createDirectory(dir);
    engine::FileUtils::getInstance()->writeStringToFile(text, path);
    return path;
}

// A w x h picture whose pixel (x, y) is (x, y, 7, 255).
inline std::string writePng(const std::string& path, int w, int h) {
    std::string dir = path.substr(0, path.find_last_of('/'));
    engine::FileUtils::getInstance()->createDirectory(dir);
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Coordinates wrap at 256, so pixel 256 looks like pixel 0.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 7;
            p[3] = 255;
        }
    }
    png_image img{};
    // libpng's simplified interface expects a zeroed struct with its version set.
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr);
    return path;
}

inline std::string writeJpeg(const std::string& path, int w, int h) {
    std::string dir = path.substr(0, path.find_last_of('/'));
    engine::FileUtils::getInstance()->createDirectory(dir);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the colour space, so that is set first.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // One grey row serves for the whole picture.
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3, 200);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing writes out the buffered data, so it must come before the file is closed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return path;
}

}  // namespace enginetest
