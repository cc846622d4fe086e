// TEMPORARY: the level map's heads-up display and windows come with their own screen
// work; until then each handler does nothing, so the map links and runs without them.
#include "LevelsScene.h"

using namespace engine;

void LevelsScene::refreshHud() {}
void LevelsScene::setupCSBwin() {}
void LevelsScene::menuClickCoronaCallback(Ref*) {}
void LevelsScene::menuClickReportCallback(Ref*) {}
void LevelsScene::menuClickSettingCallback(Ref*) {}
void LevelsScene::menuClickExitCallback(Ref*) {}
void LevelsScene::menuAddLifeCallback(Ref*) {}
void LevelsScene::menuAddGoldCallback(Ref*) {}
void LevelsScene::menuMenuCallback(Ref*) {}
void LevelsScene::showDailyReword() {}
void LevelsScene::menuClickCloseCallback(Ref*) {}
void LevelsScene::menuClickHarvestCallback(Ref*) {}
void LevelsScene::showCorona() {}
void LevelsScene::menuCloseCoronaCallback(Ref*) {}
void LevelsScene::menuBeginCoronaCallback(Ref*, int) {}
void LevelsScene::spinCoronaCallback(std::string) {}
void LevelsScene::menuMoreGameCallback(Ref*) {}
void LevelsScene::showAdScene() {}
void LevelsScene::menuClickAdCallback(Ref*, int) {}
void LevelsScene::closeAdScene(Ref*) {}
void LevelsScene::menuMoreCallback(Ref*) {}
void LevelsScene::showUnlock() {}
void LevelsScene::menuUnlockLevelCallback(Ref*) {}
void LevelsScene::menuCancelUnlockCallback(Ref*) {}
void LevelsScene::disapperUnlock() {}
void LevelsScene::UnlockLevel() {}
void LevelsScene::menuClickMusic(Ref*) {}
void LevelsScene::menuClickSound(Ref*) {}
void LevelsScene::menuClickFacebook(Ref*) {}
void LevelsScene::menuClickNotification(Ref*) {}
void LevelsScene::menuClickSettingArrow(Ref*) {}
void LevelsScene::menuClickTwitter(Ref*) {}
void LevelsScene::menuClickGooglePlus(Ref*) {}
void LevelsScene::menuClickShareToFacebook(Ref*) {}
void LevelsScene::menuClickShareToTwitter(Ref*) {}
void LevelsScene::setupSettingWin() {}
