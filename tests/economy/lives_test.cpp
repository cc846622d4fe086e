// Lives: the one-second tick, the catch-up over time away, unlimited periods, and the
// lives system's life across the background and the foreground.
#include "EconomyFixture.h"
#include "purchase/LifeSystem.h"
#include "purchase/OnlineCounting.h"

using economytest::EconomyTest;
using purchase::LifeSystem;

namespace {

// Tests write these keys before start(), which picks them up as the state a previous run left
// behind.
const char kLives[] = "PURCHASE_SD_KEY_CURLIVES";
const char kUnlimited[] = "PURCHASE_SD_KEY_IS_UNLIMITED_TIME";
// Counts seconds up towards the next life, due at 1800 in the shipped configuration; it is not the
// time remaining.
const char kCounterOne[] = "PURCHASE_SD_KEY_COUNTER_FOR_ONE_LIFE";
// Also counts up, from 0 to the length stored under the next key.
const char kCounterUnlimited[] = "PURCHASE_SD_KEY_COUNTER_FOR_UNLIMITED_TIME";
const char kLength[] = "PURCHASE_SD_KEY_CUR_UNLIMITED_TIME";

class LivesTest : public EconomyTest {
protected:
    // Asked for anew at each use, because the instance is gone after a move to the background and
    // a kept pointer would dangle.
    LifeSystem* life() { return LifeSystem::getInstance(); }
};

TEST_F(LivesTest, ANewPlayerHasFullLivesAndNoTimer) {
    start();
    ASSERT_NE(life(), nullptr);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 5);
    // Starting at -1 shows that the call really writes both zeros.
    int m = -1, s = -1;
    purchaseAPI::getCurDisplayTime(m, s);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(LifeSystem::getSdKeyByIndex(0), std::string(kLives));
    EXPECT_EQ(LifeSystem::getSdKeyByIndex(6), nullptr);
}

TEST_F(LivesTest, TheTickRefillsOneLifeAfterItsTime) {
    store(kLives, 3);
    // 1700 of 1800 seconds have passed, leaving 100, shown as 1 min 40 s.
    store(kCounterOne, 1700);
    start();
    int m = 0, s = 0;
    purchaseAPI::getCurDisplayTime(m, s);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(s, 40);
    tick(99);
    EXPECT_EQ(purchaseAPI::getCurLives(), 3);
    tick(1);
    EXPECT_EQ(purchaseAPI::getCurLives(), 4);
    EXPECT_EQ(life()->getCounterForOneLife(), 0);
    // At the frame rate of the game: one tick per 60 frames of 1/60 s.
    harness->step(60 * 1800 - 1);
    EXPECT_EQ(purchaseAPI::getCurLives(), 4);
    // 60 * 1800 = 108000 frames make the 1800 ticks of one life. The step before stopped one frame
    // short, so this frame alone must bring it.
    harness->step(1);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    // At the maximum the counter stays at 0, so the next life spent starts a full wait.
    tick(5000);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5) << "never above the maximum";
    EXPECT_EQ(life()->getCounterForOneLife(), 0);
}

TEST_F(LivesTest, SpendingStopsAtZero) {
    start();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(purchaseAPI::costOneLife());
    EXPECT_EQ(purchaseAPI::getCurLives(), 0);
    EXPECT_FALSE(purchaseAPI::costOneLife());
    EXPECT_EQ(purchaseAPI::getCurLives(), 0);
    int m = 0, s = 0;
    purchaseAPI::getCurDisplayTime(m, s);
    // No tick has run since the first life was spent, so the whole 1800 s are still ahead.
    EXPECT_EQ(m, 30);
    EXPECT_EQ(s, 0);
}

// The stamp is the moment the player left, the second set of fields the moment of the next start.
// Both are in 2024.
struct CatchUp {
    const char* what;
    int stampMonth, stampDay, stampHour, stampMin, stampSec;
    int nowMonth, nowDay, nowHour, nowMin, nowSec;
    int lives, counter;              // stored before the start
    int expectLives, expectCounter;  // after it
};

// Stored counter and time away are added, each 1800 s gives a life and the rest stays as the
// counter: 100 + 7800 = 7900 is four lives and 700 s. When lives reach 5 the rest is dropped.
// Entering a later month fills them at once, even after the 120 s of the February case, and a
// clock set back changes nothing.
TEST_F(LivesTest, TheCatchUpCountsTheTimeAway) {
    const CatchUp cases[] = {
        {"2 h 10 min, lives fill", 3, 15, 10, 0, 0, 3, 15, 12, 10, 0, 1, 100, 5, 0},
        {"2 h 10 min from none", 3, 15, 10, 0, 0, 3, 15, 12, 10, 0, 0, 100, 4, 700},
        {"across an hour's turn", 3, 15, 10, 59, 50, 3, 15, 11, 0, 10, 2, 1790, 3, 10},
        {"across midnight", 3, 14, 23, 0, 0, 3, 15, 1, 0, 0, 0, 0, 4, 0},
        {"a week later", 3, 8, 12, 0, 0, 3, 15, 12, 0, 0, 0, 0, 5, 0},
        {"the previous month's last day", 2, 29, 23, 59, 0, 3, 1, 0, 1, 0, 0, 0, 5, 0},
        {"clock set back a day", 3, 15, 12, 0, 0, 3, 14, 13, 0, 0, 2, 600, 2, 600},
        {"clock set back an hour", 3, 15, 12, 30, 0, 3, 15, 11, 45, 10, 2, 600, 2, 600},
    };
    for (const CatchUp& c : cases) {
        purchase::resetEconomyState();
        store(kLives, c.lives);
        store(kCounterOne, c.counter);
        // storeStampAt puts the clock back afterwards, so the time of the start has to be set
        // after it.
        storeStampAt(2024, c.stampMonth, c.stampDay, c.stampHour, c.stampMin, c.stampSec);
        setNow(2024, c.nowMonth, c.nowDay, c.nowHour, c.nowMin, c.nowSec);
        start();
        EXPECT_EQ(purchaseAPI::getCurLives(), c.expectLives) << c.what;
        EXPECT_EQ(life()->getCounterForOneLife(), c.expectCounter) << c.what;
    }
}

