// Props from stock and bought with coins, coin balances, the purchase-key chain and
// the online-time counter.
#include <climits>
#include <thread>

#include "EconomyFixture.h"
#include "purchase/LifeSystem.h"
#include "purchase/OnlineCounting.h"
#include "purchase/PropSystem.h"
#include "purchase/VirtualCoinSystem.h"

using economytest::EconomyTest;
using purchase::PropSystem;
using purchase::VirtualCoinSystem;

namespace {

// Tests read and write the saved balance straight through this key, so a starting balance can be
// set up without passing through the coin functions under test.
const char kCoins[] = "PURCHASE_SD_KEY_VIRTUAL_COIN_SYS_coins_COIN_COUNT";

// The prices, pack sizes and starting stocks are set here, before a test calls start(), so the
// economy comes up with them already in place.
class PropsTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // A booster with a price text of 20 and packs of 3.
        set(config, "/cfg_purchase/PropSystem/AllProps/BEE/price", "\"20\"");
        set(config, "/cfg_purchase/PropSystem/AllProps/BEE/purchaseCount", "3");
        set(config, "/cfg_purchase/PropSystem/AllProps/BEE/initCount", "0");
        set(config, "/cfg_purchase/PropSystem/AllProps/SHOVEL/initCount", "3");
        set(config, "/cfg_purchase/PropSystem/AllProps/BUTTERFLY/price", "\"19.9\"");
    }
    // Writes the store directly, with no floor or limit applied, and works before start() too.
    void setCoins(int n) { store(kCoins, n); }
    int coins() { return purchaseAPI::getCoinsCounts("coins"); }
};

// SHOVEL begins with its configured initCount of 3. The logged propCount is the stock before the
// use: it says 3 while the stock read just afterwards is 2.
TEST_F(PropsTest, UsingFromStock) {
    start();
    EXPECT_EQ(purchaseAPI::getPropsNub("SHOVEL"), 3);
    EXPECT_TRUE(purchaseAPI::useProps("SHOVEL"));
    EXPECT_TRUE(harness->logged("propName - SHOVEL, sdKey - SD_KEY_PURCHASE_PROP_SHOVEL, propCount - 3-------------"));
    EXPECT_EQ(purchaseAPI::getPropsNub("SHOVEL"), 2);
    EXPECT_TRUE(purchaseAPI::useProps("SHOVEL"));
    EXPECT_TRUE(purchaseAPI::useProps("SHOVEL"));
    // The fourth use finds nothing left: it is refused and the stock stays at 0 instead of going
    // to -1.
    EXPECT_FALSE(purchaseAPI::useProps("SHOVEL"));
    EXPECT_EQ(purchaseAPI::getPropsNub("SHOVEL"), 0);
    purchaseAPI::rewardProps("SHOVEL", 4);
    EXPECT_EQ(purchaseAPI::getPropsNub("SHOVEL"), 4);
}

// One purchase from an empty stock: the coins held before it, whether it succeeds, and the coins
// and stock left behind.
struct BuyCase {
    const char* prop;
    int coins;
    bool ok;
    int coinsAfter;
    int stockAfter;
};

