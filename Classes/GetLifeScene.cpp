#include "GetLifeScene.h"

#include "BuyGoldScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "NodeTags.h"
#include "ShopCommon.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/scenefile/SceneFile.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

const int kRootTag = tags::kDialogRoot;

// Prices are whole coins: the configured price truncated (the configuration check keeps
// it far inside int; anything else counts as unaffordable).
int truncatedPrice(float price)
{
    if (!(price > -2147483520.0f && price < 2147483520.0f))
        return 2147483647;
    return static_cast<int>(price);
}

}  // namespace

Scene* GetLifeScene::createScene()
{
    Scene* scene = Scene::create();
    if (GetLifeScene* layer = GetLifeScene::create())
        scene->addChild(layer);
    return scene;
}

GetLifeScene::~GetLifeScene() = default;

bool GetLifeScene::init()
{
    if (!Layer::init())
        return false;
    setName("GetLifeScene");
    shop::loadSheet();
    Size size = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Vec2 centre = origin + Vec2(size.width / 2, size.height / 2);

    if (Sprite* bg = Sprite::create("bg_m1.jpg")) {
        bg->setPosition(centre);
        bg->setColor(Color3B(66, 66, 66));
        addChild(bg);
    }

    Node* root = SceneFile::createNode("BuyLifeScene.csb");
    if (!root) {
        log("GetLifeScene: BuyLifeScene.csb did not load; the lives shop closes");
        scheduleOnce([this](float) { leave(); }, 0, "GetLifeScene.nofile");
        return true;
    }
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    addChild(root, 0, kRootTag);

    if (Node* panel = Utils::seekNodeByName(root, "buy_life_bg"))
        panel->setScale(VisibleRect::getScale());

    shop::wireButton("GetLifeScene", root, "btn_close", [this](Ref* s) { menuCloseCallback(s); });
    shop::wireButton("GetLifeScene", root, "btn_buy_max", [this](Ref* s) { menuBuyLifeCallback(s, kFullLife); });
    shop::wireButton("GetLifeScene", root, "btn_buy_nolimit",
                  [this](Ref* s) { menuBuyLifeCallback(s, kUnlimitedLife); });
    shop::wireButton("GetLifeScene", root, "btn_buy_10life", [this](Ref* s) { menuBuyLifeCallback(s, kMaxLife); });

    if (Node* badge = Utils::seekNodeByName(root, "life_10life"))
        badge->setVisible(purchaseAPI::getCurMaxLivesSpace() == 5);

    shop::popIn(root);
    root->runAction(Sequence::create(DelayTime::create(0.2f), CallFuncN::create([](Node* r) {
                                         for (const char* name : {"btn_buy_max", "btn_buy_nolimit", "btn_buy_10life"}) {
                                             Node* offer = Utils::seekNodeByName(r, name);
                                             if (!offer)
                                                 continue;
                                             if (ActionInterval* jelly = MyAnimation::getAction(ACTION_JELLY, offer->getScale()))
                                                 offer->runAction(jelly);
                                         }
                                     }),
                                     nullptr));
    return true;
}

void GetLifeScene::onEnter()
{
    Layer::onEnter();
    // Back from the coin shop: the offers take taps again.
    m_covered = false;
}

void GetLifeScene::menuBuyLifeCallback(Ref* sender, int kind)
{
    if (m_closing || m_covered)
        return;
    shop::playSound("btn_click.mp3");
    shop::press(sender);
    const int coins = purchaseAPI::getCoinsCounts("coins");
    const char* prop = nullptr;
    if (kind == kFullLife)
        prop = "FULL_LIFE";
    else if (kind == kUnlimitedLife)
        prop = "UNLIMITED_LIFE";
    else if (kind == kMaxLife && purchaseAPI::getCurMaxLivesSpace() != 10)
        prop = "MAX_LIFE";
    if (!prop)
        return;
    const int price = truncatedPrice(purchaseAPI::getPropPrice(prop));
    if (coins < price) {
        m_covered = true;
        Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
        MyJniHelper::gamePropUse(prop, 1, price);
        return;
    }
    if (!purchaseAPI::usePropsWithPurchase(prop)) {
        // Nothing was bought: the shop stays, so the player sees that nothing happened.
        log("GetLifeScene: the purchase of %s was refused; the shop stays open", prop);
        return;
    }
    leave();
}

void GetLifeScene::menuCloseCallback(Ref*)
{
    if (m_closing || m_covered)
        return;
    Node* root = getChildByTag(kRootTag);
    if (!root) {
        leave();
        return;
    }
    m_closing = true;
    shop::playSound("btn_click.mp3");
    root->stopActionByTag(shop::kPopInTag);
    root->runAction(Sequence::create(MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f),
                                     CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

void GetLifeScene::leave()
{
    if (m_closing)
        return;
    m_closing = true;
    Director::getInstance()->popScene();
}

void GetLifeScene::menuInviteFriendCallback(Ref* sender)
{
    shop::playSound("btn_click.mp3");
    shop::press(sender);
    log("lack of handle");
}

void GetLifeScene::inviteFriendResultHandle(bool ok)
{
    if (!ok)
        log("no handle");
}
