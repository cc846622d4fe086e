// The level map's windows: the daily reward and the lucky wheel (map windows: a dark
// layer, a drop-in, an exit downwards, one at a time), the more-games page and the
// unlock-level window.
#include <algorithm>
#include <cstdio>
#include <string>

#include "BuyGoldScene.h"
#include "DialogKit.h"
#include "KernelGame.h"
#include "LevelsScene.h"
#include "MyAnimation.h"
#include "MoreGames.h"
#include "MyJniHelper.h"
#include "SpinWheel.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "norrim/SDK.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

// Every lookup in these windows goes through here, so a node the scene file lacks costs a log line
// and a null result, which callers check before use. A null root takes the same path.
Node* windowNode(Node* root, const char* file, const char* name) {
    Node* node = root ? Utils::seekNodeByName(root, name) : nullptr;
    if (!node) log("LevelsScene: \"%s\" has no node \"%s\"", file, name);
    return node;
}

// The cast gives null both for a missing node and for a node that is no widget, so the result of
// windowNode can be passed straight in; in either case no handler is attached.
void bind(Node* node, std::function<void(Ref*)> handler) {
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) widget->addClickEventListener(std::move(handler));
}

// The origin is added because the visible area need not start at zero: an origin of (40, 0) with a
// size of 720 by 1280 gives (400, 640).
Vec2 visibleCentre() {
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    return director->getVisibleOrigin() + Vec2(size.width / 2, size.height / 2);
}

// Today's place in the week of seven the window shows; 0 when the daily system is off.
int dayOfWeek() {
    // Days count from 1, so one is taken off before the remainder and put back after it: day 7
    // stays 7, day 8 becomes 1 and day 10 becomes 3. A plain r % 7 would turn day 7 into 0, which
    // here means that the system is off.
    int r = purchaseAPI::getRewordDay();
    return r >= 1 ? (r - 1) % 7 + 1 : 0;
}

void setCoins(Node* label) { DialogKit::setNumber(label, purchaseAPI::getCoinsCounts("coins")); }

// One sector of the wheel. The name serves both as the result the wheel reports and as the prop
// name that is credited, so the two must stay spelled alike. A null picture marks the sector that
// has nothing to show.
struct Prize {
    const char* name;
    const char* picture;
    bool frame;  // a sprite frame, else a picture file
};

// The wheel's sectors in the order the wheel picture draws them.
const Prize kPrizes[] = {
    {"empty", nullptr, true},
    {"SHOVEL", "prop_shovel_1.png", true},
    {"NEST", "prop_nest_1.png", true},
    {"SCISSOR", "prop_bomb_1.png", true},
    {"STAR", "prop_star_1.png", true},
    {"KETTLE", "prop_kettle_1.png", true},
    {"ADD_TWO_MOVE", "prop_add_3moves.png", false},
    {"coin", "map_gold.png", false},
};

// Pays one prize by its sector name: "coin" gives 10 coins, "empty" gives nothing and another name
// gives one prop of that name. A name that is not in kPrizes matches no row and pays nothing.
void creditPrize(const std::string& name) {
    if (name == "coin") {
        purchaseAPI::rewardCoins("coins", 10);
    } else if (name != "empty") {
        // The name is looked up first, so purchaseAPI is handed prop names from the table and no
        // others.
        for (const Prize& prize : kPrizes)
            if (name == prize.name) purchaseAPI::rewardProps(name, 1);
    }
}

}  // namespace

// ---- map windows ----

void LevelsScene::openMapWindow(Node* root, Vec2 rest) {
    // Shared first half of opening: it lays the mask and parks the window above the screen. The
    // caller then fills the window in and calls enterMapWindow with the same rest point, so the
    // window is complete before it starts to move.
    const float s = VisibleRect::getScale();
    LayerColor* mask = LayerColor::create(Color4B(0, 0, 0, 190), 800 * s, 1280);
    mask->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(mask, 9999);
    // This pointer doubles as the sign that a map window is open: both show methods return while
    // it is set, and closeMapWindow clears it.
    m_mask_layer = mask;
    m_window_leaving = false;
    root->setScale(s);
    // The window waits 1000 units above its resting place, so enterMapWindow only has to move it
    // down to rest.
    root->setPosition(rest + Vec2(0, 1000));
    addChild(root, 10000);
}

