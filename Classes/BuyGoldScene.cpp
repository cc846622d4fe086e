/*
 * Runs the coin shop screen, from loading its panel to handing a purchase to the host. A pack tap
 * goes through buyPack, which stores the pack's index in the static buyGoldIndex before calling
 * buyGold, and buyGold reads the index from there. Closing raises m_closing, which shuts out later
 * pack and close taps while the panel pops out.
 */
#include "BuyGoldScene.h"

#include "DialogKit.h"
#include "MyJniHelper.h"
#include "NodeTags.h"
#include "ShopCommon.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {
const int kRootTag = tags::kDialogRoot;
}  // namespace

// -1 means no pack has been tapped yet. Being static, the index outlives the screen and keeps the
// last choice after the shop closes.
int BuyGoldScene::buyGoldIndex = -1;
// The three tables are parallel: index 2 is gold3 with 300 coins.
const char* const BuyGoldScene::buyGoldId[kPacks] = {"gold1", "gold2", "gold3", "gold4", "gold5"};
const int BuyGoldScene::buyGoldNum[kPacks] = {25, 120, 300, 600, 1000};
const int BuyGoldScene::buyGoldPrice[kPacks] = {3, 3, 3, 3, 3};

Scene* BuyGoldScene::createScene() {
    Scene* scene = Scene::create();
    if (BuyGoldScene* layer = BuyGoldScene::create()) scene->addChild(layer);
    return scene;
}

BuyGoldScene::~BuyGoldScene() = default;

bool BuyGoldScene::init() {
    if (!Layer::init()) return false;
    setName("BuyGoldScene");
    shop::loadSheet();
    // The first island's picture behind the shop, whatever the level.
    DialogKit::addBackdrop(this, "bg_m1.jpg", 1.0f, 0);

    Node* root = shop::loadPanel("BuyGoldScene.csb", "buy_cion_bg");
    if (!root) {
        // Without its panel the shop could not be closed: it goes again at once.
        log("BuyGoldScene: BuyGoldScene.csb did not load; the coin shop closes");
        // Deferred to the scheduler because init runs inside createScene, before the caller can
        // push the scene, so a pop made here would come too early.
        scheduleOnce([this](float) { menuCloseCallback(nullptr); }, 0, "BuyGoldScene.nofile");
        scheduleUpdate();
        return true;
    }
    // menuCloseCallback finds the panel by this tag; without it the scene would pop at once with
    // no closing animation.
    addChild(root, 0, kRootTag);

    DialogKit::onClick(
        root, "bt_cion_01", [this](Ref* s) { menuBuy0Callback(s); }, "BuyGoldScene");
    DialogKit::onClick(
        root, "bt_cion_02", [this](Ref* s) { menuBuy1Callback(s); }, "BuyGoldScene");
    DialogKit::onClick(
        root, "bt_cion_03", [this](Ref* s) { menuBuy2Callback(s); }, "BuyGoldScene");
    DialogKit::onClick(
        root, "bt_cion_04", [this](Ref* s) { menuBuy3Callback(s); }, "BuyGoldScene");
    DialogKit::onClick(
        root, "bt_cion_05", [this](Ref* s) { menuBuy4Callback(s); }, "BuyGoldScene");
    DialogKit::onClick(
        root, "btn_close", [this](Ref* s) { menuCloseCallback(s); }, "BuyGoldScene");

    shop::popIn(root);
    std::vector<Node*> packs;
    for (const char* name : {"bt_cion_01", "bt_cion_02", "bt_cion_03", "bt_cion_04", "bt_cion_05"})
        packs.push_back(Utils::seekNodeByName(root, name));
    shop::jellyAfterPopIn(root, packs, false);
    scheduleUpdate();
    return true;
}

void BuyGoldScene::update(float) {}

// The index must lie in 0 to 4, as it goes into buyGoldId unchecked.
void BuyGoldScene::buyPack(Ref* sender, int index) {
    if (m_closing) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    buyGoldIndex = index;
    buyGold(buyGoldId[index]);
}

void BuyGoldScene::menuBuy0Callback(Ref* sender) { buyPack(sender, 0); }

void BuyGoldScene::menuBuy1Callback(Ref* sender) {
    if (!m_closing) log("lack of buy handle");
    buyPack(sender, 1);
}

void BuyGoldScene::menuBuy2Callback(Ref* sender) { buyPack(sender, 2); }
void BuyGoldScene::menuBuy3Callback(Ref* sender) { buyPack(sender, 3); }
void BuyGoldScene::menuBuy4Callback(Ref* sender) { buyPack(sender, 4); }

// The purchase goes by buyGoldIndex; productId just labels the event, so the index must be set
// before this call.
void BuyGoldScene::buyGold(std::string productId) {
    MyJniHelper::buyCoins(buyGoldIndex);
    MyJniHelper::sendEvent("click_buy_gold", productId);
}

void BuyGoldScene::menuCloseCallback(Ref* sender) {
    if (m_closing) return;
    m_closing = true;
    Node* root = getChildByTag(kRootTag);
    // The call scheduled by init for a missing panel ends here, before its null sender is used.
    if (!root) {
        Director::getInstance()->popScene();
        return;
    }
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    shop::popOut(root, false);
}

void BuyGoldScene::seltResultHandle(bool ok) {
    if (!ok) {
        log("no handle");
        return;
    }
    // The range check keeps the initial -1 out of the table; index 1 would credit 120.
    if (buyGoldIndex >= 0 && buyGoldIndex < kPacks) purchaseAPI::rewardCoins("coins", buyGoldNum[buyGoldIndex]);
}

void BuyGoldScene::menuClickFacebookCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    MyJniHelper::gameShare(20);
    MyJniHelper::sendEvent("click_facebook");
}

void BuyGoldScene::menuClickTwitterCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
}
