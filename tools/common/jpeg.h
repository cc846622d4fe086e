// JPEG encoding for the art tool and the tests that need a picture file (libjpeg).
#pragma once

#include <functional>
#include <string>

namespace toolcommon {

struct JpegOptions {
    int quality = 75;             // libjpeg's own default
    bool optimizeCoding = false;  // smaller files for a slower encode
    bool progressive = false;
};

// Fills row y of the picture: width * 3 bytes of 8-bit RGB.
using JpegRowSource = std::function<void(int y, unsigned char* rgb)>;

// A width x height picture as JPEG bytes; empty when libjpeg refuses it (a zero or too large size).
std::string encodeJpeg(int width, int height, const JpegRowSource& row, const JpegOptions& options = {});

}  // namespace toolcommon
