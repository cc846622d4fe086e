/*
 * Presents the level held in TopGame before a round and starts it, paying for the extra-moves
 * booster on the way out. init fills the scene file's nodes from TopGame and wires the buttons.
 * The play, close and booster callbacks turn taps away while a pop-up is open, a shop is coming or
 * the dialog is leaving. A shop is pushed on top and onEnter lets taps in again afterwards,
 * whereas leave() is final because the scene is then replaced. The two pop-up builders hang their
 * nodes under one tag, by which closePopup finds them.
 */
#include "TipScene.h"

#include <cstdio>

#include "BoxType.h"
#include "BuyGoldScene.h"
#include "DialogKit.h"
#include "GameScene.h"
#include "GetLifeScene.h"
#include "KernelGame.h"
#include "LevelsScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

const char* const kDialog = "TipScene";

// Accepts null, so a node the scene file lacks is passed over instead of crashing init.
void show(Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

// The text "m:s" of the time to the next life, without padding.
std::string nextLifeText() {
    int minutes = 0, seconds = 0;
    purchaseAPI::getCurDisplayTime(minutes, seconds);
    char text[32];
    // Four minutes and five seconds read "4:5", not "4:05".
    std::snprintf(text, sizeof text, "%d:%d", minutes, seconds);
    return text;
}

}  // namespace

// TopGame has to hold the level already: create() runs init, which reads the level number,
// targets, battle background and stars straight away.
Scene* TipScene::createScene() {
    Scene* scene = Scene::create();
    if (TipScene* layer = TipScene::create()) scene->addChild(layer);
    return scene;
}

TipScene::~TipScene() = default;

// Nothing here is driven by the frame update; the life countdown in toolLives runs on an action of
// its own.
void TipScene::update(float) {}

