// Tile maps (".tmx"), next to a tile set picture "tiles.png".
#include "FuzzSupport.h"
#include "engine/tilemap/TMXTiledMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::write("map.tmx", data, size);
    engine::TMXTiledMap::create(path);
    fuzzsupport::endOfInput();
    return 0;
}