// Drops the window in 0.3 s, then lets it hop 20 units on the spot for 0.2 s. The jump has no net
// offset, so the window ends exactly at rest.
void LevelsScene::enterMapWindow(Node* root, Vec2 rest) {
    root->runAction(Sequence::create(MoveTo::create(0.3f, rest), JumpBy::create(0.2f, Vec2::ZERO, 20, 1), nullptr));
}

// Common way out for both map windows. The pointers stay set until the slide has ended, so no
// other map window can open during the delay or the slide.
void LevelsScene::leaveMapWindow(Node* root, float delay) {
    // a second close, or a close after a take, must not start a second exit
    if (!root || m_window_leaving) return;
    m_window_leaving = true;
    // A close during the drop-in would otherwise leave two moves running that both set the
    // position.
    root->stopAllActions();
    // With a delay of 0 the window is gone after 0.3 s, with the 1.0 of a taken reward after 1.3
    // s. The cleanup runs as the last step, when the window has already left the screen.
    root->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(0.3f, visibleCentre() + Vec2(0, -1000)),
                                     CallFunc::create([this]() { closeMapWindow(); }), nullptr));
}

// Takes down whichever map window is open and resets the state the two share. Each pointer is
// checked first because only one of the two windows exists at a time.
void LevelsScene::closeMapWindow() {
    // Must come before the window is removed. The halo that normally triggers the payout is a
    // child of that window, so its callback would go with it and a prize still owed would be lost.
    settleWheelPrize();
    if (m_mask_layer) m_mask_layer->removeFromParent();
    m_mask_layer = nullptr;
    if (m_daily_win) m_daily_win->removeFromParent();
    m_daily_win = nullptr;
    if (m_corona_win) m_corona_win->removeFromParent();
    m_corona_win = nullptr;
    m_window_leaving = false;
    // The wheel hangs inside the window just removed, so its pointer may not outlive this call.
    // menuBeginCoronaCallback takes null to mean that there is nothing to spin.
    m_wheel = nullptr;
}

// ---- daily reward ----

void LevelsScene::showDailyReword() {
    if (m_mask_layer) return;
    Node* root = SceneFile::createNode("daily_rewards.csb");
    // Leaving before openMapWindow keeps m_mask_layer null, so a failed load does not block later
    // attempts to open a window.
    if (!root) {
        log("LevelsScene: no daily-reward window");
        return;
    }
    Vec2 rest = visibleCentre() + Vec2(0, -100);
    openMapWindow(root, rest);
    m_daily_win = root;
    // This flag covers one opening of the window only. The lasting record of the day's reward is
    // the one hasAlreadyGetDailyRewords reads.
    m_daily_paid = false;

    bool taken = purchaseAPI::hasAlreadyGetDailyRewords();
    int d = dayOfWeek();
    char name[16];
    for (int n = 1; n <= 7; ++n) {
        std::snprintf(name, sizeof name, "tick%d", n);
        // Earlier days are ticked, and today only once it is taken. On day 3 that shows ticks 1
        // and 2 before the take and 1 to 3 after it. With d at 0 neither condition can hold, so no
        // tick shows.
        if (Node* tick = windowNode(root, "daily_rewards.csb", name)) tick->setVisible(n < d || (n == d && taken));
    }
    bind(windowNode(root, "daily_rewards.csb", "btn_close"), [this](Ref* sender) { menuClickCloseCallback(sender); });
    if (Node* get = windowNode(root, "daily_rewards.csb", "btn_get")) {
        // with the daily system off there is no day to take
        if (taken || d == 0) {
            get->setVisible(false);
        } else {
            // The endless wobble belongs to the button, which goes when closeMapWindow removes the
            // window, so nothing has to stop it by hand.
            get->runAction(RepeatForever::create(
                Sequence::create(MyAnimation::getAction(ACTION_JELLY, 1.0f), DelayTime::create(1), nullptr)));
        }
        bind(get, [this](Ref* sender) { menuClickHarvestCallback(sender); });
    }
    enterMapWindow(root, rest);
}

