/*
 * Pushes one of three named screens onto the director's scene stack straight after the launch.
 * With no level scene to lie beneath it, the function first loads sprite sheets, copies the saved
 * music and sound settings into KernelGame and puts an empty scene in place. An unknown name is
 * refused before any of this, so a false result leaves the scenes untouched.
 */
#include "ScreenStart.h"

#include "BuyGoldScene.h"
#include "GetLifeScene.h"
#include "KernelGame.h"
#include "SettingScene.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Transition.h"

bool isScreenName(const std::string& name) { return name == "coins" || name == "lives" || name == "settings"; }

bool openScreenDirectly(const std::string& name, bool overLevel) {
    if (!isScreenName(name)) {
        engine::log("quillonde: no screen '%s' (coins, lives or settings)", name.c_str());
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    if (!overLevel) {
        // What the loading screen would have registered and read; an empty stage beneath.
        for (const char* sheet : {"flowers.plist", "animation_1.plist", "animation_2.plist", "animation_3.plist",
                                  "ui.plist", "UiSmall1.plist"}) {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        KernelGame::music_on = UserInfo::getMusic();
        KernelGame::sound_on = UserInfo::getSound();
        director->replaceScene(engine::Scene::create());
    }
    // The name was checked above, so the final else can only mean settings. The fades get a
    // duration of 0: the shops come up without a visible transition.
    if (name == "coins") director->pushScene(engine::TransitionFade::create(0, BuyGoldScene::createScene()));
    else if (name == "lives") director->pushScene(engine::TransitionFade::create(0, GetLifeScene::createScene()));
    else director->pushScene(SettingScene::scene(nullptr, true));
    engine::log("quillonde: %s screen opened", name.c_str());
    return true;
}
