// The level map's windows: the daily reward, the lucky wheel, the more-games page and
// the unlock-level window, driven by taps and the stepped clock.
#include "screens/map_fixture.h"

#include "SpinWheel.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/ui/TextBMFont.h"
#include "norrim/SDK.h"
#include "purchase/Date.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"

using namespace engine;
using maptest::MapTest;

namespace {

int stock(const char* prop) { return purchaseAPI::getPropsNub(prop); }

}  // namespace

class DailyWindowTest : public MapTest {
protected:
    // The map opens the window by itself 0.2 s after it is built on a day not yet taken.
    void openWindow() {
        openMap();
        // The wait covers the 0.2 s delay and leaves 0.7 s for the window to settle before a test
        // taps in it.
        harness->advance(0.9f);
        ASSERT_NE(map()->m_daily_win, nullptr);
    }
    // Index 0 stands for day 1 and index 6 for day 7. The nodes are looked up inside m_daily_win,
    // so the window must be open when this is called.
    std::vector<bool> ticks() {
        std::vector<bool> shown;
        for (int n = 1; n <= 7; ++n)
            shown.push_back(findIn(map()->m_daily_win, "tick" + std::to_string(n))->isVisible());
        return shown;
    }
};

TEST_F(DailyWindowTest, DayOneShowsNoTickAndTheTakePaysOnceThenTheWindowGoes) {
    openWindow();
    EXPECT_EQ(purchaseAPI::getRewordDay(), 1);
    EXPECT_EQ(ticks(), std::vector<bool>(7, false));
    Node* get = findIn(map()->m_daily_win, "btn_get");
    ASSERT_TRUE(get->isVisible());
    // Read after the window is open and before the first tap, so the difference holds nothing but
    // the take.
    int before = coins();
    tap(get);
    tap(get);  // a double tap pays once
    harness->step();
    EXPECT_EQ(coins(), before + 20) << "day 1 pays 20 coins in the shipped configuration";
    EXPECT_TRUE(purchaseAPI::hasAlreadyGetDailyRewords());
    harness->advance(0.85f);
    EXPECT_TRUE(findIn(map()->m_daily_win, "tick1")->isVisible()) << "the tick shows when the burst ends";
    harness->advance(0.6f);
    EXPECT_EQ(map()->m_daily_win, nullptr);
    EXPECT_EQ(map()->m_mask_layer, nullptr);
    // Read again after the window has gone, so that a second payment arriving late, with the burst
    // or the closing, would show here.
    EXPECT_EQ(coins(), before + 20);
}

TEST_F(DailyWindowTest, ATakenDayShowsItsTickAndNoTakeButton) {
    openWindow();
    tap(findIn(map()->m_daily_win, "btn_get"));
    // Two seconds outlast the roughly 1.45 s that the take needs for its burst and for the window
    // to leave.
    harness->advance(2.0f);
    ASSERT_EQ(map()->m_daily_win, nullptr);
    // A day already taken no longer brings the window up by itself, so the test asks for it with
    // the map's own button.
    tap("btn_report");
    harness->advance(0.6f);
    ASSERT_NE(map()->m_daily_win, nullptr);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_FALSE(findIn(map()->m_daily_win, "btn_get")->isVisible());
    int before = coins();
    map()->menuClickHarvestCallback(nullptr);  // even a press that reaches the handler pays nothing
    harness->advance(1.5f);
    EXPECT_EQ(coins(), before);
}

TEST_F(DailyWindowTest, DayEightIsShownAsDayOne) {
    // seven earlier login days, each taken
    for (int day = 15; day < 22; ++day) {
        // Each pass is a session of its own: the clock is set first, then the economy state is
        // rebuilt, the day's reward taken and the app sent to the background. The day count has to
        // outlive the reset in the next pass, or it could not reach 8 after days 15 to 21.
        setNow(2024, 3, day, 12, 0, 0);
        purchase::resetEconomyState();
        purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
        purchaseAPI::pullDownDailyRewordStuffs();
        purchaseAPI::enterBackGround();
    }
    setNow(2024, 3, 22, 12, 0, 0);
    openWindow();
    // The stored count runs on past the week while the window shows seven days at a time, so day 8
    // begins a new row with no ticks.
    EXPECT_EQ(purchaseAPI::getRewordDay(), 8);
    EXPECT_EQ(ticks(), std::vector<bool>(7, false));
}

