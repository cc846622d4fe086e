#pragma once
// Small helpers that make the files engine tests read (pictures, text files).
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/jpeg.h"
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

// A w x h picture of one grey.
inline std::string writeJpeg(const std::string& path, int w, int h) {
    std::string dir = path.substr(0, path.find_last_of('/'));
    engine::FileUtils::getInstance()->createDirectory(dir);
    std::string bytes = toolcommon::encodeJpeg(
        w, h, [w](int, unsigned char* rgb) { std::fill(rgb, rgb + static_cast<size_t>(w) * 3, 200); });
    engine::FileUtils::getInstance()->writeStringToFile(bytes, path);
    return path;
}

}  // namespace enginetest
