#include "LevelStart.h"

#include "GameScene.h"
#include "KernelGame.h"
#include "Level.h"
#include "RoundState.h"
#include "TipScene.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

void prepareWithoutLoadingScreen() {
    for (const char* sheet : {"flowers.plist", "animation_1.plist", "animation_2.plist", "animation_3.plist",
                              "ui.plist", "UiSmall1.plist"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    KernelGame::music_on = UserInfo::getMusic();
    KernelGame::sound_on = UserInfo::getSound();
}

namespace {

// The loading screen's part, and the round state the level map fills on a tap of the
// level's button. Null (logged) for a level the table lacks.
Level* prepareLevel(int n) {
    prepareWithoutLoadingScreen();
    if (!fillRoundState(n)) {
        engine::log("quillonde: the level table has no level %d", n);
        return nullptr;
    }
    return Level::getLevels()[n - 1];
}

}  // namespace

bool openLevelStart(int n) {
    Level* level = prepareLevel(n);
    if (!level) return false;
    // as the level map does: its own scene replaced, with no transition
    engine::Director::getInstance()->replaceScene(TipScene::createScene());
    engine::log("quillonde: level %d waits at its start dialog (%d moves, %d targets)", n, level->moves,
                level->targetNum);
    return true;
}

bool startLevelDirectly(int n) {
    Level* level = prepareLevel(n);
    if (!level) return false;
    engine::Director::getInstance()->replaceScene(GameScene::createScene());
    engine::log("quillonde: level %d started (%d moves, %d targets)", n, level->moves, level->targetNum);
    return true;
}