// With no stock, usePropsWithPurchase() pays for a pack, credits it and uses one prop from it. For
// BEE with 25 coins that leaves 25 - 20 = 5 coins and 0 + 3 - 1 = 2 props. With 19 coins it is
// refused, and neither number moves.
TEST_F(PropsTest, BuyingAPackWhenTheStockIsEmpty) {
    const BuyCase cases[] = {
        {"BEE", 25, true, 5, 2},         {"BEE", 20, true, 0, 2},
        {"BEE", 19, false, 19, 0},       {"BUTTERFLY", 19, true, 0, 2},  // a price of 19.9 costs 19
        {"BUTTERFLY", 18, false, 18, 0},
    };
    start();
    for (const BuyCase& c : cases) {
        // A successful row leaves 2 props behind. Without this reset the next row for the same
        // prop would use those and never reach the purchase.
        store(("SD_KEY_PURCHASE_PROP_" + std::string(c.prop)).c_str(), 0);
        setCoins(c.coins);
        EXPECT_EQ(purchaseAPI::usePropsWithPurchase(c.prop), c.ok) << c.prop << " " << c.coins;
        EXPECT_EQ(coins(), c.coinsAfter) << c.prop << " " << c.coins;
        EXPECT_EQ(purchaseAPI::getPropsNub(c.prop), c.stockAfter) << c.prop << " " << c.coins;
    }
    // From stock no coins are taken.
    store("SD_KEY_PURCHASE_PROP_BEE", 2);
    // With no coins a purchase cannot succeed, so a true result here proves the prop came from the
    // stock of 2.
    setCoins(0);
    EXPECT_TRUE(purchaseAPI::usePropsWithPurchase("BEE"));
    EXPECT_EQ(purchaseAPI::getPropsNub("BEE"), 1);
    // buyProps alone credits a whole pack.
    setCoins(40);
    EXPECT_TRUE(purchaseAPI::buyProps("BEE"));
    // One prop was left from the use above, so 1 + 3 = 4; unlike usePropsWithPurchase(), nothing
    // is used from the new pack.
    EXPECT_EQ(purchaseAPI::getPropsNub("BEE"), 4);
    EXPECT_EQ(coins(), 20);
    bool called = false;
    // The 20 coins left would pay for another pack, so the unchanged balance shows that this call
    // with a callback bought nothing with coins, and the callback has not run by the time it
    // returns.
    purchaseAPI::buyProps("BEE", [&called]() { return called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(coins(), 20);
}

TEST_F(PropsTest, LifeAndImmediatePropsHaveNoStock) {
    start();
    // Lives are spent first so that the 5 read below shows a refill and not an untouched starting
    // value.
    for (int i = 0; i < 4; ++i) purchaseAPI::costOneLife();
    setCoins(100);
    // useProps() does not fall back on buying: it fails even though 100 coins are there. The next
    // call pays 60 of them.
    EXPECT_FALSE(purchaseAPI::useProps("FULL_LIFE"));
    EXPECT_TRUE(purchaseAPI::usePropsWithPurchase("FULL_LIFE"));
    EXPECT_EQ(coins(), 40);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);

    // The out-of-moves offer: paid every time, nothing kept.
    setCoins(200);
    EXPECT_TRUE(purchaseAPI::usePropsWithPurchase("ADD_FIVE_MOVE"));
    EXPECT_TRUE(purchaseAPI::usePropsWithPurchase("ADD_FIVE_MOVE"));
    // Two offers took 180 of the 200 coins, 90 each, so the 20 left cannot pay for a third.
    EXPECT_EQ(coins(), 20);
    EXPECT_FALSE(purchaseAPI::usePropsWithPurchase("ADD_FIVE_MOVE"));
    EXPECT_EQ(coins(), 20);
    EXPECT_EQ(purchaseAPI::getPropsNub("ADD_FIVE_MOVE"), 0);

    // A larger maximum: raised to the configured 10 and filled.
    purchaseAPI::costOneLife();
    // One life is missing at this point, so reading 10 lives shows both effects: the maximum went
    // up and the lives were filled to the new value.
    purchaseAPI::rewardProps("MAX_LIFE", 1);
    EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 10);
    EXPECT_EQ(purchaseAPI::getCurLives(), 10);
    // Already above the configured maximum: kept, and filled.
    store("PURCHASE_SD_KEY_MAX_LIVES", 12);
    purchaseAPI::costOneLife();
    // The maximum was stored as 12, above the configured 10. The reward must not lower it, and the
    // lives must be filled to 12, not 10.
    purchaseAPI::rewardProps("MAX_LIFE", 1);
    EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 12);
    EXPECT_EQ(purchaseAPI::getCurLives(), 12);
}

