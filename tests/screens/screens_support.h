#pragma once
// What the screens' fixtures set up alike: the built resources and the game's sprite sheets.
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"

namespace screens_support {

// A harness on the build's resources with the game's eight resolution folders.
inline engine::testkit::HarnessOptions gameResources() {
    engine::testkit::HarnessOptions options;
    options.resourceRoot = engine::testkit::Harness::resourcesDir();
    options.resolutionOrder = {"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"};
    return options;
}

// The game's six sprite sheets.
inline void addGameSheets() {
    for (const char* sheet :
         {"flowers.plist", "animation_1.plist", "animation_2.plist", "animation_3.plist", "ui.plist", "UiSmall1.plist"})
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

}  // namespace screens_support
