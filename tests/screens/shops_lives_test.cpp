// The lives shop driven by taps: an offer the coins cover is bought and closes the shop at
// once; a shortfall opens the coin shop over it and reports the attempt to the host.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "BuyGoldScene.h"
#include "GetLifeScene.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Transition.h"
#include "purchase/LifeSystem.h"
#include "purchase/purchaseAPI.h"
#include "screens/shops_fixture.h"

using namespace engine;

namespace shopstest {
namespace {

// The tests start the economy themselves, because some need a changed configuration. openShop must
// come after that, since it spends lives and sets coins.
class LivesShopTest : public ShopsTest {
protected:
    // The shipped configuration with one prop member changed (JSON value text).
    static std::string configWith(const char* prop, const char* member, const char* json) {
        rapidjson::Document doc;
        doc.Parse(shippedConfig().c_str());
        // The new value shares the document's allocator, so its memory lives as long as `doc`
        // does.
        rapidjson::Document value(&doc.GetAllocator());
        // `json` is JSON text, so a string value needs its own quotes: "\"15.9\"" gives the string
        // 15.9, while "15.9" would give a number.
        value.Parse(json);
        // `prop` and `member` must already exist in the configuration; rapidjson's operator[] does
        // not add missing members.
        doc["cfg_purchase"]["PropSystem"]["AllProps"][prop][member].CopyFrom(value, doc.GetAllocator());
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        return out.GetString();
    }
    // The lives shop on an opener, with one life left of five.
    void openShop(int coinsHeld) {
        // Two lives are spent, which takes a full five down to the 3 that the tests read back. A
        // refill then has something to change.
        purchase::LifeSystem::getInstance()->costOneLife();
        purchase::LifeSystem::getInstance()->costOneLife();
        setCoins(coinsHeld);
        open(GetLifeScene::createScene());
        ASSERT_EQ(scenes(), 2u);
    }
    // The screen is the last child of the running scene, so its class tells which shop is on top.
    bool shopShown() { return dynamic_cast<GetLifeScene*>(running()->getChildren().back()) != nullptr; }
    bool coinShopShown() { return dynamic_cast<BuyGoldScene*>(running()->getChildren().back()) != nullptr; }
};

// An offer's button, the prop it sells and its price in coins. The prices must agree with the
// shipped configuration, because the tests place the balance exactly at or just below them.
struct OfferCase {
    const char* button;
    const char* prop;
    int price;
};
const OfferCase kOffers[] = {
    {"btn_buy_max", "FULL_LIFE", 60},
    {"btn_buy_nolimit", "UNLIMITED_LIFE", 120},
    {"btn_buy_10life", "MAX_LIFE", 150},
};

TEST_F(LivesShopTest, CoinsShortOpenTheCoinShopAndReportTheAttempt) {
    for (const OfferCase& o : kOffers) {
        SCOPED_TRACE(o.button);
        // Each offer gets a new engine and economy. Node pointers and counts from the round before
        // are no longer valid after this.
        fresh();
        startEconomy();
        // One coin short, the closest case that must fail: 59 coins for the offer at 60.
        openShop(o.price - 1);
        tap(o.button);
        harness->step(3);
        // The opener, the lives shop and the coin shop over it.
        EXPECT_EQ(scenes(), 3u);
        EXPECT_TRUE(coinShopShown());
        std::vector<RecordedCall> reports = callsTo("gamePropUse");
        ASSERT_FALSE(reports.empty());
        // The report carries the full price, 60 for FULL_LIFE, not the one coin that is missing.
        EXPECT_EQ(reports.back().args, (std::vector<HostValue>{o.prop, 1, o.price}));
        EXPECT_EQ(coins(), o.price - 1);
        EXPECT_EQ(purchaseAPI::getCurLives(), 3);
        EXPECT_FALSE(purchaseAPI::isInUnlimitedTime());
        EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 5);

        // Closing the coin shop comes back to the same offers, which take taps again.
        tap("btn_close");
        harness->advance(0.5f);
        EXPECT_EQ(scenes(), 2u);
        EXPECT_TRUE(shopShown());
        // Taken before the second tap, so one more report shows that the offers were released when
        // the shop came back.
        const size_t reported = callsTo("gamePropUse").size();
        tap(o.button);
        harness->step(3);
        EXPECT_EQ(callsTo("gamePropUse").size(), reported + 1);
    }
}

TEST_F(LivesShopTest, CoinsExactOrMoreBuyAndCloseAtOnceWithoutAReport) {
    for (const OfferCase& o : kOffers) {
        // 0 checks the boundary, where the balance equals the price; 45 shows that the price is
        // taken and not the whole balance (60 + 45 - 60 = 45).
        for (int extra : {0, 45}) {
            SCOPED_TRACE(std::string(o.button) + " with " + std::to_string(extra) + " coins to spare");
            fresh();
            startEconomy();
            openShop(o.price + extra);
            tap(o.button);
            harness->step(2);
            EXPECT_EQ(scenes(), 1u) << "closed at once";
            EXPECT_EQ(running(), base.get());
            EXPECT_EQ(coins(), extra);
            EXPECT_TRUE(callsTo("gamePropUse").empty());
            if (std::string(o.prop) == "FULL_LIFE") {
                EXPECT_EQ(purchaseAPI::getCurLives(), 5);
            } else if (std::string(o.prop) == "UNLIMITED_LIFE") {
                EXPECT_TRUE(purchaseAPI::isInUnlimitedTime());
            } else {
                // The larger maximum also fills the lives: from 3 of 5 to 10 of 10.
                EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 10);
                EXPECT_EQ(purchaseAPI::getCurLives(), 10);
            }
        }
    }
}