TEST_F(DailyWindowTest, TheWheelAndDailyButtonsWaitForTheOpenWindow) {
    openWindow();
    // The count before the tap is the baseline: an equal count afterwards proves that the button
    // was refused before it played its sound.
    size_t clicks = effectsPlayed("btn_click.mp3");
    tap("btn_corona");
    harness->step();
    EXPECT_EQ(map()->m_corona_win, nullptr);
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks) << "not even a click";
    Node* close = findIn(map()->m_daily_win, "btn_close");
    tap(close);
    // The second tap lands on a window that is already closing and must not disturb it; the map
    // has to accept its buttons again afterwards.
    tap(close);
    harness->advance(0.4f);
    EXPECT_EQ(map()->m_daily_win, nullptr);
    EXPECT_EQ(map()->m_mask_layer, nullptr);
    tap("btn_corona");
    harness->advance(0.6f);
    EXPECT_NE(map()->m_corona_win, nullptr);
}

TEST_F(DailyWindowTest, WithTheDailySystemOffTheWindowOffersNothing) {
    std::string config = shippedConfig();
    size_t at = config.find("\"DailyRewordSystem\"");
    ASSERT_NE(at, std::string::npos);
    // The search starts at the system's own key, so the switch that is found is the first one
    // after it and not that of a system listed earlier.
    at = config.find("\"active\": true", at);
    // The text replaced is 14 characters long, quotes and space included. If the search had found
    // nothing, replace would throw for a position past the end.
    config.replace(at, 14, "\"active\": false");
    openMapWith(config);
    harness->advance(0.9f);
    ASSERT_NE(map()->m_daily_win, nullptr);
    EXPECT_EQ(ticks(), std::vector<bool>(7, false));
    EXPECT_FALSE(findIn(map()->m_daily_win, "btn_get")->isVisible());
    int before = coins();
    // Called directly because the button is hidden. With the system off the handler pays nothing
    // but still has to close the window and lift the mask.
    map()->menuClickHarvestCallback(nullptr);
    harness->advance(2.0f);
    EXPECT_EQ(coins(), before);
    EXPECT_EQ(map()->m_mask_layer, nullptr) << "the window still leaves";
}

class WheelTest : public MapTest {
protected:
    // The day's first start after an earlier day's play.
    void openWheel() {
        setNow(2024, 3, 14, 18, 0, 0);
        // This stores the day the clock shows, so it must run before the clock moves on to the
        // 15th. With the 14th stored, the start on the 15th counts as the first of its day and the
        // free spin is offered.
        purchase::Date::storeCurrentDate();
        setNow(2024, 3, 15, 12, 0, 0);
        openMap();
        harness->advance(0.9f);
        // the daily window opens by itself on a new day: close it first
        if (map()->m_daily_win) {
            tap(findIn(map()->m_daily_win, "btn_close"));
            harness->advance(0.5f);
        }
        tap("btn_corona");
        harness->advance(0.6f);
        ASSERT_NE(map()->m_corona_win, nullptr);
    }
    Node* button(const char* name) { return findIn(map()->m_corona_win, name); }
    // Every prop the wheel can give, and the coins, in one number each.
    std::vector<int> holdings() {
        // The coins must stay at index 0, because the test that closes the window during a spin
        // reads them there.
        return {coins(),       stock("SHOVEL"), stock("NEST"),        stock("SCISSOR"),
                stock("STAR"), stock("KETTLE"), stock("ADD_TWO_MOVE")};
    }
    // Counts how many holdings changed, not by how much: coins going from 100 to 110 with all else
    // equal give 1. Both lists must come from holdings(), since they are compared index by index.
    static int gained(const std::vector<int>& before, const std::vector<int>& after) {
        int n = 0;
        for (size_t i = 0; i < before.size(); ++i) n += after[i] != before[i];
        return n;
    }
};

TEST_F(WheelTest, TheFirstSpinOfANewDayIsFreeAndLaterOnesCostTwenty) {
    openWheel();
    ASSERT_TRUE(purchaseAPI::isFirstTimeLoginedToday());
    EXPECT_TRUE(button("btn_free")->isVisible());
    EXPECT_FALSE(button("btn_cost")->isVisible());
    setCoins(100);
    tap(button("btn_free"));
    harness->step();
    EXPECT_EQ(coins(), 100);
    EXPECT_FALSE(button("btn_free")->isVisible());
    EXPECT_TRUE(button("btn_cost")->isVisible());
    harness->advance(12.0f);  // the spin, the bounce and the prize's two seconds
    ASSERT_FALSE(SpinWheel::getInstance()->isSpinning());

    // The coins are read afresh because the free spin may have won some. With 110 in hand, for
    // example, the paid spin must leave 90.
    int before = coins();
    tap(button("btn_cost"));
    // A single step is enough for the charge and too short for the spin to end, so no prize can
    // blur the difference.
    harness->step();
    EXPECT_EQ(coins(), before - 20) << "a paid spin takes 20";
}

