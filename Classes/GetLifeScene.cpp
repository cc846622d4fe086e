/*
 * Builds a scene around one dialog layer with three coin offers and carries a tap through to its
 * outcome. The panel's buttons lead to two callbacks, which first test m_closing and m_covered, so
 * a tap while the dialog closes or lies under the coin shop does nothing. A purchase tap turns a
 * kind code into a prop name and then a price. It ends with the coin shop pushed on top, a refusal
 * that keeps the dialog open, or leave, which pops the scene.
 */
#include "GetLifeScene.h"

#include "BuyGoldScene.h"
#include "DialogKit.h"
#include "MyJniHelper.h"
#include "NodeTags.h"
#include "ShopCommon.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Transition.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

const int kRootTag = tags::kDialogRoot;

// Prices are whole coins: the configured price truncated, as players have always paid it (the
// configuration check keeps it far inside int; anything else counts as unaffordable).
int truncatedPrice(float price) {
    // Written as a negation so that NaN, which fails both comparisons, is caught here as well. The
    // largest int comes back, and a smaller coin balance then compares as too low.
    if (!(price > -2147483520.0f && price < 2147483520.0f)) return 2147483647;
    return static_cast<int>(price);
}

}  // namespace

Scene* GetLifeScene::createScene() {
    Scene* scene = Scene::create();
    if (GetLifeScene* layer = GetLifeScene::create()) scene->addChild(layer);
    return scene;
}

GetLifeScene::~GetLifeScene() = default;

bool GetLifeScene::init() {
    if (!Layer::init()) return false;
    setName("GetLifeScene");
    shop::loadSheet();
    DialogKit::addBackdrop(this, "bg_m1.jpg", 1.0f, 0);

    Node* root = shop::loadPanel("BuyLifeScene.csb", "buy_life_bg");
    if (!root) {
        log("GetLifeScene: BuyLifeScene.csb did not load; the lives shop closes");
        // The pop waits for a timer because during init this scene is not yet the running one, and
        // popScene would act on another. init still returns true, since the timer needs a living
        // layer.
        scheduleOnce([this](float) { leave(); }, 0, "GetLifeScene.nofile");
        return true;
    }
    addChild(root, 0, kRootTag);

    DialogKit::onClick(
        root, "btn_close", [this](Ref* s) { menuCloseCallback(s); }, "GetLifeScene");
    DialogKit::onClick(
        root, "btn_buy_max", [this](Ref* s) { menuBuyLifeCallback(s, kFullLife); }, "GetLifeScene");
    DialogKit::onClick(
        root, "btn_buy_nolimit", [this](Ref* s) { menuBuyLifeCallback(s, kUnlimitedLife); }, "GetLifeScene");
    DialogKit::onClick(
        root, "btn_buy_10life", [this](Ref* s) { menuBuyLifeCallback(s, kMaxLife); }, "GetLifeScene");

    if (Node* badge = Utils::seekNodeByName(root, "life_10life"))
        badge->setVisible(purchaseAPI::getCurMaxLivesSpace() == 5);

    shop::popIn(root);
    std::vector<Node*> offers;
    for (const char* name : {"btn_buy_max", "btn_buy_nolimit", "btn_buy_10life"})
        offers.push_back(Utils::seekNodeByName(root, name));
    shop::jellyAfterPopIn(root, offers, true);
    return true;
}

void GetLifeScene::onEnter() {
    Layer::onEnter();
    // Back from the coin shop: the offers take taps again.
    m_covered = false;
}

void GetLifeScene::menuBuyLifeCallback(Ref* sender, int kind) {
    if (m_closing || m_covered) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    const int coins = purchaseAPI::getCoinsCounts("coins");
    const char* prop = nullptr;
    // A maximum already at 10 leaves prop null, so that tap plays its click and press but buys
    // nothing.
    if (kind == kFullLife) prop = "FULL_LIFE";
    else if (kind == kUnlimitedLife) prop = "UNLIMITED_LIFE";
    else if (kind == kMaxLife && purchaseAPI::getCurMaxLivesSpace() != 10) prop = "MAX_LIFE";
    if (!prop) return;
    // A configured 12.9 becomes 12: a player with 12 coins goes on to the purchase, one with 11
    // gets the coin shop.
    const int price = truncatedPrice(purchaseAPI::getPropPrice(prop));
    if (coins < price) {
        // Raised before the push, so a second tap cannot stack another coin shop; onEnter lowers
        // it again.
        m_covered = true;
        Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
        // the host's reports have always counted a purchase that lacked the coins too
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

void GetLifeScene::menuCloseCallback(Ref*) {
    if (m_closing || m_covered) return;
    Node* root = getChildByTag(kRootTag);
    if (!root) {
        // With no panel there is nothing to animate. This call must come before m_closing is set,
        // because leave returns at once when the flag is up.
        leave();
        return;
    }
    m_closing = true;
    DialogKit::playClick();
    shop::popOut(root, false);
}

void GetLifeScene::leave() {
    if (m_closing) return;
    m_closing = true;
    Director::getInstance()->popScene();
}

void GetLifeScene::menuInviteFriendCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    log("lack of handle");
}

void GetLifeScene::inviteFriendResultHandle(bool ok) {
    if (!ok) log("no handle");
}
