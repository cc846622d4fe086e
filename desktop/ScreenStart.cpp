/*
 * Pushes one of three screens over the scene beneath it. With overLevel set, it relies on the
 * level's start having loaded the sprite sheets and placed its dialog already.
 */
#include "ScreenStart.h"

#include "BuyGoldScene.h"
#include "GetLifeScene.h"
#include "LevelStart.h"
#include "LevelsScene.h"
#include "SettingScene.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Transition.h"

bool isScreenName(const std::string& name) { return name == "coins" || name == "lives" || name == "settings"; }

bool openScreenDirectly(const std::string& name, bool overLevel) {
    // Checked before any scene changes, so a wrong name leaves the director as it was and the last
    // branch below can only mean settings.
    if (!isScreenName(name)) {
        engine::log("quillonde: no screen '%s' (coins, lives or settings)", name.c_str());
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    if (!overLevel) {
        // The level map beneath, so that closing the screen lands where a player can go on.
        prepareWithoutLoadingScreen();
        director->replaceScene(LevelsScene::createScene());
    }
    if (name == "coins") director->pushScene(engine::TransitionFade::create(0, BuyGoldScene::createScene()));
    else if (name == "lives") director->pushScene(engine::TransitionFade::create(0, GetLifeScene::createScene()));
    else director->pushScene(SettingScene::scene(nullptr, true));
    engine::log("quillonde: %s screen opened", name.c_str());
    return true;
}
