// TEMPORARY: stands in for the LevelsScene screen.
#include "LevelsScene.h"

#include "RoundState.h"
#include "TipScene.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

using namespace engine;

Scene* LevelsScene::createScene() {
    Scene* scene = Scene::create();
    if (LevelsScene* layer = LevelsScene::create()) scene->addChild(layer);
    return scene;
}

bool LevelsScene::init() {
    if (!Layer::init()) return false;
    setName("LevelsScene");
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) { if (fillRoundState(1)) Director::getInstance()->replaceScene(TipScene::createScene()); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