// Only 90 s pass, which by counting would give no life; the change of year alone fills them.
TEST_F(LivesTest, ANewYearFillsTheLives) {
    store(kLives, 1);
    storeStampAt(2023, 12, 31, 23, 59, 0);
    setNow(2024, 1, 1, 0, 0, 30);
    start();
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
}

TEST_F(LivesTest, AClockSetBackInEveryFieldRestampsAndChangesNothing) {
    store(kLives, 2);
    store(kCounterOne, 300);
    storeStampAt(2024, 3, 20, 18, 40, 50);
    setNow(2024, 3, 15, 12, 0, 0);
    start();
    EXPECT_EQ(purchaseAPI::getCurLives(), 2);
    EXPECT_EQ(life()->getCounterForOneLife(), 300);
    // The stamp now holds the earlier time, so the next catch-up counts from there and not from
    // the 20th.
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_DAY"), 15);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_HOUR"), 12);
}

TEST_F(LivesTest, AnUnlimitedPeriodEndsByTickWithARefill) {
    store(kLives, 1);
    store(kUnlimited, 1);
    store(kLength, 3600);
    // 3500 of 3600 seconds are used up, so exactly 100 ticks remain.
    store(kCounterUnlimited, 3500);
    start();
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    int m = 0, s = 0;
    purchaseAPI::getCurDisplayTime(m, s);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(s, 40);
    EXPECT_TRUE(purchaseAPI::costOneLife());
    EXPECT_EQ(purchaseAPI::getCurLives(), 1) << "free during the period";
    tick(99);
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    tick(1);
    EXPECT_FALSE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    EXPECT_EQ(stored(kUnlimited), 0);
}

// 3500 + 200 passes 3600, so the period ends during the start. Unlike an end by tick this leaves
// the one life as it was.
TEST_F(LivesTest, AnUnlimitedPeriodEndsByCatchUpWithoutARefill) {
    store(kLives, 1);
    store(kUnlimited, 1);
    store(kLength, 3600);
    store(kCounterUnlimited, 3500);
    storeStampAt(2024, 3, 15, 11, 56, 40);  // 200 s ago
    start();
    EXPECT_FALSE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(stored(kUnlimited), 0);
    EXPECT_EQ(purchaseAPI::getCurLives(), 1);

    // 50 s away keeps it running; an earlier month starts it again from its whole length.
    purchase::resetEconomyState();
    // The length of 3600 is still in the store, as a reset clears only the memory. 3500 + 50 stays
    // below it.
    store(kUnlimited, 1);
    store(kCounterUnlimited, 3500);
    storeStampAt(2024, 3, 15, 11, 59, 10);
    start();
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(life()->getCounterForUnlimitedTime(), 3550);
    purchase::resetEconomyState();
    // Flag and length again come from the store. Only the month of the stamp differs, and the
    // counter goes back to 0 in place of adding the time away.
    storeStampAt(2024, 2, 15, 11, 59, 10);
    start();
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(life()->getCounterForUnlimitedTime(), 0);
}

// The end must be found by "at or past the mark": with a test for equality, 4000 would never meet
// 600.
TEST_F(LivesTest, CountersPastTheirMarkStillEnd) {
    // A period shorter than what was already counted (say, shortened by an update).
    store(kLives, 2);
    store(kUnlimited, 1);
    store(kLength, 600);
    store(kCounterUnlimited, 4000);
    start();
    tick(1);
    EXPECT_FALSE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);

    // A one-life counter beyond a shorter refill time.
    purchase::resetEconomyState();
    store(kLives, 2);
    store(kCounterOne, 2500);
    start();
    tick(1);
    EXPECT_EQ(purchaseAPI::getCurLives(), 3);
    // The 700 s beyond 1800 are dropped, not carried over, and one tick gives one life however far
    // the counter had run.
    EXPECT_EQ(life()->getCounterForOneLife(), 0);
}

