// TEMPORARY: stands in for the settings dialog.
#include "SettingScene.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

using namespace engine;

Scene* SettingScene::scene(RenderTexture* snapshot, bool flip) {
    Scene* scene = Scene::create();
    SettingScene* layer = SettingScene::create();
    if (!layer) return scene;
    scene->addChild(layer);
    if (snapshot && snapshot->getTexture()) {
        Sprite* picture = Sprite::createWithTexture(snapshot->getTexture());
        if (picture) {
            Size size = Director::getInstance()->getVisibleSize();
            picture->setPosition(size.width / 2, size.height / 2);
            picture->setFlippedY(flip);
            layer->addChild(picture);
        }
    }
    return scene;
}

bool SettingScene::init() {
    if (!Layer::init()) return false;
    setName("SettingScene");
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) { Director::getInstance()->popScene(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
