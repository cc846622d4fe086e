/*
 * Puts each test on the same starting state and gives it shortcuts into the game. SetUp builds the
 * harness and then resets game state held in statics, which would otherwise carry over from one
 * test to the next; TearDown clears it again and lets the harness go last. Progress and stars are
 * written through the game's own storage, so a test stores them before openMap builds the map that
 * shows them. The position helpers go through the island's own transform and so follow wherever it
 * currently stands.
 */
#include "front_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "KernelGame.h"
#include "Level.h"
#include "LevelsScene.h"
#include "MainScene.h"
#include "RoundState.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"
#include "screens/screens_support.h"

using namespace engine;

namespace front_test {

void FrontTest::SetUp() {
    testkit::HarnessOptions options = screens_support::gameResources();
    harness = std::make_unique<testkit::Harness>(options);
    Level::resetLevelsForTest();
    resetRoundState();
    TopGame::m_last_play_level = 0;
    MainScene::do_exit = false;
    KernelGame::sound_on = true;
    KernelGame::music_on = true;
    srand48(15);
    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
}

void FrontTest::TearDown() {
    Director::getInstance()->reset();
    purchase::resetEconomyState();
    resetRoundState();
    TopGame::m_last_play_level = 0;
    MainScene::do_exit = false;
    harness.reset();
}

void FrontTest::loadSheets() {
    for (const char* sheet : {"animation_1", "animation_2", "animation_3", "flowers", "ui", "UiSmall1"}) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist",
                                                                 std::string(sheet) + ".png");
    }
}

void FrontTest::storeProgress(int current, int click) {
    StageFileUtils::saveIntegerDataToSD("SD_CURR_LEVEL_1.0", current);
    UserInfo::setClickLevel(click);
}

void FrontTest::storeStars(int level, int stars) {
    char key[40];
    // Level 7 gives the key SD_LEVEL_SCORE_1_7; the 17-character prefix, the longest int and the
    // terminator fit in 40 bytes.
    std::snprintf(key, sizeof key, "SD_LEVEL_SCORE_1_%d", level);
    StageFileUtils::saveIntegerDataToSD(key, stars);
}

LevelsScene* FrontTest::openMap() {
    loadSheets();
    Director* director = Director::getInstance();
    Scene* scene = LevelsScene::createScene();
    // Replacing a running scene lets a test open the map repeatedly.
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    step();
    return runningLayer<LevelsScene>();
}

std::string FrontTest::runningName() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return "";
    return scene->getChildren().front()->getName();
}

Vec2 FrontTest::onIsland(LevelsScene* map, int island, const Vec2& local) const {
    return map->m_islands[island]->convertToWorldSpace(local);
}

Vec2 FrontTest::buttonOnScreen(LevelsScene* map, int level) const {
    // Levels count from 1, rows from 0: level 21 is row 20.
    Level* row = Level::getLevels()[level - 1];
    return onIsland(map, (level - 1) / 20, row->button->getPosition());
}

}  // namespace front_test
