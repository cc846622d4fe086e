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
#include "engine/scenefile/SceneFile.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {
const int kRootTag = tags::kDialogRoot;
}  // namespace

int BuyGoldScene::buyGoldIndex = -1;
const char* const BuyGoldScene::buyGoldId[kPacks] = {"gold1", "gold2", "gold3", "gold4", "gold5"};
const int BuyGoldScene::buyGoldNum[kPacks] = {25, 120, 300, 600, 1000};
const int BuyGoldScene::buyGoldPrice[kPacks] = {3, 3, 3, 3, 3};

Scene* BuyGoldScene::createScene()
{
    Scene* scene = Scene::create();
    if (BuyGoldScene* layer = BuyGoldScene::create())
        scene->addChild(layer);
    return scene;
}

BuyGoldScene::~BuyGoldScene() = default;

bool BuyGoldScene::init()
{
    if (!Layer::init())
        return false;
    setName("BuyGoldScene");
    shop::loadSheet();
    Size size = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Vec2 centre = origin + Vec2(size.width / 2, size.height / 2);

    // The first island's picture behind the shop, whatever the level.
    if (Sprite* bg = Sprite::create("bg_m1.jpg")) {
        bg->setPosition(centre);
        bg->setColor(Color3B(66, 66, 66));
        addChild(bg);
    }

    Node* root = SceneFile::createNode("BuyGoldScene.csb");
    if (!root) {
        // Without its panel the shop could not be closed: it goes again at once.
        log("BuyGoldScene: BuyGoldScene.csb did not load; the coin shop closes");
        scheduleOnce([this](float) { menuCloseCallback(nullptr); }, 0, "BuyGoldScene.nofile");
        scheduleUpdate();
        return true;
    }
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    addChild(root, 0, kRootTag);

    if (Node* panel = Utils::seekNodeByName(root, "buy_cion_bg"))
        panel->setScale(VisibleRect::getScale());

    shop::wireButton("BuyGoldScene", root, "bt_cion_01", [this](Ref* s) { menuBuy0Callback(s); });
    shop::wireButton("BuyGoldScene", root, "bt_cion_02", [this](Ref* s) { menuBuy1Callback(s); });
    shop::wireButton("BuyGoldScene", root, "bt_cion_03", [this](Ref* s) { menuBuy2Callback(s); });
    shop::wireButton("BuyGoldScene", root, "bt_cion_04", [this](Ref* s) { menuBuy3Callback(s); });
    shop::wireButton("BuyGoldScene", root, "bt_cion_05", [this](Ref* s) { menuBuy4Callback(s); });
    shop::wireButton("BuyGoldScene", root, "btn_close", [this](Ref* s) { menuCloseCallback(s); });

    shop::popIn(root);
    root->runAction(Sequence::create(DelayTime::create(0.2f), CallFuncN::create([](Node* r) {
                                         for (const char* name :
                                              {"bt_cion_01", "bt_cion_02", "bt_cion_03", "bt_cion_04", "bt_cion_05"}) {
                                             Node* pack = Utils::seekNodeByName(r, name);
                                             if (!pack)
                                                 continue;
                                             if (ActionInterval* jelly = MyAnimation::getAction(ACTION_JELLY, 1.0f))
                                                 pack->runAction(jelly);
                                         }
                                     }),
                                     nullptr));
    scheduleUpdate();
    return true;
}

void BuyGoldScene::update(float) {}

void BuyGoldScene::buyPack(Ref* sender, int index)
{
    if (m_closing)
        return;
    shop::playSound("btn_click.mp3");
    shop::press(sender);
    buyGoldIndex = index;
    buyGold(buyGoldId[index]);
}

void BuyGoldScene::menuBuy0Callback(Ref* sender) { buyPack(sender, 0); }

void BuyGoldScene::menuBuy1Callback(Ref* sender)
{
    if (!m_closing)
        log("lack of buy handle");
    buyPack(sender, 1);
}

void BuyGoldScene::menuBuy2Callback(Ref* sender) { buyPack(sender, 2); }
void BuyGoldScene::menuBuy3Callback(Ref* sender) { buyPack(sender, 3); }
void BuyGoldScene::menuBuy4Callback(Ref* sender) { buyPack(sender, 4); }

void BuyGoldScene::buyGold(std::string productId)
{
    MyJniHelper::buyCoins(buyGoldIndex);
    MyJniHelper::sendEvent("click_buy_gold", productId);
}

void BuyGoldScene::menuCloseCallback(Ref* sender)
{
    if (m_closing)
        return;
    m_closing = true;
    Node* root = getChildByTag(kRootTag);
    if (!root) {
        Director::getInstance()->popScene();
        return;
    }
    shop::playSound("btn_click.mp3");
    shop::press(sender);
    root->stopActionByTag(shop::kPopInTag);
    root->runAction(Sequence::create(MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f),
                                     CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

void BuyGoldScene::seltResultHandle(bool ok)
{
    if (!ok) {
        log("no handle");
        return;
    }
    if (buyGoldIndex >= 0 && buyGoldIndex < kPacks)
        purchaseAPI::rewardCoins("coins", buyGoldNum[buyGoldIndex]);
}

void BuyGoldScene::menuClickFacebookCallback(Ref* sender)
{
    shop::playSound("btn_click.mp3");
    shop::press(sender);
    MyJniHelper::gameShare(20);
    MyJniHelper::sendEvent("click_facebook");
}

void BuyGoldScene::menuClickTwitterCallback(Ref* sender)
{
    shop::playSound("btn_click.mp3");
    shop::press(sender);
}