TEST_F(WheelTest, NineteenCoinsOpenTheShopAndTwentySpin) {
    openWheel();
    // The free spin is used up first, so that the paid button is the one on offer. The coins are
    // set after the wait, when its prize can no longer change them.
    tap(button("btn_free"));
    harness->advance(12.0f);
    setCoins(19);
    size_t scenes = Director::getInstance()->getSceneCount();
    tap(button("btn_cost"));
    harness->advance(0.2f);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), scenes + 1) << "the coin shop";
    EXPECT_EQ(coins(), 19);
    EXPECT_FALSE(SpinWheel::getInstance()->isSpinning());
    // The shop lies on top of the map as a scene of its own; popping it brings back the same wheel
    // window for the second half.
    Director::getInstance()->popScene();
    harness->advance(0.2f);
    setCoins(20);
    tap(button("btn_cost"));
    harness->step();
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(SpinWheel::getInstance()->isSpinning());
}

TEST_F(WheelTest, APressDuringASpinIsRefusedBeforeAnyCharge) {
    openWheel();
    tap(button("btn_free"));
    harness->step(10);
    ASSERT_TRUE(SpinWheel::getInstance()->isSpinning());
    setCoins(100);
    // The button is forced visible so that the tap can reach it: the refusal must then come from
    // the running spin and not from a hidden button.
    button("btn_cost")->setVisible(true);
    tap(button("btn_cost"));
    harness->step();
    EXPECT_EQ(coins(), 100);
}

TEST_F(WheelTest, ClosingDuringASpinPaysThePrizeOnce) {
    srand48(11);
    openWheel();
    setCoins(100);
    std::vector<int> before = holdings();
    tap(button("btn_free"));
    harness->step(10);
    ASSERT_TRUE(SpinWheel::getInstance()->isSpinning());
    // The prize is already settled while the wheel turns, so it can be read here and compared with
    // what is paid after the window has closed.
    std::string prize = SpinWheel::getInstance()->getPendingResult();
    ASSERT_FALSE(prize.empty());
    tap(button("btn_close"));
    harness->advance(1.0f);
    EXPECT_EQ(map()->m_corona_win, nullptr);
    // The wait runs well past the normal end of a spin, so a second credit from the abandoned
    // wheel would be counted too.
    harness->advance(10.0f);
    std::vector<int> after = holdings();
    EXPECT_EQ(gained(before, after), prize == "empty" ? 0 : 1) << prize;
    if (prize == "coin") {
        EXPECT_EQ(after[0], before[0] + 10);
    }
}

TEST_F(WheelTest, EveryPrizeIsCreditedOnceTwoSecondsAfterTheStop) {
    // one spin per seed covers the sectors; each credit lands once
    for (long seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        // Torn down and set up by hand so that each seed gets a fresh map and a free spin. The
        // calls stay balanced, because the test framework's own SetUp precedes the first pass and
        // its TearDown follows the last.
        TearDown();
        SetUp();
        srand48(seed);
        openWheel();
        std::vector<int> before = holdings();
        tap(button("btn_free"));
        harness->step();
        std::string prize = SpinWheel::getInstance()->getPendingResult();
        // At most 1200 steps are taken, so a wheel that never stops fails the checks below instead
        // of hanging the run.
        for (int i = 0; i < 60 * 20 && SpinWheel::getInstance()->isSpinning(); ++i) harness->step();
        EXPECT_TRUE(harness->logged("spinCoronaCallback:" + prize));
        harness->advance(2.2f);
        std::vector<int> after = holdings();
        EXPECT_EQ(gained(before, after), prize == "empty" ? 0 : 1)
            << prize << " " << testing::PrintToString(before) << " " << testing::PrintToString(after);
        harness->advance(3.0f);
        EXPECT_EQ(holdings(), after) << "paid once";
    }
}

class MoreGamesTest : public MapTest {};