TEST_F(PropsTest, LifePropsWithoutALivesSystemGoToTheStore) {
    start();
    purchaseAPI::costOneLife();
    purchaseAPI::enterBackGround();
    // Both rewards arrive between enterBackGround() and enterForeGround(). They must be readable
    // at once and must not be lost or undone on the return.
    purchaseAPI::rewardProps("FULL_LIFE", 1);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    purchaseAPI::rewardProps("UNLIMITED_LIFE", 1);
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    purchaseAPI::enterForeGround();
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    // No time is ticked after the reward, so all 3600 seconds must remain; the return to the
    // foreground may neither shorten nor repeat them.
    EXPECT_EQ(purchase::LifeSystem::getInstance()->getCurUnlimitedTime(), 3600);
}

TEST_F(PropsTest, UnknownPropNamesAreLoggedAndChangeNothing) {
    start();
    // Enough coins are held that the refusals below cannot be put down to a short balance.
    setCoins(500);
    EXPECT_EQ(purchaseAPI::getPropsNub("NOPE"), 0);
    EXPECT_EQ(purchaseAPI::getPropPrice("NOPE"), 0.0f);
    EXPECT_EQ(purchaseAPI::getPropPurchaseWay("NOPE"), "");
    EXPECT_FALSE(purchaseAPI::useProps("NOPE"));
    EXPECT_FALSE(purchaseAPI::buyProps("NOPE"));
    EXPECT_FALSE(purchaseAPI::usePropsWithPurchase("NOPE"));
    purchaseAPI::rewardProps("NOPE", 3);
    EXPECT_EQ(coins(), 500);
    // The value -12345 stands for a key that is absent from the store. A 0 would mean that the
    // refused calls had created an entry.
    EXPECT_EQ(stored("SD_KEY_PURCHASE_PROP_NOPE"), -12345) << "nothing stored for it";
    EXPECT_TRUE(harness->logged("Purchase System >> unknown prop NOPE"));
}

TEST_F(PropsTest, CoinsAreFlooredAtZeroAndRefusedWhenShort) {
    start();
    struct Case {
        int balance;
        int spend;  // through the facade: credits -n, floored
        int after;
    };
    // The facade takes what it can: 15 - 20 ends at 0, not at -5.
    for (const Case& c : {Case{15, 20, 0}, Case{25, 20, 5}, Case{0, 0, 0}}) {
        setCoins(c.balance);
        purchaseAPI::costCoins("coins", c.spend);
        EXPECT_EQ(coins(), c.after) << c.balance << " - " << c.spend;
    }
    setCoins(20);
    VirtualCoinSystem::addCoins("coins", -30);
    EXPECT_EQ(coins(), 0);
    setCoins(20);
    // Called directly, costCoins() is all or nothing: 30 from 20 is refused and the 20 stay. The
    // exact amount is accepted, as the next call shows.
    EXPECT_FALSE(VirtualCoinSystem::costCoins("coins", 30));
    EXPECT_EQ(coins(), 20);
    EXPECT_TRUE(VirtualCoinSystem::costCoins("coins", 20));
    EXPECT_EQ(coins(), 0);
    // Never past the integer range.
    setCoins(INT_MAX - 5);
    purchaseAPI::rewardCoins("coins", 100);
    EXPECT_EQ(coins(), INT_MAX);
    // Spending a negative amount is a credit, and the negation of INT_MIN does not fit an int. The
    // balance must stay at INT_MAX and not wrap round.
    purchaseAPI::costCoins("coins", INT_MIN);
    EXPECT_EQ(coins(), INT_MAX);
    // A kind never configured is kept like any other.
    EXPECT_EQ(purchaseAPI::getCoinsCounts("gems"), 0);
    purchaseAPI::rewardCoins("gems", 7);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("gems"), 7);
}

TEST_F(PropsTest, ANewPlayersBalanceIsWrittenOnce) {
    start();
    EXPECT_EQ(stored(kCoins), 100);
    EXPECT_TRUE(harness->logged("coin kinds ----- 1"));
    purchaseAPI::costCoins("coins", 40);
    restart();
    // The starting 100 less 40 is 60. If the restart wrote the starting balance again, this would
    // read 100.
    EXPECT_EQ(coins(), 60);
}

