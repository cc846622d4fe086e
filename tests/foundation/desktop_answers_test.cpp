// The desktop host's own answers: a purchase and a share come back through the
// phone's callbacks, from the host's thread, and reach the game on the main thread.
#include <gtest/gtest.h>

#include <memory>

#include "DesktopHost.h"
#include "MyJniHelper.h"
#include "StageFileUtils.h"
#include "engine/HostBridge.h"
#include "engine/testing/Harness.h"
#include "purchase/purchaseAPI.h"

namespace {

// Checks the round trip of a request that DesktopHost answers by itself. A call through
// MyJniHelper is logged, joinAnswers waits until the host's thread has delivered its answer, and
// the frames from step(3) let the game act on it, so a balance read earlier could miss the credit.
// TearDown joins before it removes the host, so a late answer can't run into the next test.
struct DesktopAnswersTest : ::testing::Test {
    engine::testkit::Harness harness;
    std::shared_ptr<DesktopHost> host = std::make_shared<DesktopHost>();
    void SetUp() override { engine::HostBridge::setHost(host); }
    void TearDown() override {
        host->joinAnswers();
        engine::HostBridge::setHost(nullptr);
    }
    int coins() { return purchaseAPI::getCoinsCounts("coins"); }
};

TEST_F(DesktopAnswersTest, APurchaseIsGrantedThroughTheStoreCallback) {
    int before = coins();
    // Pack indexes count from 0, so 3 is "gold4" with 600 coins.
    MyJniHelper::buyCoins(3);
    EXPECT_TRUE(harness.logged("host: buyProp(Ljava/lang/String;)V(\"gold4\")"));
    host->joinAnswers();
    harness.step(3);
    EXPECT_TRUE(harness.logged("responseBuyResult success: add coins 600"));
    EXPECT_EQ(coins(), before + 600);
}

TEST_F(DesktopAnswersTest, AShareWithCoinsIsAnsweredAndOneWithoutIsNot) {
    int before = coins();
    MyJniHelper::gameShare(0);
    host->joinAnswers();
    harness.step(3);
    // -1 is the default for a missing entry. A bonus of 0 that did come back would store the date,
    // so this shows that no answer came.
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_DAY", -1), -1);

    MyJniHelper::gameShare(20);
    host->joinAnswers();
    harness.step(3);
    EXPECT_EQ(coins(), before + 20);
    EXPECT_NE(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_DAY", -1), -1);
}

TEST_F(DesktopAnswersTest, EveryCallIsLoggedAndUnknownMethodsAreMissing) {
    MyJniHelper::gamePropUse("SHOVEL", 1, 15);
    EXPECT_TRUE(harness.logged("host: gamePropUse(Ljava/lang/String;II)V(\"SHOVEL\", 1, 15)"));
    MyJniHelper::gameClose();
    EXPECT_TRUE(harness.logged("host: gameClose()V()"));
    // The name alone is not enough: here the signature differs, below the class.
    EXPECT_FALSE(host->hasStaticMethod(MyJniHelper::kHostClass, "gameStart", "(I)V"));
    EXPECT_FALSE(host->hasStaticMethod("other/Activity", "gameStart", "()V"));
}

}  // namespace
