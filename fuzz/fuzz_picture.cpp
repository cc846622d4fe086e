// Pictures (PNG and JPEG), as the texture loader decodes them.
#include <string>

#include "engine/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    std::string error;
    if (image.decode(data, size, error) &&
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        __builtin_trap();
    return 0;
}
