// Bitmap font descriptions (".fnt" text); a page named "tiles.png" loads.
#include "FuzzSupport.h"
#include "engine/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::BMFontConfiguration::createFromText(text, fuzzsupport::folder() + "fuzz.fnt");
    fuzzsupport::endOfInput();
    return 0;
}