TEST_F(MoreGamesTest, WithoutAnAdTableTheShippedGamesShow) {
    openMap();
    // A length of zero stands for an empty ad table; the page must then fall back to its five
    // built-in entries.
    norrim::SDK::ad_length = 0;
    tap("btn_more");
    harness->advance(0.5f);
    ASSERT_NE(map()->m_ad_root, nullptr);
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(findIn(map()->m_ad_root, "btn_ad_" + std::to_string(k))->isVisible());
    EXPECT_EQ(callsTo("hideAd").size() >= 1, true);
    tap(findIn(map()->m_ad_root, "btn_close"));
    harness->advance(0.5f);
    EXPECT_EQ(map()->m_ad_root, nullptr);
    // The ad hidden for the page has to be asked for again when the page closes.
    EXPECT_FALSE(callsTo("showAd").empty());
}

TEST_F(MoreGamesTest, EntriesOpenTheirPromotedGamesPages) {
    openMap();
    const char* packages[] = {"org.farm.one", "org.farm.two", "org.farm.three"};
    for (int i = 0; i < 3; ++i) {
        norrim::AdModel* ad = norrim::AdModel::create();
        ad->m_id = "g" + std::to_string(i);
        ad->m_package_name = packages[i];
        ad->m_store_url = std::string("market://details?id=") + packages[i];
        // The table counts from 0 and the buttons from 1: entry 1, org.farm.two, belongs to
        // btn_ad_2 and to the callback's number 2.
        norrim::SDK::m_ads[i] = ad;
    }
    norrim::SDK::ad_length = 3;
    tap("btn_more");
    tap("btn_more");  // a second page is never built
    harness->advance(0.5f);
    ASSERT_NE(map()->m_ad_root, nullptr);
    EXPECT_TRUE(findIn(map()->m_ad_root, "btn_ad_3")->isVisible());
    EXPECT_FALSE(findIn(map()->m_ad_root, "btn_ad_4")->isVisible());
    map()->menuClickAdCallback(findIn(map()->m_ad_root, "btn_ad_2"), 2);
    std::vector<RecordedCall> links = callsTo("jumpToUrl");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].args[0].s, "market://details?id=org.farm.two");
    map()->menuClickAdCallback(nullptr, 5);  // no such entry: no link
    EXPECT_EQ(callsTo("jumpToUrl").size(), 1u);
    size_t more = 0;
    for (const RecordedCall& c : callsTo("sendEvent"))
        if (!c.args.empty() && c.args[0].s == "click_more") ++more;
    // Two taps on the button but one event: the refused second tap must not be reported either.
    EXPECT_EQ(more, 1u);
    // The ad table is static and would carry its three entries into later tests if it were not
    // cleared.
    norrim::SDK::destroyInstance();
}

class UnlockTest : public MapTest {};

TEST_F(UnlockTest, BoughtStoresAndReportsOnceAndBreaksTheStone) {
    openMap();
    setCoins(500);
    map()->showUnlock();
    harness->advance(1.5f);
    ASSERT_NE(map()->m_unlock_win, nullptr);
    ASSERT_NE(map()->m_unlock_btn, nullptr) << "the window brings the stone it breaks";
    map()->menuUnlockLevelCallback(nullptr);
    map()->menuUnlockLevelCallback(nullptr);  // a double press charges once
    // One charge of 100 is taken from 500; the second press finds the purchase already made. The
    // unlock flag is checked before any time passes, so it may not wait for the stone to break.
    EXPECT_EQ(coins(), 400);
    EXPECT_TRUE(UserInfo::getUnlockLevel());
    ASSERT_EQ(callsTo("gamePropUse").size(), 1u);
    harness->advance(4.0f);
    EXPECT_EQ(map()->m_unlock_win, nullptr);
    EXPECT_EQ(map()->m_unlock_btn, nullptr);
    EXPECT_EQ(map()->m_unlock_figure, nullptr) << "the figure leaves with its window";
}

TEST_F(UnlockTest, TooFewCoinsOpenTheShopAndStoreNothing) {
    openMap();
    // One coin short of the price of 100, the largest amount that must still be refused.
    setCoins(99);
    map()->showUnlock();
    harness->advance(1.5f);
    size_t scenes = Director::getInstance()->getSceneCount();
    map()->menuUnlockLevelCallback(nullptr);
    harness->advance(0.2f);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), scenes + 1);
    EXPECT_EQ(coins(), 99);
    EXPECT_FALSE(UserInfo::getUnlockLevel());
    EXPECT_TRUE(callsTo("gamePropUse").empty());
    // The window stays open beneath the shop, so the player can come back and try again.
    EXPECT_NE(map()->m_unlock_win, nullptr);
}