bool TipScene::init() {
    if (!Layer::init()) return false;
    setName("TipScene");
    MyJniHelper::showAd();

    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 centre = director->getVisibleOrigin() + Vec2(size.width / 2, size.height / 2);

    Node* root = SceneFile::createNode("TipScene.csb");
    if (!root) return false;  // the loader has logged why
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    addChild(root);
    if (ActionTimeline* timeline = SceneFile::createTimeline("TipScene.csb")) {
        root->runAction(timeline);
        timeline->gotoFrameAndPlay(0, 80, true);
    }

    // The cast lets the background be swapped only where the node really is a sprite; otherwise
    // the scene file's picture stays.
    if (auto* bg = dynamic_cast<Sprite*>(Utils::seekNodeByName(root, "bg"))) {
        bg->setTexture(DialogKit::levelBackgroundName(TopGame::m_level));
    }
    float scale = VisibleRect::getScale();
    Node* group = Utils::seekNodeByName(root, "bg_group");
    if (group) group->setScale(scale);
    DialogKit::setNumber(Utils::seekNodeByName(root, "lab_level"), TopGame::m_level);

    // Booster slots: only the first (the extra moves) can be chosen; none starts chosen.
    for (int i = 0; i < 3; ++i) {
        char name[16];
        // Slots are named from 1 in the scene file but indexed from 0 here, so m_prop_tick[0]
        // belongs to "prop1".
        std::snprintf(name, sizeof name, "prop%d", i + 1);
        Node* slot = Utils::seekNodeByName(root, name);
        // The first slot loses its lock picture. The other two lose their unlocked one and get no
        // click handler, which is what keeps them from being chosen.
        if (i == 0) {
            show(Utils::seekNodeByName(slot, "prop_locked"), false);
        } else {
            show(Utils::seekNodeByName(slot, "prop_unlock"), false);
        }
        // The tick's visibility is the choice itself, with no separate flag: menuToolCallback
        // flips it and menuPlayCallback reads it.
        m_prop_tick[i] = Utils::seekNodeByName(slot, "tick");
        show(m_prop_tick[i], false);
        if (i == 0) {
            DialogKit::onClick(
                slot, "glass_ball", [this](Ref* sender) { menuToolCallback(sender, 1); }, kDialog);
        }
    }
    // Goes by the same test that menuFacebookCallback uses to choose the bonus, so the picture and
    // the amount agree.
    show(Utils::seekNodeByName(root, "bg_btn_bg_0_0"), UserInfo::canShareBonus());

    // Targets: the panel for their number; more than four show the first four.
    int n = TopGame::m_target_num;
    if (n < 1 || n > TopGame::kSlots) {
        log("TipScene: level %d has %d targets; the dialog shows %s", TopGame::m_level, n,
            n < 1 ? "none" : "the first 4");
    }
    // Clamps the count to the slots there are: six targets give 4, which shows "target_group_4"
    // and hides the smaller panels, and a negative count gives 0.
    int shown = n < 0 ? 0 : (n > TopGame::kSlots ? TopGame::kSlots : n);
    // Without a list no panel is shown, and the loop below never reaches the null pointer.
    if (!TopGame::m_targets) shown = 0;
    char name[32];
    for (int k = 1; k <= TopGame::kSlots; ++k) {
        std::snprintf(name, sizeof name, "target_group_%d", k);
        Node* panel = Utils::seekNodeByName(root, name);
        // Shows at most one panel. k starts at 1, so with `shown` at 0 all of them are hidden.
        show(panel, k == shown);
        if (k != shown || !panel) continue;
        for (int i = 0; i < shown; ++i) {
            const _Target& target = TopGame::m_targets[i];
            trace("Target icon name:%s", DialogKit::targetIconFrame(target.type).c_str());
            // The buffer is reused for the icon and number names, which is fine because the panel
            // has been looked up by now and the outer loop writes it afresh.
            std::snprintf(name, sizeof name, "target_icon_%d", i + 1);
            DialogKit::showTargetIcon(Utils::seekNodeByName(panel, name), target.type, kDialog);
            std::snprintf(name, sizeof name, "num_%d", i + 1);
            DialogKit::setNumber(Utils::seekNodeByName(panel, name), target.count);
        }
    }

    // The stars add up: a stored value of 2 lights star1 and star2 and hides star3.
    show(Utils::seekNodeByName(root, "star1"), TopGame::m_star >= 1);
    show(Utils::seekNodeByName(root, "star2"), TopGame::m_star >= 2);
    show(Utils::seekNodeByName(root, "star3"), TopGame::m_star >= 3);

    DialogKit::onClick(
        root, "btn_close", [this](Ref* sender) { menuCloseCallback(sender); }, kDialog);
    DialogKit::onClick(
        root, "btn_play", [this](Ref* sender) { menuPlayCallback(sender); }, kDialog);
    DialogKit::onClick(
        root, "btn_share_f", [this](Ref* sender) { menuFacebookCallback(sender); }, kDialog);
    DialogKit::onClick(
        root, "btn_share_g", [this](Ref* sender) { menuGoogleCallback(sender); }, kDialog);

    if (group) {
        group->setScale(0.1f);
        group->runAction(Sequence::create(CallFunc::create([] { DialogKit::playEffect("popup.mp3"); }),
                                          MyAnimation::getAction(ACTION_POPUP_OPEN, 1.0f)));
        // Runs beside the pop-up animation and waits 0.2 seconds before the button starts to
        // wobble. The endless action is started from a callback on the button itself, because a
        // RepeatForever has no end and does not belong inside a sequence.
        group->runAction(
            Sequence::create(DelayTime::create(0.2f), CallFuncN::create([](Node* g) {
                                 Node* play = Utils::seekNodeByName(g, "btn_play");
                                 if (!play) return;
                                 play->runAction(RepeatForever::create(Sequence::create(
                                     MyAnimation::getAction(ACTION_JELLY, 1.0f), DelayTime::create(1.5f))));
                             })));
    }
    return true;
}

// A shop is pushed over this scene, so the engine enters the layer again when the shop is popped;
// that is the moment the buttons start to answer again.
void TipScene::onEnter() {
    Layer::onEnter();
    // back from a shop (or shown for the first time)
    m_shop_pending = false;
}