// Pays the daily reward once, marks its day with a burst and starts a delayed exit. The three
// checks at the top drop presses that arrive without a window, after a payout or during the exit.
void LevelsScene::menuClickHarvestCallback(Ref*) {
    if (!m_daily_win || m_daily_paid || m_window_leaving) return;
    DialogKit::playClick();
    // one payout a day, whatever the window shows
    if (purchaseAPI::hasAlreadyGetDailyRewords()) {
        leaveMapWindow(m_daily_win, 0);
        return;
    }
    // Set before the payout, so that another press on this window is turned away at the top of the
    // method.
    m_daily_paid = true;
    purchaseAPI::pullDownDailyRewordStuffs();
    int d = dayOfWeek();
    char name[16];
    std::snprintf(name, sizeof name, "tick%d", d);
    // Day 0 has no tick, so the lookup is skipped. The reward has been paid by then; only the
    // burst is left out.
    Node* tick = d ? Utils::seekNodeByName(m_daily_win, name) : nullptr;
    if (tick && tick->getParent()) {
        Sprite* burst = Sprite::create();
        burst->setPosition(tick->getPosition());
        tick->getParent()->addChild(burst);
        DialogKit::playEffect("start1.mp3");
        // The callback runs later, so this reference keeps the tick alive until then. The burst
        // needs none, as the callback is a step of its own action.
        RefPtr<Node> shown = tick;
        burst->runAction(Sequence::create(MyAnimation::getAnim(ANIM_DAILY_BONUS_EF), CallFunc::create([burst, shown]() {
                                              shown->setVisible(true);
                                              burst->removeFromParent();
                                          }),
                                          nullptr));
    }
    // The exit waits a second to leave the burst time to be seen. m_window_leaving is set at once,
    // though, so a press on the close button in that second has no effect.
    leaveMapWindow(m_daily_win, 1.0f);
}

void LevelsScene::menuClickCloseCallback(Ref*) {
    if (!m_daily_win || m_window_leaving) return;
    DialogKit::playClick();
    leaveMapWindow(m_daily_win, 0);
}

// ---- lucky wheel ----

void LevelsScene::showCorona() {
    if (m_mask_layer) return;
    Node* root = SceneFile::createNode("corona.csb");
    if (!root) {
        log("LevelsScene: no lucky-wheel window");
        return;
    }
    Vec2 rest = visibleCentre();
    openMapWindow(root, rest);
    m_corona_win = root;

    // Decides which of the two spin buttons shows: the free one on the day's first login, the paid
    // one otherwise. Both are bound here, because menuBeginCoronaCallback may swap them while the
    // window is open.
    bool free = purchaseAPI::isFirstTimeLoginedToday();
    bind(windowNode(root, "corona.csb", "btn_close"), [this](Ref* sender) { menuCloseCoronaCallback(sender); });
    Node* cost = windowNode(root, "corona.csb", "btn_cost");
    Node* freeButton = windowNode(root, "corona.csb", "btn_free");
    // The number tells the shared handler which button was pressed: 1 charges coins, 0 spins
    // without a charge.
    bind(cost, [this](Ref* sender) { menuBeginCoronaCallback(sender, 1); });
    bind(freeButton, [this](Ref* sender) { menuBeginCoronaCallback(sender, 0); });
    if (cost) cost->setVisible(!free);
    if (freeButton) freeButton->setVisible(free);
    // The light turns in steps of 10 degrees, each done almost at once and followed by a pause of
    // 0.05 s. Thirty-six steps make a full turn, which takes about 1.8 s.
    if (Node* light = windowNode(root, "corona.csb", "corona_light"))
        light->runAction(
            RepeatForever::create(Sequence::create(RotateBy::create(0.0001f, 10), DelayTime::create(0.05f), nullptr)));
    setCoins(windowNode(root, "corona.csb", "lab_coins"));

    std::vector<std::string> names;
    // The names go to the wheel in table order. Reordering kPrizes without changing the wheel
    // picture would make the wheel stop on one picture and report the name of another.
    for (const Prize& prize : kPrizes) names.push_back(prize.name);
    SpinWheel* wheel = purchaseAPI::SpinWheelCreate("corona_items.png", names);
    Node* holder = windowNode(root, "corona.csb", "corona_items");
    if (wheel && holder) {
        holder->addChild(wheel);
        // Set only once the wheel is in the window. If the wheel or its holder is missing the
        // pointer stays null, and menuBeginCoronaCallback then refuses to spin or charge.
        m_wheel = wheel;
    } else {
        // no wheel to turn: nothing to spin for
        log("LevelsScene: the lucky wheel has no picture; its spin buttons are hidden");
        if (cost) cost->setVisible(false);
        if (freeButton) freeButton->setVisible(false);
    }
    enterMapWindow(root, rest);
}

