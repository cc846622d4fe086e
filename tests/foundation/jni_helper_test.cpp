// The game's calls into the host and the host's two answers.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostRecorder.h"
#include "MyJniHelper.h"
#include "StageFileUtils.h"
#include "UserInfo.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/testing/Harness.h"
#include "purchase/purchaseAPI.h"

using engine::HostValue;

namespace {

// Checks both directions between the game and its host. Outward, callTable pairs a MyJniHelper
// call with the method, signature, arguments and log lines it must produce, and two tests walk it,
// once with the method present and once with it left out. Inward, HostRecorder plays the host's
// answers to a purchase or a share; the credit and the stored date must wait for the frames that
// settle() runs. Balances are compared as differences, since the starting amount is not fixed
// here. This macro holds the raw bytes that open the log line for a missing method.
#define NOT_FOUND "\xce\xb4\xd5\xd2\xb5\xbd"
// The first four bytes of NOT_FOUND, for the calls that log the shorter form. Keep both as
// separate literals next to the name: escapes are read before adjacent literals join, whereas in
// one literal the last escape of NOT_FOUND would take the b of "buyProp" as a hex digit.
#define NOT_FOUND_SHORT "\xce\xb4\xd5\xd2"

struct CallCase {
    const char* name;
    std::function<void()> call;
    // The host's own name, which can differ from the game's: buyCoins calls buyProp, showFullAd
    // calls showInterstitial.
    const char* method;
    const char* signature;
    // In the order of the signature. A bool travels as an int, so a level won arrives as 1 and one
    // lost as 0.
    std::vector<HostValue> args;
    // Written whether or not the host has the method, and ahead of the missing line.
    const char* logFirst;  // "" for none
    const char* missing;   // "" for none
};

const std::vector<CallCase>& callTable() {
    using H = MyJniHelper;
    static const std::vector<CallCase> rows = {
        {"gameStart", [] { H::gameStart(); }, "gameStart", "()V", {}, "start", NOT_FOUND "gameStart"},
        {"gameMore", [] { H::gameMore(); }, "gameMore", "()V", {}, "more", NOT_FOUND "gameMore"},
        {"gameRate", [] { H::gameRate(); }, "gameRate", "()V", {}, "rate", NOT_FOUND "gameRate"},
        {"gameOpenFacebookFansPage",
         [] { H::gameOpenFacebookFansPage(); },
         "gameOpenFacebook",
         "()V",
         {},
         "gameOpenFacebookFansPage",
         "gameOpenFacebookFansPage"},
        {"gameLevelStart",
         [] { H::gameLevelStart(12); },
         "gameLevelStart",
         "(I)V",
         {12},
         "clickG+",
         NOT_FOUND "gameLevelStart"},
        {"gameLevelEnd won",
         [] { H::gameLevelEnd(12, true); },
         "gameLevelEnd",
         "(II)V",
         {12, 1},
         "over",
         NOT_FOUND "gameOver"},
        {"gameLevelEnd lost",
         [] { H::gameLevelEnd(7, false); },
         "gameLevelEnd",
         "(II)V",
         {7, 0},
         "over",
         NOT_FOUND "gameOver"},
        {"gameClose", [] { H::gameClose(); }, "gameClose", "()V", {}, "", ""},
        {"gamePropUse",
         [] { H::gamePropUse("SHOVEL", 1, 15); },
         "gamePropUse",
         "(Ljava/lang/String;II)V",
         {"SHOVEL", 1, 15},
         "click gamePropUse",
         NOT_FOUND_SHORT "gamePropUse"},
        {"gamePropBuy",
         [] { H::gamePropBuy("STAR", 1, 0); },
         "gamePropBuy",
         "(Ljava/lang/String;II)V",
         {"STAR", 1, 0},
         "click gamePropBuy",
         NOT_FOUND_SHORT "gamePropBuy"},
        {"gameBonusCoins", [] { H::gameBonusCoins(50); }, "gameBonusCoins", "(I)V", {50}, "", ""},
        {"buyCoins", [] { H::buyCoins(2); }, "buyProp", "(Ljava/lang/String;)V", {"gold3"}, "", NOT_FOUND "buyProp"},
        {"showAd", [] { H::showAd(); }, "showAd", "()V", {}, "", "showAd failed"},
        {"hideAd", [] { H::hideAd(); }, "hideAd", "()V", {}, "", ""},
        {"showFullAd", [] { H::showFullAd(); }, "showInterstitial", "()V", {}, "", "showInterstitial failed"},
        {"loadFullAd", [] { H::loadFullAd(); }, "loadInterstitialJni", "()V", {}, "", "loadInterstitial failed"},
        {"gameRank", [] { H::gameRank(12); }, "rank", "(I)V", {12}, "click gameRank", ""},
        {"uploadGameScore",
         [] { H::uploadGameScore(12, 5400); },
         "updateScore",
         "(II)V",
         {12, 5400},
         "click uploadGameScore",
         NOT_FOUND_SHORT "uploadGameScore"},
        {"showGameRate",
         [] { H::showGameRate(); },
         "showGameRateReq",
         "()V",
         {},
         "click showGameRate",
         NOT_FOUND_SHORT "showGameRate"},
        {"gameShareScore",
         [] { H::gameShareScore(5400, 12); },
         "shareScoreToFaceBook",
         "(II)V",
         {5400, 12},
         "gameShareScore",
         NOT_FOUND_SHORT "gameShareScore"},
        {"gameShare",
         [] { H::gameShare(10); },
         "shareGameToFaceBook",
         "(I)V",
         {10},
         "gameShare",
         NOT_FOUND_SHORT "gameShare"},
        {"sendEvent(s)",
         [] { H::sendEvent("click_more"); },
         "sendEvent",
         "(Ljava/lang/String;)V",
         {"click_more"},
         "sendEvent",
         "failed handle:sendEvent"},
        {"sendEvent(s,i)",
         [] { H::sendEvent("zfinish_moves_stage_12", 9); },
         "sendEvent",
         "(Ljava/lang/String;I)V",
         {"zfinish_moves_stage_12", 9},
         "sendEvent",
         "failed handle:sendEvent"},
        {"sendEvent(s,s)",
         [] { H::sendEvent("click_buy_gold", std::string("gold2")); },
         "sendEvent",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {"click_buy_gold", "gold2"},
         "sendEvent",
         "failed handle:sendEvent"},
        {"sendEvent(s,s,i)",
         [] { H::sendEvent("e", std::string("v"), 4); },
         "sendEvent",
         "(Ljava/lang/String;Ljava/lang/String;I)V",
         {"e", "v", 4},
         "sendEvent",
         "failed handle:sendEvent"},
        {"sendEvent(s,i,i)",
         [] { H::sendEvent("e", 4, 5); },
         "sendEvent",
         "(Ljava/lang/String;II)V",
         {"e", 4, 5},
         "sendEvent",
         "failed handle:sendEvent"},
        {"jumpToUrl",
         [] { H::jumpToUrl("market://details?id=x"); },
         "jumpToUrl",
         "(Ljava/lang/String;)V",
         {"market://details?id=x"},
         "jumpToUrl",
         NOT_FOUND "jumpToUrl"},
    };
    return rows;
}

// Drops the empty entries, so a row's "" means no line at all: {"rate", ""} gives one line, {"",
// ""} an empty list.
std::vector<std::string> expectedLines(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    for (const char* l : lines)
        if (*l) out.push_back(l);
    return out;
}

struct JniHelperTest : ::testing::Test {
    engine::testkit::Harness harness;
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>();
    void SetUp() override { engine::HostBridge::setHost(host); }
    void TearDown() override { engine::HostBridge::setHost(nullptr); }

