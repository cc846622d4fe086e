// The coin shop driven by taps: each pack asks the host's store for its product and reports
// the tap; coins arrive only with the store's answer; the close pops once, after 0.3 s.
#include <gtest/gtest.h>

#include <cstdio>

#include "BuyGoldScene.h"
#include "MyJniHelper.h"
#include "TopGame.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "Utils.h"
#include "screens/shops_fixture.h"

using namespace engine;

namespace shopstest {
namespace {

// The tests open the coin shop with 10 coins in hand and tap its packs and its close button. A
// pack tap is followed through the calls recorded at the host, a purchase request and an event,
// and then through the answer the test plays back, which alone changes the coins. Closing is
// followed through the depth of the scene stack, with the base scene below the shop. Tests that
// need a shop of their own first pop the one SetUp opened.
class CoinShopTest : public ShopsTest {
protected:
    void SetUp() override {
        ShopsTest::SetUp();
        startEconomy();
        setCoins(10);
        open(BuyGoldScene::createScene());
    }
};

// The tapped pack and the answered product are separate fields, so an answer can name something
// other than what was asked for.
struct PackCase {
    int pack;              // 0 to 4
    const char* answerId;  // what the store answers with
    bool ok;
    int credited;  // coins after the answer, on top of the 10 before
};

TEST_F(CoinShopTest, APackTapAsksTheStoreAndOnlyItsAnswerCredits) {
    // The last case answers with success for gold9, a product that credits nothing, so the coins
    // stay at 10. The first goes from 10 to 35.
    const PackCase cases[] = {
        {0, "gold1", true, 25},   {1, "gold2", true, 100}, {2, "gold3", true, 300}, {3, "gold4", true, 600},
        {4, "gold5", true, 1500}, {1, "gold2", false, 0},  {4, "gold5", false, 0},  {2, "gold9", true, 0},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(std::string("pack ") + std::to_string(c.pack) + " answered " + c.answerId +
                     (c.ok ? " ok" : " failed"));
        setCoins(10);
        // The shop stays open from case to case. Logs are cleared and coins reset, while calls and
        // clicks are counted from where they stood, so that one case cannot pass on what another
        // left.
        harness->clearLogs();
        const size_t buysBefore = callsTo("buyProp").size();
        const size_t eventsBefore = callsTo("sendEvent").size();
        const size_t clicksBefore = effectsPlayed("btn_click.mp3");
        const size_t depth = scenes();

        char name[32];
        // Button names count from 1 and packs from 0: pack 0 is bt_cion_01.
        std::snprintf(name, sizeof name, "bt_cion_0%d", c.pack + 1);
        tap(name);
        harness->step(2);

        std::vector<RecordedCall> buys = callsTo("buyProp");
        // Fatal, because back() on an empty list would be undefined.
        ASSERT_EQ(buys.size(), buysBefore + 1);
        EXPECT_EQ(buys.back().args, std::vector<HostValue>{MyJniHelper::coins_name[c.pack]});
        std::vector<RecordedCall> events = callsTo("sendEvent");
        ASSERT_EQ(events.size(), eventsBefore + 1);
        EXPECT_EQ(events.back().signature, "(Ljava/lang/String;Ljava/lang/String;)V");
        EXPECT_EQ(events.back().args, (std::vector<HostValue>{"click_buy_gold", BuyGoldScene::buyGoldId[c.pack]}));
        EXPECT_EQ(BuyGoldScene::buyGoldIndex, c.pack);
        EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicksBefore + 1);
        // Checked in both directions: pack 1 must log the line and the other packs must not.
        EXPECT_EQ(harness->logged("lack of buy handle"), c.pack == 1);
        EXPECT_EQ(coins(), 10) << "nothing is credited before the store answers";
        EXPECT_EQ(scenes(), depth) << "the shop stays open";

        answerPurchase(c.answerId, c.ok);
        EXPECT_EQ(coins(), 10 + c.credited);
        EXPECT_EQ(scenes(), depth);
    }
}

TEST_F(CoinShopTest, ClosePopsAfterThreeTenthsOfASecondAndOnlyOnce) {
    ASSERT_EQ(scenes(), 2u);
    tap("btn_close");
    tap("btn_close");  // a second tap while the panel shrinks
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), 1u);
    harness->step(17);  // 0.283 s
    EXPECT_EQ(scenes(), 2u) << "not before 0.3 s";
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);
    // Half a second more, in which a second pop would remove the opener as well.
    harness->step(30);
    EXPECT_EQ(scenes(), 1u) << "the opener stays";
    EXPECT_FALSE(Director::getInstance()->isEnded());
    EXPECT_EQ(running(), base.get());
}