// Handles both spin buttons. The click sound and the press effect come before the checks, so a
// refused press still answers the player but changes nothing else.
void LevelsScene::menuBeginCoronaCallback(Ref* sender, int paid) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // a press while the wheel turns or a prize shows is refused before any charge or stamp
    if (!m_wheel || m_window_leaving || m_wheel->isSpinning() || !m_wheel_prize.empty()) return;
    if (paid) {
        // A spin costs 20 coins, so 19 or fewer leads to the coin shop, while exactly 20 is enough
        // and leaves 0. The shop is pushed on top, so this window is still there when the player
        // returns.
        if (purchaseAPI::getCoinsCounts("coins") <= 19) {
            Director::getInstance()->pushScene(TransitionFade::create(0.0f, BuyGoldScene::createScene()));
        } else {
            purchaseAPI::costCoins("coins", 20);
            startWheel();
        }
    } else {
        startWheel();
    }
    Node* root = m_corona_win;
    setCoins(windowNode(root, "corona.csb", "lab_coins"));
    // Read afresh after the start: if the spin used up the day's free turn, the paid button takes
    // the place of the free one. The coin label above is refreshed for the same reason, as a paid
    // spin has just taken 20 coins.
    bool free = purchaseAPI::isFirstTimeLoginedToday();
    if (Node* freeButton = windowNode(root, "corona.csb", "btn_free")) freeButton->setVisible(free);
    if (Node* cost = windowNode(root, "corona.csb", "btn_cost")) cost->setVisible(!free);
}

// Starts the turn and notes its outcome at once. From here until settleWheelPrize clears it, a
// non-empty m_wheel_prize refuses further spins; the name "empty" does so too, since it is a text
// like the others.
void LevelsScene::startWheel() {
    purchaseAPI::startSpin([this](std::string name) { spinCoronaCallback(name); }, true);
    // the wheel knows its stop when it starts: that prize is owed from now on
    if (m_wheel && m_wheel->isSpinning()) m_wheel_prize = m_wheel->getPendingResult();
}

// Called with the sector name when the wheel reports its result. It shows the prize for two
// seconds and leaves the payout to the end of that show, or to closeMapWindow if the window goes
// first.
void LevelsScene::spinCoronaCallback(std::string name) {
    trace("spinCoronaCallback:%s\n", name.c_str());
    // Nothing to show, or no window to show it in, so the debt is settled at once. For "empty"
    // this pays nothing but clears m_wheel_prize, without which the next spin would be refused.
    if (name == "empty" || !m_corona_win) {
        settleWheelPrize();
        return;
    }
    m_wheel_prize = name;
    Node* root = m_corona_win;
    Sprite* halo = Sprite::createWithSpriteFrameName("bonus_halo.png");
    // A blank sprite stands in for a missing frame, because the payout hangs on the halo's action
    // and needs a node to run it.
    if (!halo) halo = Sprite::create();
    halo->setPosition(Vec2(0, 100));
    root->addChild(halo);
    Sprite* picture = nullptr;
    for (const Prize& prize : kPrizes) {
        // Skips the other sectors and any without a picture. The frame flag then picks the loader,
        // since a sprite frame and a picture file are found by different calls.
        if (name != prize.name || !prize.picture) continue;
        picture = prize.frame ? Sprite::createWithSpriteFrameName(prize.picture) : Sprite::create(prize.picture);
    }
    if (!picture) picture = Sprite::create();
    picture->setPosition(Vec2(0, 100));
    root->addChild(picture);
    DialogKit::playEffect("start1.mp3");
    picture->runAction(ScaleTo::create(0.5f, 2.0f));
    // The picture is a sibling of the halo, so the halo's callback needs its own hold on it. The
    // halo runs the callback itself and needs no such hold.
    RefPtr<Node> shown = picture;
    halo->runAction(Sequence::create(RotateBy::create(2, 100), CallFunc::create([this, halo, shown]() {
                                         settleWheelPrize();
                                         shown->removeFromParent();
                                         halo->removeFromParent();
                                     }),
                                     nullptr));
    // the label lags the coin prize until the next press or opening
    setCoins(windowNode(root, "corona.csb", "lab_coins"));
}

