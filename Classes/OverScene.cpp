// TEMPORARY: stands in for the result dialog.
#include "OverScene.h"

#include "TopGame.h"
#include "engine/Log.h"

using namespace engine;

Scene* OverScene::createScene() {
    Scene* scene = Scene::create();
    if (OverScene* layer = OverScene::create()) scene->addChild(layer);
    return scene;
}

bool OverScene::init() {
    if (!Layer::init()) return false;
    setName("OverScene");
    log("OverScene: level %d %s with %d stars and %d points", TopGame::m_level, TopGame::win ? "won" : "lost",
        TopGame::m_star, TopGame::m_game_score_sum);
    return true;
}
