// TEMPORARY: stands in for the coin shop.
#include "BuyGoldScene.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

using namespace engine;

Scene* BuyGoldScene::createScene() {
    Scene* scene = Scene::create();
    if (BuyGoldScene* layer = BuyGoldScene::create()) scene->addChild(layer);
    return scene;
}

bool BuyGoldScene::init() {
    if (!Layer::init()) return false;
    setName("BuyGoldScene");
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) { Director::getInstance()->popScene(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
