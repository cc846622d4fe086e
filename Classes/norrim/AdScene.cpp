#include "norrim/AdScene.h"

#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "norrim/SDK.h"

namespace norrim {

engine::Scene* AdScene::scene(engine::Menu* menu) {
    engine::Scene* scene = engine::Scene::create();
    AdScene* layer = AdScene::create();
    if (!scene || !layer) return scene;
    if (menu) layer->addChild(menu, 1);
    scene->addChild(layer);
    return scene;
}

bool AdScene::init() {
    if (!Layer::init()) return false;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::MenuItemImage* close = engine::MenuItemImage::create(
        "btn_close.png", "btn_close.png", [this](engine::Ref* sender) { menuCloseCallback(sender); });
    if (close) {
        close->setPosition(engine::Vec2(visible.width - 50, visible.height - 50));
        engine::Menu* menu = engine::Menu::create(close);
        menu->setPosition(engine::Vec2::ZERO);
        addChild(menu, 2);
    }
    setKeyboardEnabled(true);
    return true;
}

void AdScene::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
    // The promotion closes on code 7 only (the phone's back key, 6, leaves it open, as players know
    // it); the menu key asks for one more promotion.
    int key = static_cast<int>(code);
    if (key == 7) engine::Director::getInstance()->popScene();
    else if (key == 18) SDK::getInstance()->showAd();
}

void AdScene::menuCloseCallback(engine::Ref*) { engine::Director::getInstance()->popScene(); }

}  // namespace norrim
