
#include <charconv>
#include <cstdio>

#include "BoxType.h"
#include "Box.h"
#include "DialogKit.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "Utils.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

namespace DialogKit {

// The bounds are tested upwards and include their own level: 20 gives "bg_m1.jpg", 21 gives
// "bg_m2.jpg". Zero and negative levels fall to the first picture, and anything above 85 to the
// last.
const char* levelBackgroundName(int level) {
    if (level <= 20) return "bg_m1.jpg";
    if (level <= 50) return "bg_m2.jpg";
    if (level <= 70) return "bg_m3.jpg";
    if (level <= 85) return "bg_m4.jpg";
    return "bg_m5.jpg";
}

std::string targetIconFrame(int type) {
    // The buffer starts zeroed, so a first byte that is still zero after the call means no piece
    // frame was written for this type.
    char frame[32] = {};
    Box::GetBoxSpName(type, frame);
    if (frame[0]) return frame;
    // cell layers collected as targets have no piece frame of their own
    switch (type) {
        case BOX_TYPE_CAT: return "target_cat.png";
        case BOX_TYPE_WORM: return "target_worm.png";
        case BOX_TYPE_ICE: return "target_ice.png";
        default: return "";
    }
}

bool showTargetIcon(engine::Node* icon, int type, const char* screen) {
    std::string frame = targetIconFrame(type);
    auto* sprite = dynamic_cast<engine::Sprite*>(icon);
    engine::SpriteFrame* picture =
        frame.empty() ? nullptr : engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    if (!sprite || !picture) {
        // The ending tells the two failures apart: "has no icon node" when the node is null or no
        // sprite, "has no icon" when the picture is absent.
        engine::log("%s: target type %d has no icon%s", screen, type, sprite ? "" : " node");
        return false;
    }
    sprite->setSpriteFrame(picture);
    return true;
}

void addBackdrop(engine::Layer* layer, const char* picture, float scale, int z) {
    engine::Sprite* bg = engine::Sprite::create(picture);
    if (!bg) return;
    engine::Director* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    bg->setPosition(director->getVisibleOrigin() + engine::Vec2(size.width / 2, size.height / 2));
    bg->setColor(engine::Color3B(66, 66, 66));
    bg->setScale(scale);
    layer->addChild(bg, z);
}

void addSnapshot(engine::Scene* scene, engine::RenderTexture* snapshot, bool flip) {
    engine::Sprite* picture =
        snapshot && snapshot->getTexture() ? engine::Sprite::createWithTexture(snapshot->getTexture()) : nullptr;
    if (!picture) picture = engine::Sprite::create();
    engine::Size size = engine::Director::getInstance()->getVisibleSize();
    picture->setPosition(size.width / 2, size.height / 2);
    picture->setFlippedY(flip);
    picture->setColor(engine::Color3B(66, 66, 66));
    scene->addChild(picture);
}

void playEffect(const char* file) {
    if (KernelGame::sound_on) engine::Audio::getInstance()->playEffect(file);
}

void playClick() { playEffect("btn_click.mp3"); }

void pressButton(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    if (engine::ActionInterval* press = MyAnimation::getAction(ACTION_PRESS, node->getScale())) node->runAction(press);
}

engine::ui::Widget* onClick(engine::Node* root, const char* name, std::function<void(engine::Ref*)> handler,
                            const char* screen) {
    auto* widget = dynamic_cast<engine::ui::Widget*>(Utils::seekNodeByName(root, name));
    if (!widget) {
        engine::log("%s: the scene file has no button \"%s\"", screen, name);
        return nullptr;
    }
    widget->addClickEventListener(std::move(handler));
    return widget;
}

void setText(engine::Node* label, const std::string& text) {
    // Casting a null pointer yields null, so callers may pass a label they never found.
    if (auto* bm = dynamic_cast<engine::ui::TextBMFont*>(label)) bm->setString(text);
}

void setNumber(engine::Node* label, int value) {
    // the play screen sets its numbers every frame: no formatting call
    char text[16];
    // std::to_chars writes no terminating zero, hence the string built from the range. The longest
    // 32-bit value, -2147483648, takes 11 characters, so 16 suffice.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    setText(label, std::string(text, end));
}

}  // namespace DialogKit