// Callers test m_shop_pending first, and it is set before the push so that another tap in the
// meantime opens no second shop. The dialog stays underneath with its tick as it was.
void TipScene::openShop(Scene* shop) {
    m_shop_pending = true;
    Director::getInstance()->pushScene(TransitionFade::create(0, shop));
}

// True for the first caller and false from then on. The flag is never taken back, so call it only
// once nothing can stop the scene from being replaced.
bool TipScene::leave() {
    if (m_leaving) return false;
    m_leaving = true;
    return true;
}

// The steps go from those that can refuse to those that cannot: lives, then payment, then leaving.
// Changing the order could charge for a round that does not start.
void TipScene::menuPlayCallback(Ref*) {
    if (popupOpen() || m_leaving || m_shop_pending) return;
    DialogKit::playClick();
    // Having no lives stops the round unless unlimited time is running. No life is taken here;
    // giving up from the pause dialog spends one.
    if (purchaseAPI::getCurLives() == 0 && !purchaseAPI::isInUnlimitedTime()) {
        openShop(GetLifeScene::createScene());
        return;
    }
    bool boosted = m_prop_tick[0] && m_prop_tick[0]->isVisible();
    // The booster is paid for here, not when it is ticked, and the call is skipped when nothing is
    // chosen.
    if (boosted && !purchaseAPI::usePropsWithPurchase("ADD_TWO_MOVE")) {
        // not paid for (the coins went elsewhere meanwhile): no extra moves; the
        // choice is dropped and the coin shop offers the coins
        log("TipScene: the extra moves could not be bought; the round waits");
        m_prop_tick[0]->setVisible(false);
        openShop(BuyGoldScene::createScene());
        return;
    }
    // From here on nothing turns back, so taps during the fade are ignored.
    leave();
    MyJniHelper::gameLevelStart(TopGame::m_level);
    // Clears what an earlier round may have left, so that a booster counts for the round it was
    // paid for.
    for (int& tool : TopGame::m_init_tool) tool = 0;
    if (boosted) TopGame::m_init_tool[0] = INIT_TOOL_ADD_MOVES;
    // the booster code is in place before the play screen's set-up starts the board
    Director::getInstance()->replaceScene(TransitionFade::create(0.2f, GameScene::createScene()));
}

void TipScene::menuCloseCallback(Ref*) {
    if (popupOpen() || m_leaving || m_shop_pending) return;
    DialogKit::playClick();
    leave();
    Director::getInstance()->replaceScene(TransitionFade::create(0.2f, LevelsScene::createScene()));
}

void TipScene::menuToolCallback(Ref*, int slot) {
    if (popupOpen() || m_leaving || m_shop_pending) return;
    int coins = purchaseAPI::getCoinsCounts("coins");
    // `slot` counts from 1. Without the tick node there is nowhere to keep the choice, so the tap
    // does nothing.
    if (slot != 1 || !m_prop_tick[0]) return;
    // Dropping the choice comes before the price check, so it works however few coins are left.
    if (m_prop_tick[0]->isVisible()) {
        m_prop_tick[0]->setVisible(false);
        return;
    }
    // prices are truncated to whole coins, as players have always paid them
    int price = static_cast<int>(purchaseAPI::getPropPrice("ADD_TWO_MOVE"));
    // Only checks that the coins would do; none are spent until play. A price of 9.9 counts as 9,
    // so 9 coins are enough.
    if (coins < price) {
        openShop(BuyGoldScene::createScene());
        return;
    }
    m_prop_tick[0]->setVisible(true);
}

void TipScene::menuFacebookCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // The share is started either way; only the bonus passed along differs.
    MyJniHelper::gameShare(UserInfo::canShareBonus() ? 10 : 0);
    MyJniHelper::sendEvent("click_facebook_bonus");
}

void TipScene::menuGoogleCallback(Ref* sender) {
    if (popupOpen()) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
}