// The single place where an owed prize is paid. It is reached from the end of the halo, from an
// empty result and from the closing of the window, in whatever order these come.
void LevelsScene::settleWheelPrize() {
    if (m_wheel_prize.empty()) return;
    std::string prize = m_wheel_prize;
    // Cleared before the payout, so a later call finds nothing owed: if the window closes while
    // the halo turns, the prize is credited once.
    m_wheel_prize.clear();
    creditPrize(prize);
}

// Closing is allowed while the wheel turns. The prize noted by startWheel is then paid by
// closeMapWindow at the end of the exit.
void LevelsScene::menuCloseCoronaCallback(Ref*) {
    if (!m_corona_win || m_window_leaving) return;
    DialogKit::playClick();
    leaveMapWindow(m_corona_win, 0);
}

// ---- more games ----

namespace {

// Which table the page was built from, kept in the page root's tag: the ad client's when it
// has one, else the games shipped with the game.
constexpr int kPageOfShippedGames = 1;
constexpr int kPageOfAdTable = 2;

// The table is fixed when the page is built. If the ad client's table fills while the page is
// open, a press still goes by the list the player sees. Without a page the current state decides.
bool pageShowsAdTable(Node* page) { return page ? page->getTag() == kPageOfAdTable : norrim::SDK::ad_length > 0; }

// A shipped game's entry: its icon at the left of the button and its name beside it.
void dressShippedEntry(Node* entry, const MoreGame& game) {
    // Children are placed in the entry's own unscaled coordinates, so they follow the scale
    // showAdScene gives the entry.
    const Size size = entry->getContentSize();
    if (Sprite* icon = Sprite::create(game.icon)) {
        icon->setName("more_game_icon");
        icon->setScale(0.85f);
        icon->setPosition(Vec2(78, size.height / 2));
        entry->addChild(icon, 1);
    } else {
        log("LevelsScene: no icon \"%s\" for %s", game.icon.c_str(), game.name.c_str());
    }
    if (Label* name = Label::createWithBMFont("font3.fnt", game.name, TextHAlignment::LEFT)) {
        name->setName("more_game_name");
        // Anchored at its left edge, the name starts at 172 whatever its length, clear of the icon
        // centred at 78.
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(Vec2(172, size.height / 2));
        entry->addChild(name, 1);
    }
}

}  // namespace

void LevelsScene::menuMoreGameCallback(Ref*) {
    if (m_ad_root) return;
    DialogKit::playClick();
    MyJniHelper::sendEvent("click_more");
    showAdScene();
}

