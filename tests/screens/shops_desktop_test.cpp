// The desktop host's developer options for the shops: a store that declines or cancels
// (answered from its own thread like a purchase), and a screen opened at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "BuyGoldScene.h"
#include "DesktopHost.h"
#include "engine/HostBridge.h"
#include "engine/testing/Harness.h"
#include "HostRun.h"
#include "engine/testing/Program.h"
#include "screens/shops_fixture.h"

namespace shopstest {
namespace {

// Plays the coin shop against the real desktop host instead of the recorder. A tap goes through
// the host to its store, the answer comes back from another thread, and the frames stepped
// afterwards bring it to the balance.
class DesktopStoreTest : public ShopsTest {
protected:
    void SetUp() override {
        ShopsTest::SetUp();
        startEconomy();
        // This must follow the base SetUp, which installs the recorder as host and would replace
        // this one.
        engine::HostBridge::setHost(desktop);
        setCoins(0);
        open(BuyGoldScene::createScene());
    }
    void TearDown() override {
        // Answer threads must have ended before the base class resets the economy and destroys the
        // harness; one still running would report into an engine that is being taken down.
        desktop->joinAnswers();
        ShopsTest::TearDown();
    }
    std::shared_ptr<DesktopHost> desktop = std::make_shared<DesktopHost>();
};

TEST_F(DesktopStoreTest, TheStoreBuysDeclinesOrCancelsAsToldAndSaysSo) {
    const struct {
        const char* option;
        const char* logged;
        int credited;
    } cases[] = {{"decline", "store: gold2 declined", 0},
                 {"cancel", "store: gold2 cancelled by the player", 0},
                 {"buy", "store: gold2 bought", 100}};
    // The three answers run in the same open shop, so each round also shows that the previous
    // answer left the pack button usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        DesktopHost::StoreAnswer answer;
        ASSERT_TRUE(DesktopHost::parseStoreAnswer(c.option, answer));
        desktop->setStoreAnswer(answer);
        // Resetting the balance makes `credited` the whole expected amount of a round, 0 or 100,
        // whatever the rounds before it did.
        setCoins(0);
        // Without this, a line logged in an earlier round could satisfy the checks of this one;
        // the buyProp line is the same in all three.
        harness->clearLogs();
        tap("bt_cion_02");
        EXPECT_TRUE(harness->logged("host: buyProp(Ljava/lang/String;)V(\"gold2\")"));
        EXPECT_TRUE(harness->logged(c.logged));
        // First the thread has to finish handing in its answer, then the frames apply it. Stepping
        // first could check the coins before the answer exists.
        desktop->joinAnswers();
        harness->step(3);
        EXPECT_EQ(coins(), c.credited);
        // The game sees two outcomes where the store has three: declined and cancelled both end in
        // the failure line.
        EXPECT_TRUE(harness->logged(c.credited ? "responseBuyResult success: add coins 100"
                                               : "responseBuyResult failed: coins name:gold2"));
    }
    DesktopHost::StoreAnswer ignored;
    // An unknown word is refused by the return value, so a caller must test it before using the
    // answer.
    EXPECT_FALSE(DesktopHost::parseStoreAnswer("maybe", ignored));
}

// Runs the desktop program itself and returns its exit status and output, the two things the
// checks below read.
engine::testkit::ProgramRun runHost(const std::string& args) { return hostrun::runInFreshFolder(args, "quill-shops"); }

// A plain TEST without the fixture: the program brings its own engine, so none is needed in this
// process.
TEST(DesktopScreens, EachShopOpensHeadlessAndBadValuesAreRefused) {
    for (const char* screen : {"coins", "lives", "settings"}) {
        engine::testkit::ProgramRun r = runHost(std::string("--headless 1 --screen ") + screen + " --store decline");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("quillonde: ") + screen + " screen opened"), std::string::npos) << r.output;
        // The exit status and the "opened" line do not rule out a resource that failed on the way,
        // so the output is searched for that message too.
        EXPECT_EQ(r.output.find("did not load"), std::string::npos) << r.output;
    }
    // A screen can also be asked for together with a level.
    engine::testkit::ProgramRun level = runHost("--headless 1 --level 2 --screen settings");
    EXPECT_EQ(level.status, 0) << level.output;
    EXPECT_NE(level.output.find("quillonde: settings screen opened"), std::string::npos) << level.output;

    // "shop" is not one of the three names. A bad value must end with status 2 and a message
    // listing the accepted words, not fall back to a default.
    engine::testkit::ProgramRun badScreen = runHost("--headless 1 --screen shop");
    EXPECT_EQ(badScreen.status, 2);
    EXPECT_NE(badScreen.output.find("--screen wants coins, lives or settings"), std::string::npos) << badScreen.output;
    engine::testkit::ProgramRun badStore = runHost("--headless 1 --store never");
    EXPECT_EQ(badStore.status, 2);
    EXPECT_NE(badStore.output.find("--store wants buy, decline or cancel"), std::string::npos) << badStore.output;
}

}  // namespace
}  // namespace shopstest