// One chick or sunflower target is enough. This goes through the full target list, including those
// past the slots the dialog shows, and a count of zero or less gives false.
bool TipScene::canUseFertilizer() {
    if (!TopGame::m_targets) return false;
    for (int i = 0; i < TopGame::m_target_num; ++i) {
        int type = TopGame::m_targets[i].type;
        if (type == BOX_TYPE_CHICK || type == BOX_TYPE_SUNFLOWER) return true;
    }
    return false;
}

void TipScene::setFacebookGroup() {}

// ---- the two pop-ups ----

void TipScene::clickTool(const char* buyNormal, const char* buyPressed, int, int, const char* banner,
                         const char* booster, const char* plate) {
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 centre = director->getVisibleOrigin() + Vec2(size.width / 2, size.height / 2);
    bool battle = TopGame::m_battle;

    Sprite* backdrop = Sprite::create("bg_m1.jpg");
    // An empty sprite stands in for a missing picture, so the code below always has a node to
    // build on; its size is zero, so positions then count from its origin.
    if (!backdrop) backdrop = Sprite::create();
    backdrop->setPosition(centre);
    // Multiplies the picture's colours by 166/255, about 65 percent, so the panel stands out.
    backdrop->setColor(Color3B(166, 166, 166));
    // The tag is what closePopup looks for. The panel and buttons hang below this node and go away
    // with it.
    addChild(backdrop, m_zorder++, kPopupTag);
    Size b = backdrop->getContentSize();

    Sprite* panel = Sprite::create(battle ? "bg_n_battle.png" : "bg_n.png");
    if (!panel) panel = Sprite::create();
    panel->setPosition(b.width / 2, b.height / 2 + 100);
    backdrop->addChild(panel, m_zorder++);
    Size p = panel->getContentSize();

    // The parts are placed from this point: the banner sits 245 above the panel's middle, the
    // booster 200 lower at +45, and the plate 450 lower at -205.
    Vec2 top(p.width / 2, p.height / 2 + 245);
    // A null name or a picture that fails to load skips that one part and leaves the others in
    // place. Parts added later are drawn in front.
    auto add = [panel](const char* file, const Vec2& at) -> Sprite* {
        Sprite* sprite = file ? Sprite::create(file) : nullptr;
        if (!sprite) return nullptr;  // the texture cache has logged the missing picture
        sprite->setPosition(at);
        panel->addChild(sprite);
        return sprite;
    };
    add(battle ? "bg_banner_battle.png" : "bg_banner.png", top);
    add(banner, top);
    // Added before the booster at the same spot, so it turns behind it.
    if (Sprite* halo = add("booster_bg.png", top + Vec2(0, -200))) {
        halo->runAction(RepeatForever::create(RotateBy::create(1.5f, 180)));
    }
    add(booster, top + Vec2(0, -200));
    add("start_bg03.png", top + Vec2(0, -450));
    add(plate, top + Vec2(0, -450));

    MenuItemImage* buy = MenuItemImage::create(buyNormal ? buyNormal : "", buyPressed ? buyPressed : "",
                                               [this](Ref* sender) { menuBuyCallback(sender); });
    MenuItemImage* cancel = MenuItemImage::create("btn_cancel1.png", "btn_cancel2.png",
                                                  [this](Ref* sender) { menuCloseTipCallback(sender); });
    if (buy) {
        buy->setPosition(p.width / 2, p.height / 2 - 400);
        buy->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(1, 0.9f), ScaleTo::create(1, 1.0f))));
    }
    if (cancel) cancel->setPosition(p.width - 30, p.height - 300);
    Menu* menu = Menu::create();
    if (buy) menu->addChild(buy);
    if (cancel) menu->addChild(cancel);
    // Puts the menu's origin on the panel's corner, so the button positions above count as panel
    // coordinates.
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, m_zorder++);
}