void LevelsScene::showAdScene() {
    const float s = VisibleRect::getScale();
    // The ad is hidden for as long as the page is up. Each way out has to show it again: the
    // failed load below and the end of closeAdScene.
    MyJniHelper::hideAd();
    Node* root = SceneFile::createNode("AdScene.csb");
    if (!root) {
        log("LevelsScene: no more-games page");
        MyJniHelper::showAd();
        return;
    }
    m_ad_root = root;
    // Read once and used for the tag and for all five entries, so the page cannot end up mixing
    // the two tables.
    const bool adTable = norrim::SDK::ad_length > 0;
    root->setTag(adTable ? kPageOfAdTable : kPageOfShippedGames);
    const std::vector<MoreGame>& shipped = MoreGames::shipped();
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The page starts 800 units right of the centre, and the slide at the end of this method takes
    // back exactly that distance.
    root->setPosition(m_visible_origin + Vec2(m_visible_size.width / 2, m_visible_size.height / 2) + Vec2(800, 0));
    addChild(root, 1000);

    float h = 0;
    if (Node* title = windowNode(root, "AdScene.csb", "txt_moregame")) {
        // Scaled before it is measured: the bounding box includes the scale, and h is what the
        // scroll area below gives up in height.
        title->setScale(s);
        h = title->getBoundingBox().size.height;
    }
    if (Node* bg = windowNode(root, "AdScene.csb", "ad_bg")) {
        // Half the difference between the 800-wide design and the visible width: at 720 the
        // background starts at 40, at 800 it starts at 0.
        bg->setPosition(Vec2((800 - m_visible_size.width) / 2, 0));
        // as wide as the screen, so its rim shows on both sides at any visible width
        if (bg->getContentSize().width > 0) bg->setScaleX(m_visible_size.width / bg->getContentSize().width);
    }
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(windowNode(root, "AdScene.csb", "ScrollView")))
        scroll->setInnerContainerSize(Size(800, 1280 - h));
    if (Node* close = windowNode(root, "AdScene.csb", "btn_close")) {
        // inside the visible part of the page, which is narrower than the design at 720
        close->setPositionX(std::min(close->getPositionX(), (800 + m_visible_size.width) / 2 - 60));
        bind(close, [this](Ref* sender) { closeAdScene(sender); });
    }
    for (int k = 1; k <= 5; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "btn_ad_%d", k);
        Node* entry = windowNode(root, "AdScene.csb", name);
        if (!entry) continue;
        entry->setScale(s);
        // Entries run downwards from 1170, 210 scaled units apart: at scale 1 they sit at 1170,
        // 960, 750, 540 and 330.
        entry->setPosition(Vec2(400, 1170 - 210 * (k - 1) * s));
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        bind(entry, [this, k](Ref* sender) { menuClickAdCallback(sender, k); });
        if (!adTable) {
            // the games shipped with the game; one the table lacks stays hidden
            const bool known = k <= static_cast<int>(shipped.size());
            entry->setVisible(known);
            if (known) dressShippedEntry(entry, shipped[k - 1]);
            continue;
        }
        // the ad client's table takes the page over once it has one: an entry it lacks stays hidden
        norrim::AdModel* ad = k <= norrim::SDK::ad_length ? norrim::SDK::m_ads[k - 1].get() : nullptr;
        entry->setVisible(ad != nullptr);
        if (ad && norrim::SDK::sdk) {
            if (Sprite* icon = norrim::SDK::getInstance()->getImage(ad, norrim::kKindIcon)) {
                icon->setPosition(Vec2(entry->getContentSize().width / 2, entry->getContentSize().height / 2));
                entry->addChild(icon, 1);
            }
        }
    }
    root->runAction(MoveBy::create(0.3f, Vec2(-800, 0)));
}

void LevelsScene::menuClickAdCallback(Ref* sender, int index) {
    DialogKit::playClick();
    if (auto* node = dynamic_cast<Node*>(sender)) {
        float s0 = node->getScale();
        node->runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f * s0), ScaleTo::create(0.1f, s0), nullptr));
    }
    // entry k is read only now, from the table the page shows
    std::string value;
    if (pageShowsAdTable(m_ad_root)) {
        // The table may have changed since the page was built, so the index is checked against its
        // present length before it is used. Entry 1 is element 0.
        norrim::AdModel* ad =
            index >= 1 && index <= 5 && index <= norrim::SDK::ad_length ? norrim::SDK::m_ads[index - 1].get() : nullptr;
        if (ad) {
            MyJniHelper::jumpToUrl(ad->m_store_url);
            value = ad->m_package_name;
        }
    } else {
        const std::vector<MoreGame>& shipped = MoreGames::shipped();
        if (index >= 1 && index <= 5 && index <= static_cast<int>(shipped.size())) {
            MyJniHelper::jumpToUrl(shipped[index - 1].link);
            value = shipped[index - 1].package;
        }
    }
    // Sent even when no entry was found; the value is then empty.
    MyJniHelper::sendEvent("click_more_id", value);
}

// Slides the page out and shows the ad again. m_ad_root stays set during the slide, so the page
// cannot be opened a second time until the callback has removed the old one and cleared both
// fields.
void LevelsScene::closeAdScene(Ref*) {
    if (!m_ad_root || m_ad_leaving) return;
    DialogKit::playClick();
    m_ad_leaving = true;
    m_ad_root->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(800, 0)), CallFunc::create([this]() {
                                              MyJniHelper::showAd();
                                              if (m_ad_root) m_ad_root->removeFromParent();
                                              m_ad_root = nullptr;
                                              m_ad_leaving = false;
                                          }),
                                          nullptr));
}

// Bound to no control.
void LevelsScene::menuMoreCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
}

// ---- unlock level ----

