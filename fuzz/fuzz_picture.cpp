// Pictures (PNG and JPEG), as the texture loader decodes them, and as a headless run reads
// only their size from the header; a size read must be the decoder's.
#include <string>

#include "FuzzSupport.h"
#include "PictureSize.h"
#include "engine/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    std::string error;
    const bool decoded = image.decode(data, size, error);
    if (decoded && image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        __builtin_trap();
    int w = 0, h = 0;
    if (engine::readPictureSize(fuzzsupport::write("picture", data, size), w, h, error) && decoded &&
        (w != image.width || h != image.height))
        __builtin_trap();
    return 0;
}