TEST_F(LivesTest, BoughtPeriodsAndMaximumsThroughProps) {
    start();
    EXPECT_TRUE(purchaseAPI::costOneLife());
    purchaseAPI::rewardProps("UNLIMITED_LIFE", 1);
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(life()->getCurUnlimitedTime(), 3600);
    // The program dies without a save: the next start keeps the period it bought.
    store(kCounterUnlimited, 3600);  // left over from an earlier period
    // Buying again must write a counter of 0 to the store at once. If the old 3600 stayed there,
    // the restart would add 10 s and end the period.
    purchaseAPI::rewardProps("UNLIMITED_LIFE", 1);
    // Moves the wall clock only; no tick runs, so the 10 s can reach the counter through the
    // catch-up alone.
    addSeconds(10);
    restart();
    EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
    EXPECT_EQ(life()->getCounterForUnlimitedTime(), 10);

    life()->addUpMaxLiveSpace(10);
    EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 10);
    // A higher maximum makes room but gives no lives: still the 4 left after one was spent.
    EXPECT_EQ(purchaseAPI::getCurLives(), 4);
    life()->addLives(100);
    EXPECT_EQ(purchaseAPI::getCurLives(), 10);
    life()->addUpMaxLiveSpace(6);
    EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 10) << "never lowered";
    life()->startUnlimitedLivesMode(0);
    EXPECT_EQ(life()->getCurUnlimitedTime(), 3600) << "lengths below a second are ignored";
}

TEST_F(LivesTest, BackgroundAndForegroundCatchUp) {
    store(kLives, 1);
    start();
    tick(600);
    purchaseAPI::enterBackGround();
    EXPECT_EQ(life(), nullptr);
    EXPECT_EQ(stored(kCounterOne), 600);
    // Ticks step frames and leave the wall clock alone, so these 5000 are not part of the time
    // away either.
    tick(5000);  // nothing ticks in the background
    // With no lives system this is answered from the store.
    EXPECT_EQ(purchaseAPI::getCurLives(), 1);

    addSeconds(3000);  // 600 + 3000 = two lives and 0 s towards the next
    purchaseAPI::enterForeGround();
    ASSERT_NE(life(), nullptr);
    EXPECT_EQ(purchaseAPI::getCurLives(), 3);
    EXPECT_EQ(life()->getCounterForOneLife(), 0);

    // Twice to the background: the second finds no system and says so.
    purchaseAPI::enterBackGround();
    purchaseAPI::enterBackGround();
    EXPECT_TRUE(harness->logged("Assert failed: Purchase Life System, Null Point(_instance)"));
    EXPECT_TRUE(harness->logged("E/assert: Classes/purchase/LifeSystem function:stopLifeSystem"));
    // Spending between the background and the foreground goes to the store.
    EXPECT_TRUE(purchaseAPI::costOneLife());
    EXPECT_EQ(purchaseAPI::getCurLives(), 2);
}

TEST_F(LivesTest, AForegroundWithoutABackgroundKeepsOneSystem) {
    store(kLives, 1);
    start();
    LifeSystem* first = life();
    purchaseAPI::enterForeGround();
    purchaseAPI::enterForeGround();
    EXPECT_EQ(life(), first);
    // The wall clock has not moved, so the repeated calls add no catch-up and the life comes from
    // ticks alone. A second timer would have brought more than one.
    tick(1800);
    EXPECT_EQ(purchaseAPI::getCurLives(), 2) << "one tick a second, not three";
    // The online counter is not doubled either.
    int m = 0, s = 0;
    purchaseAPI::getCurOnlineTime(m, s);
    EXPECT_EQ(m * 60 + s, 1800);
}

TEST_F(LivesTest, InactiveLivesAreReportedAndGoOn) {
    set(config, "/cfg_purchase/LifeSystem/active", "false");
    start();
    EXPECT_EQ(life(), nullptr);
    // Cleared after the start, so the first two entries are those of the getCurLives call.
    harness->clearLogs();
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    const auto logs = harness->logs();
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0], "Assert failed: Check the plist file, make sure LifeSystem is active !!!");
    // rfind from position 0 is a "starts with" test; the source line number that follows is left
    // open.
    EXPECT_EQ(logs[1].rfind("E/assert: Classes/purchase/purchase function:getCurLives line:", 0), 0u);
    // The foreground builds the system whatever the switch says.
    purchaseAPI::enterForeGround();
    EXPECT_NE(life(), nullptr);
}

TEST_F(LivesTest, StopAndExitStoreTheCountersAndTheStamp) {
    store(kLives, 2);
    start();
    tick(42);
    // Wall clock only: the stamp becomes 12:01:40, while the counter stays at the 42 ticks.
    addSeconds(100);
    purchaseAPI::prepareToExit();
    EXPECT_EQ(stored(kCounterOne), 42);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_MIN"), 1);
    EXPECT_EQ(stored("PURCHASE_SD_KEY_LATEST_LOGIN_SEC"), 40);
    // prepareToExit saves but does not stop the system, so the counter runs on to 42 + 8 = 50.
    // stopPurchaseSystem then saves again and removes it.
    tick(8);
    purchaseAPI::stopPurchaseSystem();
    EXPECT_EQ(life(), nullptr);
    EXPECT_EQ(stored(kCounterOne), 50);
}

}  // namespace