void LevelsScene::showUnlock() {
    if (m_unlock_win) return;
    Director* director = Director::getInstance();
    const float s = VisibleRect::getScale();
    const Vec2 o = director->getVisibleOrigin();
    const Size size = director->getVisibleSize();
    const Vec2 c = o + Vec2(size.width / 2, size.height / 2);

    Sprite* mask = Sprite::create();
    mask->setScale(800 * s, 1280);
    mask->setPosition(Vec2(800 * s, 1280) / 2 - getPosition());
    addChild(mask, 999);
    m_unlock_mask = mask;

    Sprite* panel = Sprite::createWithSpriteFrameName("bg_out_of_moves_battle.png");
    if (!panel) panel = Sprite::create();
    panel->setPosition(c + Vec2(0, 500));
    addChild(panel, 1000);
    m_unlock_win = panel;
    m_unlock_paid = false;
    const float W = panel->getContentSize().width, H = panel->getContentSize().height;
    if (Sprite* title = Sprite::createWithSpriteFrameName("txt_unlock_level.png")) {
        title->setPosition(Vec2(W / 2, H / 2 + 100));
        panel->addChild(title);
    }
    // Each item is checked for null before it is placed, so a missing button leaves the rest of
    // the window working.
    MenuItemSprite* cancel = MenuItemSprite::create(Sprite::createWithSpriteFrameName("btn_cancel1.png"),
                                                    Sprite::createWithSpriteFrameName("btn_cancel2.png"),
                                                    [this](Ref* sender) { menuCancelUnlockCallback(sender); });
    MenuItemSprite* unlock = MenuItemSprite::create(Sprite::createWithSpriteFrameName("btn_unlock_01.png"),
                                                    Sprite::createWithSpriteFrameName("btn_unlock_02.png"),
                                                    [this](Ref* sender) { menuUnlockLevelCallback(sender); });
    Menu* menu = Menu::create();
    if (cancel) {
        cancel->setPosition(Vec2(W / 2 + 280, H / 2 + 210));
        menu->addChild(cancel);
    }
    if (unlock) {
        unlock->setPosition(Vec2(W / 2, H / 2 - 70));
        menu->addChild(unlock);
    }
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);

    Sprite* figure = Sprite::createWithSpriteFrameName("help_people_01.png");
    if (!figure) figure = Sprite::create();
    figure->setScale(0.8f);
    figure->setPosition(o + Vec2(-300, 200));
    addChild(figure, 1001);
    m_unlock_figure = figure;

    // The stone the hammer breaks: nothing else puts one on the map, so the window
    // brings its own, in the middle of the map's content.
    if (!m_unlock_btn && m_map_node) {
        Sprite* stone = Sprite::createWithSpriteFrameName("stone-0.png");
        if (stone) {
            // Converts the centre of the screen into the map's coordinates, so the stone appears
            // in view however far the map has been scrolled.
            stone->setPosition(m_map_node->convertToNodeSpace(c));
            m_map_node->addChild(stone, 50);
            // The stone outlives a cancelled window: disapperUnlock leaves it on the map, and the
            // next opening finds the pointer set and adds no second one.
            m_unlock_btn = stone;
        }
    }

    // The panel drops from 500 to 80 above the centre and then hops in place. The figure slides in
    // from the left after half a second, just as the hop ends.
    panel->runAction(Sequence::create(MoveTo::create(0.3f, c + Vec2(0, 80)), JumpBy::create(0.2f, Vec2::ZERO, 20, 1),
                                      DelayTime::create(0.7f), nullptr));
    figure->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.3f, o + Vec2(100, 200)), nullptr));
}

