// TEMPORARY: stands in for the TipScene screen.
#include "TipScene.h"

#include "GameScene.h"
#include "engine/Transition.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

using namespace engine;

Scene* TipScene::createScene() {
    Scene* scene = Scene::create();
    if (TipScene* layer = TipScene::create()) scene->addChild(layer);
    return scene;
}

bool TipScene::init() {
    if (!Layer::init()) return false;
    setName("TipScene");
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) { Director::getInstance()->replaceScene(TransitionFade::create(0.2f, GameScene::createScene())); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