TEST_F(PropsTest, HostCreditsFromAnotherThreadLandOnTheMainThread) {
    start();
    setCoins(10);
    std::thread host([]() { purchaseAPI::rewardCoins("coins", 25); });
    // Joining first means the credit has certainly been handed over, so the unchanged balance
    // shows that it is waiting for a frame, not that the thread was slow.
    host.join();
    EXPECT_EQ(coins(), 10) << "not before the main thread's next frame";
    harness->step();
    EXPECT_EQ(coins(), 35);
}

// The economy has no thread of its own to know: even before it starts, an answer from the
// host's thread is handed to the main thread and lands at its next frame.
TEST_F(PropsTest, AHostCreditBeforeTheEconomyStartsLandsOnTheMainThread) {
    setCoins(10);
    std::thread host([]() {
        purchaseAPI::rewardCoins("coins", 25);
        purchaseAPI::sayPropSailResult("pack.none", false);
    });
    host.join();
    EXPECT_EQ(stored(kCoins), 10) << "nothing runs on the host's thread";
    // One queued function for each of the two calls made on the host's thread.
    EXPECT_EQ(engine::Director::getInstance()->getScheduler()->getFunctionsToBePerformedCount(), 2u);
    start();
    // start() keeps the 10 already stored instead of writing a new player's balance, and does not
    // run the queued credit itself.
    EXPECT_EQ(coins(), 10);
    harness->step();
    EXPECT_EQ(coins(), 35);
    bool arrived = false;
    // The return value is the outcome and the argument tells whether an answer has come, so a
    // refused purchase gives false with arrived set to true.
    EXPECT_FALSE(purchase::purchasebuy::isPurchaseSuccess(arrived));
    EXPECT_TRUE(arrived);
}

TEST_F(PropsTest, PurchaseKeysCreditTheirCoins) {
    start();
    setCoins(0);
    // Two entries share one purchase key on purpose: a successful answer must credit both, 50 + 5
    // = 55, and not stop at the first match.
    VirtualCoinSystem::_purchaseKeyToVirtualCoinsArray.push_back(
        new purchase::PurchaseKeyToVirtualCoin{"pack.small", "coins", 50});
    VirtualCoinSystem::_purchaseKeyToVirtualCoinsArray.push_back(
        new purchase::PurchaseKeyToVirtualCoin{"pack.small", "coins", 5});
    purchase::purchasebuy::buyProp("pack.small");
    // Starts as true so that the false below must have been written by the call.
    bool arrived = true;
    EXPECT_FALSE(purchase::purchasebuy::isPurchaseSuccess(arrived));
    EXPECT_FALSE(arrived);
    purchaseAPI::sayPropSailResult("pack.small", true);
    EXPECT_TRUE(purchase::purchasebuy::isPurchaseSuccess(arrived));
    EXPECT_TRUE(arrived);
    EXPECT_EQ(coins(), 55);
    // A later failure replaces the earlier success as the latest answer, but takes back none of
    // the coins.
    purchaseAPI::sayPropSailResult("pack.small", false);
    EXPECT_FALSE(purchase::purchasebuy::isPurchaseSuccess(arrived));
    EXPECT_EQ(coins(), 55);
    EXPECT_EQ(purchaseAPI::coinsShopCreat("coins"), nullptr);
}

TEST_F(PropsTest, OnlineTimeCountsForegroundSecondsOnly) {
    start();
    tick(125);
    int m = 0, s = 0;
    purchaseAPI::getCurOnlineTime(m, s);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
    purchaseAPI::enterBackGround();
    tick(50);
    purchaseAPI::enterForeGround();
    tick(5);
    // The 50 seconds spent in the background are left out: 125 + 5 = 130.
    EXPECT_EQ(purchase::OnlineCounting::getInstance()->getOnlineCounting(), 130);
    EXPECT_FALSE(purchaseAPI::hasGetOnlineBonus());
    // The reset does two things: it puts the counter back to zero and marks the online bonus as
    // taken.
    purchaseAPI::resetOnlineTime();
    EXPECT_TRUE(purchaseAPI::hasGetOnlineBonus());
    purchaseAPI::getCurOnlineTime(m, s);
    EXPECT_EQ(m * 60 + s, 0);
}

}  // namespace