// Buys the unlock: a balance check, the purchase, then the stored flag, the closing window and the
// breaking stone. On both ways to the coin shop m_unlock_paid stays false, so the player can come
// back and press again.
void LevelsScene::menuUnlockLevelCallback(Ref* sender) {
    if (!m_unlock_win || m_unlock_paid) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // prices are truncated to whole coins, as players have always paid them
    int price = static_cast<int>(purchaseAPI::getPropPrice("UNLOCK_LEVEL"));
    if (purchaseAPI::getCoinsCounts("coins") < price) {
        Director::getInstance()->pushScene(TransitionFade::create(0.0f, BuyGoldScene::createScene()));
        return;
    }
    // a refused purchase stores and reports nothing: the player is sent for coins instead
    if (!purchaseAPI::usePropsWithPurchase("UNLOCK_LEVEL")) {
        Director::getInstance()->pushScene(TransitionFade::create(0.0f, BuyGoldScene::createScene()));
        return;
    }
    // The window stays on screen while it closes, so this flag keeps another press in that time
    // from buying a second time.
    m_unlock_paid = true;
    UserInfo::setUnlockLevel(true);
    disapperUnlock();
    // Runs alongside the closing animation. It works on the map node and the stone, not on the
    // window, so the removal of the panel does not cut it short.
    UnlockLevel();
    MyJniHelper::gamePropUse("UNLOCK_LEVEL", 1, price);
}

void LevelsScene::menuCancelUnlockCallback(Ref*) {
    if (!m_unlock_win || m_unlock_closing) return;
    DialogKit::playClick();
    disapperUnlock();
}

// Closes the window after a cancel or a purchase. The pointers are cleared only when the animation
// ends, so showUnlock refuses to open another window meanwhile and m_unlock_closing stops a second
// close.
void LevelsScene::disapperUnlock() {
    if (!m_unlock_win || m_unlock_closing) return;
    m_unlock_closing = true;
    m_unlock_win->runAction(Sequence::create(MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f),
                                             CallFunc::create([this]() {
                                                 if (m_unlock_win) m_unlock_win->removeFromParent();
                                                 if (m_unlock_mask) m_unlock_mask->removeFromParent();
                                                 // the figure leaves with its window
                                                 if (m_unlock_figure) m_unlock_figure->removeFromParent();
                                                 m_unlock_win = nullptr;
                                                 m_unlock_mask = nullptr;
                                                 m_unlock_figure = nullptr;
                                                 m_unlock_closing = false;
                                             }),
                                             nullptr));
}

// Plays the hammer blow and the breaking of the stone on the map. The parts are separate sprites
// timed by delays alone, so changing one delay means adjusting the others.
void LevelsScene::UnlockLevel() {
    if (!m_unlock_btn || !m_map_node) {
        log("LevelsScene: no stone to break");
        return;
    }
    const Vec2 p = m_unlock_btn->getPosition();
    const int z = m_unlock_btn->getLocalZOrder();
    if (Sprite* hammer = Sprite::createWithSpriteFrameName("hammer.png")) {
        // The lower right corner is the pivot, so the swing from 90 degrees back to 0 turns about
        // that corner.
        hammer->setAnchorPoint(Vec2(1, 0));
        hammer->setRotation(90);
        hammer->setPosition(p + Vec2(hammer->getContentSize().width, 0));
        m_map_node->addChild(hammer);
        hammer->runAction(
            Sequence::create(DelayTime::create(1), RotateTo::create(0.3f, 0), RemoveSelf::create(), nullptr));
    }
    // The 1.3 s are the hammer's 1 s wait plus its 0.3 s swing, so the stone starts to break as
    // the blow lands. Clearing the pointer afterwards lets a later showUnlock bring a new stone.
    m_unlock_btn->runAction(Sequence::create(DelayTime::create(1.3f), MyAnimation::getAnim(ANIM_STONE),
                                             CallFunc::create([this]() {
                                                 if (m_unlock_btn) m_unlock_btn->removeFromParent();
                                                 m_unlock_btn = nullptr;
                                             }),
                                             nullptr));
    Sprite* back = Sprite::create();
    back->setPosition(p);
    // One level below the stone, while the front effect goes one above it: with the stone at 50,
    // as showUnlock places it, they are at 49 and 51.
    m_map_node->addChild(back, z - 1);
    back->runAction(Sequence::create(DelayTime::create(1.3f), MyAnimation::getAnim(ANIM_BREAK_STONE_STAR),
                                     RemoveSelf::create(), nullptr));
    Sprite* front = Sprite::create();
    front->setPosition(p + Vec2(-3, 48));
    m_map_node->addChild(front, z + 1);
    // Starts half a second after the stone begins to break and removes itself when done, so no
    // pointer to it is kept.
    front->runAction(
        Sequence::create(DelayTime::create(1.8f), MyAnimation::getAnim(ANIM_GK), RemoveSelf::create(), nullptr));
}
