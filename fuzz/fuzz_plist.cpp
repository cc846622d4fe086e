// Property lists, and the same text as a sprite sheet over a small picture.
#include "FuzzSupport.h"
#include "engine/SpriteFrameCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->getValueMapFromData(reinterpret_cast<const char*>(data), size, "fuzz.plist");
    // The map above is parsed straight from memory, while the list reader and the sprite frames
    // below take a path, so both read this one file.
    const std::string path = fuzzsupport::write("sheet.plist", data, size);
    files->getValueVectorFromFile(path);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    engine::Texture2D* texture =
        engine::Director::getInstance()->getTextureCache()->addImage(fuzzsupport::folder() + "tiles.png");
    frames->addSpriteFramesWithFile(path, texture);
    // The frame cache is a single instance, so frames left in it would still be there for the next
    // input.
    frames->removeSpriteFrames();
    fuzzsupport::endOfInput();
    return 0;
}