    int coins() { return purchaseAPI::getCoinsCounts("coins"); }
    // The economy may queue a credit once more; a few frames settle it.
    void settle() { harness.step(3); }
};

TEST_F(JniHelperTest, EachCallReachesItsHostMethodWithItsArgumentsInOrder) {
    for (const CallCase& c : callTable()) {
        // A new recorder per row, so the count of one call holds for this row and earlier calls
        // can't add to it.
        auto fresh = std::make_shared<HostRecorder>();
        engine::HostBridge::setHost(fresh);
        harness.clearLogs();
        c.call();
        std::vector<RecordedCall> calls = fresh->calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].className, MyJniHelper::kHostClass) << c.name;
        EXPECT_EQ(calls[0].method, c.method) << c.name;
        EXPECT_EQ(calls[0].signature, c.signature) << c.name;
        EXPECT_EQ(calls[0].args, c.args) << c.name;
        // The whole log is compared, not searched, so an extra line fails too; that is why it is
        // cleared before the call.
        EXPECT_EQ(harness.logs(), expectedLines({c.logFirst})) << c.name;
    }
    EXPECT_EQ(callTable().size(), 27u);  // 26 calls, one of them twice
}

TEST_F(JniHelperTest, AMissingMethodWritesItsLineAndCallsNothing) {
    for (const CallCase& c : callTable()) {
        auto lacking = std::make_shared<HostRecorder>();
        // Left out by name alone, so the five sendEvent rows lose their method alike.
        lacking->leaveOut(c.method);
        engine::HostBridge::setHost(lacking);
        harness.clearLogs();
        c.call();
        EXPECT_TRUE(lacking->calls().empty()) << c.name;
        EXPECT_EQ(harness.logs(), expectedLines({c.logFirst, c.missing})) << c.name;
    }
}

