// Scene files (the JSON ".csb" of the screens): the node tree and its timeline.
#include "FuzzSupport.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::write("scene.csb", data, size);
    engine::SceneFile::createNode(path);
    engine::SceneFile::createTimeline(path);
    fuzzsupport::endOfInput();
    return 0;
}
