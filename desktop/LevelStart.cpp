#include "LevelStart.h"

#include <cstdio>
#include <vector>

#include "GameScene.h"
#include "KernelGame.h"
#include "Level.h"
#include "StageFileUtils.h"
#include "TopGame.h"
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

    Level** levels = Level::getLevels();
    if (n < 1 || n > Level::kLevels || !levels[n - 1]) {
        engine::log("quillonde: the level table has no level %d", n);
        return false;
    }
    Level* level = levels[n - 1];
    char key[40];
    std::snprintf(key, sizeof key, "SD_LEVEL_SCORE_1_%d", n);
    TopGame::m_star = StageFileUtils::getIntegerDataFromSD(key, 0);
    TopGame::m_level = TopGame::m_last_play_level = n;
    TopGame::m_battle = n % 10 == 0;
    TopGame::m_show_num = level->showNum;
    TopGame::m_show = level->show;
    TopGame::m_target_num = level->targetNum;
    TopGame::m_targets = level->targets;
    static std::vector<int> scores;
    scores.assign(level->targetNum > 0 ? level->targetNum : 1, 0);
    TopGame::m_scores = scores.data();
    TopGame::m_moves = TopGame::m_init_moves = level->moves;
    for (int& tool : TopGame::m_init_tool) tool = 0;

    engine::Director::getInstance()->replaceScene(GameScene::createScene());
    engine::log("quillonde: level %d started (%d moves, %d targets)", n, level->moves, level->targetNum);
    return true;
}
