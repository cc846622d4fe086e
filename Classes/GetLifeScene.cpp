// TEMPORARY: stands in for the GetLifeScene screen.
#include "GetLifeScene.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

using namespace engine;

Scene* GetLifeScene::createScene() {
    Scene* scene = Scene::create();
    if (GetLifeScene* layer = GetLifeScene::create()) scene->addChild(layer);
    return scene;
}

bool GetLifeScene::init() {
    if (!Layer::init()) return false;
    setName("GetLifeScene");
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) { Director::getInstance()->popScene(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