TEST_F(JniHelperTest, CoinPackTablesPairIdsWithCoins) {
    const char* names[] = {"gold1", "gold2", "gold3", "gold4", "gold5"};
    const int numbers[] = {25, 100, 300, 600, 1500};
    // The expected arrays hold five entries, so a larger kCoinPacks needs both extended, or the
    // loop reads past them. An id and its coins share an index: 3 gives gold4 and 600.
    for (int i = 0; i < MyJniHelper::kCoinPacks; ++i) {
        EXPECT_STREQ(MyJniHelper::coins_name[i], names[i]);
        EXPECT_EQ(MyJniHelper::coins_num[i], numbers[i]);
    }
}

TEST_F(JniHelperTest, APackIndexOutsideTheTableAsksTheHostForNothing) {
    for (int pack : {-1, 5, 1000}) {
        harness.clearLogs();
        MyJniHelper::buyCoins(pack);
        EXPECT_TRUE(harness.logged("buyCoins: no coin pack " + std::to_string(pack)));
    }
    EXPECT_TRUE(host->calls().empty());
    // No lookup either: the index is checked before the bridge is used.
    EXPECT_EQ(host->lookups(), 0);
}

TEST_F(JniHelperTest, EveryPackBoughtIsCreditedOnTheMainThread) {
    for (int i = 0; i < MyJniHelper::kCoinPacks; ++i) {
        const char* id = MyJniHelper::coins_name[i];
        // Read anew per pack, as the former credit has already changed the balance.
        int before = coins();
        harness.clearLogs();
        // Until settle() runs frames, neither log nor balance may move; then gold1, say, adds 25.
        HostRecorder::answerPurchase(id, true);
        // Nothing touched the economy on the host's thread.
        EXPECT_FALSE(harness.logged("responseBuyResult")) << id;
        EXPECT_EQ(coins(), before) << id;
        settle();
        EXPECT_TRUE(harness.logged(std::string("responseBuyResult success, coins name:") + id));
        EXPECT_TRUE(
            harness.logged("responseBuyResult success: add coins " + std::to_string(MyJniHelper::coins_num[i])));
        EXPECT_EQ(coins(), before + MyJniHelper::coins_num[i]) << id;
    }
}

// In the background the frame loop is stopped; a purchase the host confirms then is
// still credited and stored, so it survives the system ending the process.
TEST_F(JniHelperTest, APurchaseConfirmedInTheBackgroundIsCreditedAndStored) {
    const char* id = MyJniHelper::coins_name[0];
    const int before = coins();
    // Stopped before the answer comes, so the credit can't depend on the running frame loop.
    engine::Director::getInstance()->stopAnimation();
    HostRecorder::answerPurchase(id, true);
    settle();
    engine::UserDefault::getInstance()->reload();  // what a fresh process would read
    EXPECT_EQ(coins(), before + MyJniHelper::coins_num[0]);
    engine::Director::getInstance()->startAnimation();
}