TEST_F(CoinShopTest, TwoClosesEndingInOneLongFramePopOnce) {
    tap("btn_close");
    // The two closes start 0.1 s apart, so the first is still running when the second tap comes
    // and both would end within the long frame.
    harness->step(1, 0.1f);
    tap("btn_close");
    harness->step(1, 2.0f);  // a stall: every pending completion lands in this frame
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);
    EXPECT_FALSE(Director::getInstance()->isEnded());
}

TEST_F(CoinShopTest, APackTapAfterTheCloseStartedBuysNothing) {
    tap("btn_close");
    // The shop is still on the stack at this point, so the pack button is there to be tapped, but
    // the close has already begun.
    tap("bt_cion_03");
    harness->advance(0.5f);
    EXPECT_TRUE(callsTo("buyProp").empty());
    EXPECT_EQ(scenes(), 1u);
}

TEST_F(CoinShopTest, ACloseDuringThePopInPopsOnce) {
    // That shop has been open since SetUp; a new one is pushed so that the tap meets it while it
    // is still popping in.
    Director::getInstance()->popScene();  // the shop of SetUp
    harness->step(2);
    ASSERT_EQ(scenes(), 1u);
    Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
    harness->step(3);  // still popping in
    tap("btn_close");
    harness->step(5);
    tap("btn_close");
    harness->advance(1.0f);
    EXPECT_EQ(scenes(), 1u);
    EXPECT_EQ(running(), base.get());
}

TEST_F(CoinShopTest, TheFirstIslandIsBehindTheShopOnEveryLevel) {
    Director::getInstance()->popScene();
    harness->step(2);
    // In the settings dialog these levels give four different pictures, bg_m1, bg_m2, bg_m3 and
    // bg_m5; here each must give bg_m1.
    for (int level : {1, 37, 64, 99}) {
        TopGame::m_level = level;
        Scene* scene = BuyGoldScene::createScene();
        open(scene);
        auto* layer = scene->getChildren().empty() ? nullptr : scene->getChildren().front();
        ASSERT_NE(layer, nullptr);
        auto* bg = dynamic_cast<Sprite*>(layer->getChildren().front());
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->getTexture(), Director::getInstance()->getTextureCache()->addImage("bg_m1.jpg")) << level;
        EXPECT_EQ(bg->getColor(), Color3B(66, 66, 66));
        Director::getInstance()->popScene();
        harness->step(2);
    }
}

TEST_F(CoinShopTest, PacksWobbleAfterAFifthOfASecondAndRestAtScaleOne) {
    Director::getInstance()->popScene();
    harness->step(2);
    // The scene is built but not yet pushed, so the scale can be changed before the wobble has
    // been started.
    Scene* scene = BuyGoldScene::createScene();
    Node* pack = Utils::seekNodeByName(scene, "bt_cion_04");
    ASSERT_NE(pack, nullptr);
    // Any start other than 1 lets the end check tell a finished wobble from a pack that was never
    // touched.
    pack->setScale(0.6f);  // whatever the file says
    Director::getInstance()->pushScene(TransitionFade::create(0, scene));
    // 10 frames are about 0.167 s, before the wobble; 6 more make about 0.267 s, inside it.
    harness->step(10);
    EXPECT_FLOAT_EQ(pack->getScaleX(), 0.6f) << "no wobble before 0.2 s";
    harness->step(6);
    EXPECT_NE(pack->getScaleX(), pack->getScaleY()) << "wobbling";
    harness->advance(0.5f);
    EXPECT_FLOAT_EQ(pack->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(pack->getScaleY(), 1.0f);
}

TEST_F(CoinShopTest, TheUnwiredResultHandlerWouldCreditTheOtherTable) {
    BuyGoldScene::buyGoldIndex = 1;
    auto* layer = dynamic_cast<BuyGoldScene*>(running()->getChildren().front());
    ASSERT_NE(layer, nullptr);
    layer->seltResultHandle(true);
    harness->step(2);
    // The handler gets no product, only success or failure, so buyGoldIndex picks the amount.
    // Index 1 gives 120 here, whereas the store's answer for gold2 gives 100.
    EXPECT_EQ(coins(), 10 + 120);
    layer->seltResultHandle(false);
    EXPECT_TRUE(harness->logged("no handle"));
}

}  // namespace
}  // namespace shopstest
