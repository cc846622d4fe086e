#include "LevelStart.h"

#include "GameScene.h"
#include "KernelGame.h"
#include "Level.h"
#include "RoundState.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

bool startLevelDirectly(int n)
{
    // what the loading screen would have registered and read
    for (const char* sheet : {"flowers.plist", "animation_1.plist", "animation_2.plist", "animation_3.plist",
                              "ui.plist", "UiSmall1.plist"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    KernelGame::music_on = UserInfo::getMusic();
    KernelGame::sound_on = UserInfo::getSound();

    if (!fillRoundState(n)) {
        engine::log("quillonde: the level table has no level %d", n);
        return false;
    }
    Level* level = Level::getLevels()[n - 1];

    engine::Director::getInstance()->replaceScene(GameScene::createScene());
    engine::log("quillonde: level %d started (%d moves, %d targets)", n, level->moves, level->targetNum);
    return true;
}