TEST_F(JniHelperTest, FailedWrongCaseAndUnknownPurchasesCreditNothing) {
    struct Case {
        const char* id;
        bool ok;
        const char* line;
    };
    // The success line repeats what the host said and appears even for an id the table does not
    // hold; the credit shows in "add coins". Ids are matched exactly, so Gold3 is not gold3.
    const Case cases[] = {
        {"gold3", false, "responseBuyResult failed: coins name:gold3"},
        {"Gold3", true, "responseBuyResult success, coins name:Gold3"},
        {"gold9", true, "responseBuyResult success, coins name:gold9"},
        {"", true, "responseBuyResult success, coins name:"},
    };
    for (const Case& c : cases) {
        int before = coins();
        harness.clearLogs();
        HostRecorder::answerPurchase(c.id, c.ok);
        settle();
        EXPECT_TRUE(harness.logged(c.line)) << c.id;
        EXPECT_FALSE(harness.logged("add coins")) << c.id;
        EXPECT_EQ(coins(), before) << c.id;
    }
}

TEST_F(JniHelperTest, APurchaseAnswerWithoutAnIdIsDropped) {
    JNIEnv env;
    // The third argument is the product id, here null. Unlike the empty id above, which gets its
    // success line, a null one ends at once: its own line is checked before a frame has run.
    Java_com_velko_BillingControl_reponseBuyResult(&env, nullptr, nullptr, 1);
    EXPECT_TRUE(harness.logged("responseBuyResult: the host sent no product id"));
    settle();
    EXPECT_FALSE(harness.logged("responseBuyResult success"));
}

// month counts from 1 here. Noon keeps the moment well away from midnight, where the date would
// change.
time_t localNoon(int year, int month, int day) { return engine::testkit::localMoment(year, month, day, 12, 0, 0); }

struct StoredShareDate {
    // As in struct tm, month counts from 0 and year from 1900, so March 2024 is stored as 2 and
    // 124.
    int day, month, year;
};

StoredShareDate storedShareDate() {
    // -1 stands for an entry not stored yet. The braces fill the fields by position, so day,
    // month, year must keep this order.
    return {StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_DAY", -1),
            StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_MONTH", -1),
            StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_YEAR", -1)};
}

TEST_F(JniHelperTest, AShareBonusCreditsAndStoresTodayFromTheClock) {
    time_t when = localNoon(2024, 3, 5);
    // Fixes today for the game, so the stored date can be compared with known numbers.
    engine::setWallClock([when] { return when; });
    int before = coins();
    HostRecorder::answerShare(10);
    EXPECT_EQ(storedShareDate().day, -1);  // not written on the host's thread
    settle();
    EXPECT_EQ(coins(), before + 10);
    StoredShareDate d = storedShareDate();
    EXPECT_EQ(d.day, 5);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.year, 124);
    // The clock still stands on the day just stored, so the bonus is used up for today.
    EXPECT_FALSE(UserInfo::canShareBonus());
}

TEST_F(JniHelperTest, AZeroBonusStillStoresTheDate) {
    time_t when = localNoon(2025, 12, 31);
    engine::setWallClock([when] { return when; });
    int before = coins();
    // Calls the game's side directly, without the host. The date goes in even though no coins do,
    // and 31 December 2025 becomes 31, 11, 125.
    MyJniHelper::bonusCoins(0);
    settle();
    EXPECT_EQ(coins(), before);
    StoredShareDate d = storedShareDate();
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.month, 11);
    EXPECT_EQ(d.year, 125);
}

TEST_F(JniHelperTest, ANegativeBonusTakesNoCoins) {
    // Credits 40 coins first, so taking 25 would show; with nothing to take, a balance held at
    // zero could hide it.
    purchaseAPI::rewardCoins("coins", 40);
    settle();
    int before = coins();
    HostRecorder::answerShare(-25);
    settle();
    EXPECT_EQ(coins(), before);
    EXPECT_TRUE(harness.logged("bonusCoins: ignoring a negative share bonus of -25"));
    // A refused amount still counts as a share: the date is stored.
    EXPECT_NE(storedShareDate().day, -1);
}

}  // namespace