void TipScene::toolLives(const char* panelPicture, const char* buyNormal, const char* buyPressed, float) {
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 centre = director->getVisibleOrigin() + Vec2(size.width / 2, size.height / 2);

    Sprite* panel = panelPicture ? Sprite::create(panelPicture) : nullptr;
    if (!panel) panel = Sprite::create();
    panel->setPosition(centre + Vec2(0, 100));
    addChild(panel, m_zorder++, kPopupTag);
    Size p = panel->getContentSize();

    MenuItemImage* buy = MenuItemImage::create(buyNormal ? buyNormal : "", buyPressed ? buyPressed : "",
                                               [this](Ref* sender) { menuBuyLivesCallback(sender); });
    MenuItemImage* cancel = MenuItemImage::create("btn_cancel1.png", "btn_cancel2.png",
                                                  [this](Ref* sender) { menuCloseTipCallback(sender); });
    if (buy) {
        buy->setPosition(p.width / 2, 130);
        buy->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(1, 0.9f), ScaleTo::create(1, 1.0f))));
    }
    if (cancel) {
        Size c = cancel->getContentSize();
        // Half the button's size inwards puts it wholly inside the top right corner.
        cancel->setPosition(p.width - c.width / 2, p.height - c.height / 2);
    }
    Menu* menu = Menu::create();
    if (buy) menu->addChild(buy);
    if (cancel) menu->addChild(cancel);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, m_zorder++);

    // Done after the layout, which works from the unscaled content size; the children grow with
    // the panel.
    panel->setScale(0.1f);
    panel->runAction(ScaleTo::create(0.3f, 1.0f));

    Vec2 middle(p.width / 2, p.height / 2);
    if (Label* timer = Label::createWithBMFont("font3.fnt", nextLifeText())) {
        timer->setPosition(middle + Vec2(0, 15));
        panel->addChild(timer, m_zorder++);
        // Reads the time again once a second. The action belongs to the label and captures nothing
        // of the layer, so it ends when the pop-up is removed.
        timer->runAction(RepeatForever::create(Sequence::create(DelayTime::create(1), CallFuncN::create([](Node* node) {
                                                                    if (auto* label = dynamic_cast<Label*>(node))
                                                                        label->setString(nextLifeText());
                                                                }))));
    }
    if (Sprite* ring = Sprite::create("tool_lives_props.png")) {
        ring->setPosition(middle + Vec2(0, -100));
        panel->addChild(ring, m_zorder++);
        ring->runAction(RepeatForever::create(RotateBy::create(2, 360)));
    }
    // Shares the ring's position with a higher z-order, so it stays still in front while the ring
    // turns.
    if (Sprite* heart = Sprite::create("life_redstar.png")) {
        heart->setPosition(middle + Vec2(0, -100));
        panel->addChild(heart, m_zorder++);
    }
}

void TipScene::closePopup() {
    Node* popup = getChildByTag(kPopupTag);
    // A pop-up that is already shrinking carries the tagged action, so a second tap during those
    // 0.3 seconds starts nothing new.
    if (!popup || popup->getActionByTag(kPopupTag)) return;
    Action* away = popup->runAction(Sequence::create(ScaleTo::create(0.3f, 0.1f), RemoveSelf::create()));
    // The same number tags the node and the action; they are looked up separately, so the two do
    // not clash.
    away->setTag(kPopupTag);
}

void TipScene::menuBuyCallback(Ref*) {
    DialogKit::playClick();
    // Types 1 and 2 store 3 and the others 1: type 2 writes 3 under "tool_num_2". The key is built
    // before m_tool_type is reset below.
    int count = (m_tool_type == 1 || m_tool_type == 2) ? 3 : 1;
    char key[32];
    std::snprintf(key, sizeof key, "tool_num_%d", m_tool_type);
    StageFileUtils::saveIntegerDataToSD(key, count);
    m_tool_type = 0;
    closePopup();
}

void TipScene::menuBuyLivesCallback(Ref*) {
    DialogKit::playClick();
    closePopup();
    unscheduleUpdate();
}

void TipScene::menuCloseTipCallback(Ref*) {
    DialogKit::playClick();
    closePopup();
}