TEST_F(LivesShopTest, ThePriceIsTruncated) {
    startEconomy(configWith("FULL_LIFE", "price", "\"15.9\""));
    // With "15.9" cut to 15, a balance of 14 is one short and 15 is enough. Rounding up to 16
    // would refuse the second purchase below.
    openShop(14);
    tap("btn_buy_max");
    harness->step(2);
    ASSERT_FALSE(callsTo("gamePropUse").empty());
    EXPECT_EQ(callsTo("gamePropUse").back().args, (std::vector<HostValue>{"FULL_LIFE", 1, 15}));
    // Takes both shops away, so that openShop finds the opener alone and its count of 2 holds
    // again.
    Director::getInstance()->popToRootScene();
    harness->step(2);

    openShop(15);
    tap("btn_buy_max");
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);
    // Nothing left of 15 confirms that 15 was charged, not merely compared.
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
}

TEST_F(LivesShopTest, TheLargerMaximumFollowsTheMaximumOfLives) {
    // `badge` tells whether "life_10life" is visible, `sells` whether a tap buys. They differ at
    // 8: the badge is gone, yet the offer still raises the maximum to 10.
    struct Case {
        int maximum;
        bool badge;
        bool sells;
    };
    for (const Case c : {Case{5, true, true}, Case{8, false, true}, Case{10, false, false}}) {
        SCOPED_TRACE("maximum " + std::to_string(c.maximum));
        fresh();
        startEconomy();
        // The argument is the maximum wanted, not an amount to add: 8 leads to 8, as the assertion
        // below checks. 5 is the starting value and needs no call.
        if (c.maximum != 5) purchase::LifeSystem::getInstance()->addUpMaxLiveSpace(c.maximum);
        ASSERT_EQ(purchaseAPI::getCurMaxLivesSpace(), c.maximum);
        setCoins(500);
        open(GetLifeScene::createScene());
        EXPECT_EQ(find("life_10life")->isVisible(), c.badge);
        // Counted before the tap, because the click is expected even at a maximum of 10, where
        // nothing is sold.
        const size_t clicks = effectsPlayed("btn_click.mp3");
        tap("btn_buy_10life");
        harness->step(2);
        EXPECT_EQ(effectsPlayed("btn_click.mp3"), clicks + 1);
        EXPECT_EQ(scenes(), c.sells ? 1u : 2u);
        // 500 - 150 = 350 where the offer sells, otherwise the balance stays untouched.
        EXPECT_EQ(coins(), c.sells ? 350 : 500);
        EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), c.sells ? 10 : c.maximum);
        Director::getInstance()->popToRootScene();
        harness->step(2);
    }
}

