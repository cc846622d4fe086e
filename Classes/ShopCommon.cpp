#include "ShopCommon.h"

#include "KernelGame.h"
#include "MyAnimation.h"
#include "Utils.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/Widget.h"

namespace shop {

void loadSheet()
{
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("shops.plist");
}

void playSound(const char* file)
{
    if (KernelGame::sound_on)
        engine::Audio::getInstance()->playEffect(file);
}

void press(engine::Ref* sender)
{
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    if (engine::ActionInterval* action = MyAnimation::getAction(ACTION_PRESS, node->getScale()))
        node->runAction(action);
}

engine::ui::Widget* wireButton(const char* screen, engine::Node* root, const char* name,
                            std::function<void(engine::Ref*)> handler)
{
    auto* widget = dynamic_cast<engine::ui::Widget*>(Utils::seekNodeByName(root, name));
    if (!widget) {
        engine::log("%s: the scene file has no button \"%s\"", screen, name);
        return nullptr;
    }
    widget->addClickEventListener(std::move(handler));
    return widget;
}

void popIn(engine::Node* root)
{
    root->setScale(0.1f);
    engine::Action* action = root->runAction(engine::Sequence::create(
        engine::CallFunc::create([] { playSound("popup.mp3"); }), MyAnimation::getAction(ACTION_POPUP_OPEN, 1.0f),
        nullptr));
    if (action)
        action->setTag(kPopInTag);
}

}  // namespace shop
