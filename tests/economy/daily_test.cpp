// The daily reward over days of play.
#include "EconomyFixture.h"
#include "purchase/DailyRewordSystem.h"

using economytest::EconomyTest;
using purchase::DailyRewordSystem;

namespace {

const char kLoginDays[] = "PURCHASE_SD_KEY_DATES_ALREADY_LOGINED";
const char kTaken[] = "PURCHASE_SD_KEY_HAS_ALREADY_GET_DAILY_REWARDS";

// One expected day. dayIndex counts days of play and goes on past the end of the cycle, while
// type, kind and count come from the wrapped day: with a cycle of seven, day 8 pays what day 1
// paid and day 9 what day 2 paid.
struct Expect {
    int dayIndex;
    const char* type;
    const char* kind;
    int count;
};
// The shipped cycle.
const Expect kWeek[] = {
    {1, "coins", "coins", 20},  {2, "props", "SHOVEL", 1}, {3, "coins", "coins", 30},
    {4, "props", "STAR", 1},    {5, "coins", "coins", 50}, {6, "props", "BIRD", 1},
    {7, "coins", "coins", 100}, {8, "coins", "coins", 20}, {9, "props", "SHOVEL", 1},
};

// Each pass of the loop begins on a day whose reward is still open, takes it, restarts within the
// same day and then moves on to the next one. The passes build on each other, so a failure in one
// usually carries into the following ones.
TEST_F(EconomyTest, TheRewardWalksTheCycleOneDayOfPlayAtATime) {
    start();
    for (const Expect& e : kWeek) {
        EXPECT_EQ(purchaseAPI::getRewordDay(), e.dayIndex);
        EXPECT_EQ(DailyRewordSystem::daily_type, e.type) << e.dayIndex;
        EXPECT_EQ(DailyRewordSystem::daily_kind, e.kind) << e.dayIndex;
        EXPECT_EQ(DailyRewordSystem::daily_count, e.count) << e.dayIndex;
        EXPECT_FALSE(purchaseAPI::hasAlreadyGetDailyRewords());
        EXPECT_EQ(stored(kTaken), 0);
        std::string type, kind;
        int count = 0;
        purchaseAPI::getDailyRewordStuffs(e.dayIndex, type, kind, count);
        EXPECT_EQ(kind, e.kind);
        EXPECT_EQ(count, e.count);

        // Both balances are read before the payment because they add up over the passes: coins are
        // paid on five of the nine days, SHOVEL on two.
        const int coinsBefore = purchaseAPI::getCoinsCounts("coins");
        const int stockBefore = purchaseAPI::getPropsNub(e.kind);
        purchaseAPI::pullDownDailyRewordStuffs();
        EXPECT_TRUE(purchaseAPI::hasAlreadyGetDailyRewords());
        if (std::string(e.type) == "coins") EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), coinsBefore + e.count);
        else EXPECT_EQ(purchaseAPI::getPropsNub(e.kind), stockBefore + e.count);

        // Later the same day: the same day, taken.
        purchaseAPI::enterBackGround();
        // One hour on, from noon, stays within the same date, so neither the day nor the taken
        // mark may change.
        addSeconds(3600);
        restart();
        EXPECT_EQ(purchaseAPI::getRewordDay(), e.dayIndex);
        EXPECT_TRUE(purchaseAPI::hasAlreadyGetDailyRewords());

        purchaseAPI::enterBackGround();
        // The rest of the 24 hours: 3600 + 82800 = 86400, so the next pass starts at the same time
        // on the following date.
        addSeconds(86400 - 3600);
        restart();
    }
    // The first start counts as day 1, and each of the nine passes ends with a restart on a new
    // date: 1 + 9 = 10.
    EXPECT_EQ(stored(kLoginDays), 10);
}

// Seven calendar days pass without a start, yet the index moves from 1 to 2 and not to 8, because
// a start on a new date adds a single day.
TEST_F(EconomyTest, DaysWithoutPlayDoNotCount) {
    start();
    EXPECT_EQ(purchaseAPI::getRewordDay(), 1);
    purchaseAPI::enterBackGround();
    addSeconds(7 * 86400);
    restart();
    EXPECT_EQ(purchaseAPI::getRewordDay(), 2);
    EXPECT_EQ(DailyRewordSystem::daily_kind, "SHOVEL");
    EXPECT_EQ(purchaseAPI::getRewordDaysCycle(), 7);
}

TEST_F(EconomyTest, TheSameSecondCountsAsTakenWithNothingToPay) {
    store(kLoginDays, 3);
    storeStampAt(2024, 3, 15, 12, 0, 0);                      // now, to the second
    set(config, "/cfg_purchase/LifeSystem/active", "false");  // so nothing moves the stamp first
    start();
    EXPECT_EQ(purchaseAPI::getRewordDay(), 3);
    EXPECT_TRUE(purchaseAPI::hasAlreadyGetDailyRewords());
    std::string type, kind;
    // Starts at -1 so that the zero below must have been written by the call.
    int count = -1;
    purchaseAPI::getDailyRewordStuffs(3, type, kind, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DailyRewordSystem::daily_count, 0);
}

TEST_F(EconomyTest, ImpossibleCyclesAreRefused) {
    purchase::DailyRewordData day{"coins", "coins", 5};
    EXPECT_FALSE(DailyRewordSystem::init({}, 0));
    EXPECT_TRUE(harness->logged("PURCHASE SYSTEM :: DailyRewordSystem init err, rewordDataArray size wrong"));
    // The declared length has to match the entries handed over: two days for one entry would read
    // past its end. The refusal leaves a cycle length of 0, which the calls below have to cope
    // with.
    EXPECT_FALSE(DailyRewordSystem::init({&day}, 2));
    EXPECT_FALSE(DailyRewordSystem::init({&day}, -1));
    EXPECT_EQ(DailyRewordSystem::getRewordDaysCycle(), 0);
    // Nothing to pay, nothing looked up out of range.
    std::string type = "x", kind = "y";
    // Values that are neither empty nor zero show that the call clears its outputs even without a
    // cycle.
    int count = 9;
    DailyRewordSystem::getDailyRewordStuffs(1, type, kind, count);
    EXPECT_EQ(type, "");
    EXPECT_EQ(count, 0);
    DailyRewordSystem::pullDownDailyRewordStuffs();

    // Out-of-range days and stored counts still land inside the cycle.
    EXPECT_TRUE(DailyRewordSystem::init({&day}, 1));
    // With a cycle of one day, an index brought into range can only reach the entry that pays 5.
    DailyRewordSystem::getDailyRewordStuffs(-5, type, kind, count);
    EXPECT_EQ(count, 5);
}

TEST_F(EconomyTest, UnknownRewardTypesPayNothing) {
    start();
    const int coins = purchaseAPI::getCoinsCounts("coins");
    // The type chooses how to pay, so an unknown type pays nothing although its kind names the
    // coins.
    DailyRewordSystem::extraReword("gems", "coins", 50);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), coins);
    DailyRewordSystem::extraReword("props", "NO_SUCH_PROP", 2);
    EXPECT_TRUE(harness->logged("unknown prop NO_SUCH_PROP"));
}

}  // namespace
