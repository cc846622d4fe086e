/*
 * Gives the dialogs one way to load, open and close a scene-file panel. A dialog calls loadPanel,
 * adds the root to itself and then calls popIn; popOut later shrinks that same root and pops the
 * running scene as its last step. The tag on the opening action links the two, and jellyAfterPopIn
 * runs beside the opening on a delay of its own.
 */
#include "ShopCommon.h"

#include "DialogKit.h"
#include "MyAnimation.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/SceneFile.h"

namespace shop {

namespace {

engine::Vec2 visibleCentre() {
    engine::Director* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    return director->getVisibleOrigin() + engine::Vec2(size.width / 2, size.height / 2);
}

}  // namespace

void loadSheet() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("shops.plist"); }

engine::Node* loadPanel(const char* file, const char* panel) {
    engine::Node* root = engine::SceneFile::createNode(file);
    if (!root) return nullptr;
    root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    root->setPosition(visibleCentre());
    // The screen scale goes on the inner panel because popIn and popOut animate the root's own
    // scale and would overwrite it there.
    if (engine::Node* inner = Utils::seekNodeByName(root, panel)) inner->setScale(VisibleRect::getScale());
    return root;
}

void popIn(engine::Node* root) {
    root->setScale(0.1f);
    engine::Action* action =
        root->runAction(engine::Sequence::create(engine::CallFunc::create([] { DialogKit::playEffect("popup.mp3"); }),
                                                 MyAnimation::getAction(ACTION_POPUP_OPEN, 1.0f), nullptr));
    // popOut looks the opening up by this tag.
    if (action) action->setTag(kPopInTag);
}

void popOut(engine::Node* root, bool withSound) {
    // A close tapped during the opening would otherwise leave two actions driving the root's scale
    // at the same time.
    root->stopActionByTag(kPopInTag);
    engine::FiniteTimeAction* close = MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f);
    // Last in the sequence, so the scene stays until the closing animation has finished.
    engine::FiniteTimeAction* pop = engine::CallFunc::create([] { engine::Director::getInstance()->popScene(); });
    if (withSound)
        root->runAction(engine::Sequence::create(engine::CallFunc::create([] { DialogKit::playEffect("popup.mp3"); }),
                                                 close, pop, nullptr));
    else root->runAction(engine::Sequence::create(close, pop, nullptr));
}

void jellyAfterPopIn(engine::Node* root, const std::vector<engine::Node*>& buttons, bool ownScale) {
    // The callback runs 0.2 seconds later, so it holds counted references: a button removed
    // meanwhile is still a valid object when the loop reaches it.
    std::vector<engine::RefPtr<engine::Node>> held(buttons.begin(), buttons.end());
    root->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f), engine::CallFunc::create([held, ownScale] {
            for (const engine::RefPtr<engine::Node>& button : held) {
                if (!button) continue;
                // With ownScale, a button laid out at 0.8 wobbles around 0.8; otherwise the action
                // is built for 1.0.
                if (engine::ActionInterval* jelly =
                        MyAnimation::getAction(ACTION_JELLY, ownScale ? button->getScale() : 1.0f))
                    button->runAction(jelly);
            }
        }),
        nullptr));
}

}  // namespace shop
