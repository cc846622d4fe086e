// TEMPORARY: stands in for the MainScene screen.
#include "MainScene.h"

#include "LevelsScene.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

using namespace engine;

bool MainScene::do_exit = false;

Scene* MainScene::createScene() {
    Scene* scene = Scene::create();
    if (MainScene* layer = MainScene::create()) scene->addChild(layer);
    return scene;
}

bool MainScene::init() {
    if (!Layer::init()) return false;
    setName("MainScene");
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) { Director::getInstance()->replaceScene(LevelsScene::createScene()); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