TEST_F(LivesShopTest, ARefusedPurchaseKeepsTheShopOpenAndChangesNothing) {
    // Paid in another kind of coin, which the player does not have.
    startEconomy(configWith("FULL_LIFE", "purchaseWay", "\"gems\""));
    // 500 coins would cover the price easily, so the refusal can come only from the changed way of
    // paying, not from a shortfall.
    openShop(500);
    tap("btn_buy_max");
    // Long enough for a delayed close to have happened, had the refused purchase started one.
    harness->advance(0.5f);
    EXPECT_EQ(scenes(), 2u);
    EXPECT_TRUE(shopShown());
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(purchaseAPI::getCurLives(), 3);
    EXPECT_TRUE(harness->logged("FULL_LIFE was refused"));
    // The shop still works: the close takes it away.
    tap("btn_close");
    harness->advance(0.5f);
    EXPECT_EQ(scenes(), 1u);
}

TEST_F(LivesShopTest, CloseClicksWithoutThePressAndPopsOnceAfterThreeTenths) {
    startEconomy();
    openShop(0);
    // Kept from before the tap, so the scale is read from this very button.
    Node* close = find("btn_close");
    tap("btn_close");
    harness->step(3);
    EXPECT_FLOAT_EQ(close->getScale(), 1.0f) << "no press animation";
    tap("btn_close");
    tap("btn_buy_max");
    // Three taps, one click: the first close blocks both the second one and the offer.
    EXPECT_EQ(effectsPlayed("btn_click.mp3"), 1u);
    // With the three frames stepped above this makes 17, at 60 a second 0.283 s, just short of the
    // 0.3 s delay. Two more make 19, or 0.317 s, and the shop is gone.
    harness->step(14);  // 0.283 s
    EXPECT_EQ(scenes(), 2u);
    harness->step(2);
    EXPECT_EQ(scenes(), 1u);
    // Gives a second pop time to show itself; it would take the opener away and end the director.
    harness->advance(0.5f);
    EXPECT_EQ(scenes(), 1u);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    EXPECT_TRUE(callsTo("gamePropUse").empty()) << "the offer tap after the close did nothing";
}

TEST_F(LivesShopTest, OffersWobbleAroundTheirOwnScaleAfterAFifthOfASecond) {
    startEconomy();
    Scene* scene = GetLifeScene::createScene();
    Node* offer = Utils::seekNodeByName(scene, "btn_buy_nolimit");
    ASSERT_NE(offer, nullptr);
    // A scale other than 1, set before the scene is shown, proves that the wobble starts from and
    // returns to the node's own scale.
    offer->setScale(0.8f);
    // Pushed by hand, because open would advance 0.8 s and skip past the wobble.
    Director::getInstance()->pushScene(TransitionFade::create(0, scene));
    // Ten frames are 0.167 s, before the wobble starts. Six more make 0.267 s, in the middle of
    // it, where the two axes are stretched differently.
    harness->step(10);
    EXPECT_FLOAT_EQ(offer->getScaleX(), 0.8f);
    harness->step(6);
    EXPECT_NE(offer->getScaleX(), offer->getScaleY());
    harness->advance(0.5f);
    EXPECT_FLOAT_EQ(offer->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(offer->getScaleY(), 0.8f);
}

TEST_F(LivesShopTest, TwoOfferTapsInOneFrameOpenOneCoinShop) {
    startEconomy();
    // Without coins both offers fall short, so each tap on its own would open a coin shop and send
    // a report. The first has to block the second.
    openShop(0);
    tap("btn_buy_max");
    tap("btn_buy_nolimit");
    harness->step(3);
    EXPECT_EQ(scenes(), 3u);
    EXPECT_EQ(callsTo("gamePropUse").size(), 1u);
}

TEST_F(LivesShopTest, TwoAffordableTapsInOneFramePopOnlyTheShop) {
    startEconomy();
    // Enough for both offers, so the second tap is not stopped by the balance. One purchase leaves
    // 1000 - 60 = 940, two would leave 820, and a second pop would remove the opener.
    openShop(1000);
    tap("btn_buy_max");
    tap("btn_buy_nolimit");
    harness->step(3);
    EXPECT_EQ(scenes(), 1u);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    EXPECT_EQ(coins(), 940) << "one purchase";
}

}  // namespace
}  // namespace shopstest
