// The booster bar: slots opening by level with their stored flags, a booster carried
// from its slot and dropped on the board, paid from stock or with coins, refused,
// sent home, and closed slots that do not respond.
#include "play_fixture.h"

#include "BuyGoldScene.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"

using namespace engine;
using namespace playtest;

namespace {

class PlayBoosterTest : public PlayScreenTest {
protected:
    // Every slot opened once before.
    void openAllSlots() {
        for (int i = 0; i < 6; ++i) UserInfo::setUnlockProp(static_cast<PROP_TYPE>(i), true);
    }
    void drainStock(const char* prop) {
        while (purchaseAPI::getPropsNub(prop) > 0) purchaseAPI::useProps(prop);
    }
    void setCoins(int n) {
        purchaseAPI::costCoins("coins", purchaseAPI::getCoinsCounts("coins"));
        purchaseAPI::rewardCoins("coins", n);
    }
    bool shopShown() const { return Director::getInstance()->getRunningScene() != screen->getParent(); }
    // Carries slot s's icon from the bar to p and lets go there.
    void carry(int slot, const Vec2& p) {
        harness->touchDown(iconPoint(slot));
        harness->touchMove(iconPoint(slot) + (p - iconPoint(slot)) * 0.5f);
        harness->touchMove(p);
        harness->touchUp(p);
    }
    bool slotOpen(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "prop%d", i + 1);
        return shown(name);
    }
};

}  // namespace

TEST_F(PlayBoosterTest, SlotsOpenOneByOneAsLevelsAdvanceAndRememberIt) {
    openLevel(3);
    // closed until the overview ends
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(slotOpen(i)) << i;
    EXPECT_EQ(screen->m_slot_open[2], true);
    EXPECT_EQ(screen->m_slot_open[3], false);
    advance(3.75f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown("box" + std::to_string(i + 1))) << "opening " << i;
    advance(1.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(slotOpen(i), i < 3) << i;
        EXPECT_EQ(UserInfo::getUnlockProp(static_cast<PROP_TYPE>(i)), i < 3) << i;
        EXPECT_EQ(shown("box" + std::to_string(i + 1)), i >= 3) << i;
    }
    // stock and price of an open slot
    EXPECT_EQ(screen->m_prop_num_label[0]->getString(), "3");
    EXPECT_EQ(screen->m_prop_price_label[0]->getString(), "30");
    // the next round of the level shows them open from the start
    openLevel(3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slotOpen(i), i < 3) << i;
    // a lower level keeps the later slots closed although their flags are stored
    openAllSlots();
    openLevel(1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slotOpen(i), i == 0) << i;
}

TEST_F(PlayBoosterTest, ABoosterDroppedOnAPieceIsChargedAndUsedOnce) {
    openAllSlots();
    openLevel(9);
    ASSERT_TRUE(waitForTurn());
    int row = 0, col = 0;
    ASSERT_TRUE(findInnerCell(&row, &col));
    // on the shared corner of four cells: one cell takes the shovel
    Vec2 corner = cellPoint(row, col) + Vec2(39, 39);
    int before = purchaseAPI::getPropsNub("SHOVEL");
    int coins = purchaseAPI::getCoinsCounts("coins");
    harness->touchDown(iconPoint(1));
    EXPECT_EQ(GameScene::m_tool_index, 1);
    harness->touchMove(corner);
    // the icon rides under the finger
    Vec2 icon = iconPoint(1);
    EXPECT_NEAR(icon.x, corner.x, 1);
    harness->touchUp(corner);
    EXPECT_EQ(purchaseAPI::getPropsNub("SHOVEL"), before - 1);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), coins);
    EXPECT_EQ(logged("click gamePropUse"), 1);
    EXPECT_EQ(GameScene::m_tool_index, 0);
    EXPECT_EQ(screen->m_prop_icon[0]->getPosition(), screen->m_prop_icon_home[0]);
    EXPECT_TRUE(board->isBusy() || KernelGame::do_clear_status != 0 || KernelGame::m_clear);
    step();
    EXPECT_EQ(screen->m_prop_num_label[0]->getString(), std::to_string(before - 1));
}

TEST_F(PlayBoosterTest, AnEmptyStockIsBoughtWithCoinsAtTheDrop) {
    openAllSlots();
    openLevel(9);
    ASSERT_TRUE(waitForTurn());
    drainStock("SHOVEL");
    setCoins(100);
    int row = 0, col = 0;
    ASSERT_TRUE(findInnerCell(&row, &col));
    carry(1, cellPoint(row, col));
    EXPECT_LT(purchaseAPI::getCoinsCounts("coins"), 100);
    EXPECT_EQ(logged("click gamePropUse"), 1);
    EXPECT_FALSE(shopShown());
}

TEST_F(PlayBoosterTest, WithoutStockOrCoinsThePickUpOpensTheCoinShop) {
    openAllSlots();
    openLevel(9);
    ASSERT_TRUE(waitForTurn());
    drainStock("STAR");
    setCoins(10);
    harness->touchDown(iconPoint(3));
    EXPECT_EQ(GameScene::m_tool_index, 0);
    harness->touchUp(iconPoint(3));
    step(3);
    EXPECT_NE(runningLayer<BuyGoldScene>(), nullptr);
    EXPECT_EQ(logged("click gamePropUse"), 0);
}

TEST_F(PlayBoosterTest, APurchaseThatFailsAtTheDropUsesNothingAndOpensTheShop) {
    openAllSlots();
    openLevel(9);
    ASSERT_TRUE(waitForTurn());
    drainStock("SHOVEL");
    setCoins(100);
    int row = 0, col = 0;
    ASSERT_TRUE(findInnerCell(&row, &col));
    harness->touchDown(iconPoint(1));
    ASSERT_EQ(GameScene::m_tool_index, 1);
    setCoins(5);  // spent elsewhere while the booster is carried
    Box* piece = at(row, col);
    harness->touchMove(cellPoint(row, col));
    harness->touchUp(cellPoint(row, col));
    EXPECT_EQ(logged("click gamePropUse"), 0);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), 5);
    EXPECT_EQ(at(row, col), piece);
    step(3);
    EXPECT_NE(runningLayer<BuyGoldScene>(), nullptr);
}

TEST_F(PlayBoosterTest, ABoosterLetGoOffTheBoardGoesHomeUncharged) {
    openAllSlots();
    openLevel(9);
    ASSERT_TRUE(waitForTurn());
    int before = purchaseAPI::getPropsNub("SCISSOR");
    carry(2, Vec2(400, 1200));
    EXPECT_EQ(purchaseAPI::getPropsNub("SCISSOR"), before);
    EXPECT_EQ(logged("click gamePropUse"), 0);
    EXPECT_EQ(screen->m_prop_icon[1]->getPosition(), screen->m_prop_icon_home[1]);
    EXPECT_EQ(GameScene::m_tool_index, 0);
}

TEST_F(PlayBoosterTest, AClosedSlotDoesNotRespond) {
    openAllSlots();
    openLevel(3);
    ASSERT_TRUE(waitForTurn());
    ASSERT_FALSE(slotOpen(3));
    Node* icon = screen->m_prop_icon[3];
    // the hidden icon still lies where a finger can reach it
    harness->touchDown(iconPoint(4));
    EXPECT_EQ(GameScene::m_tool_index, 0);
    harness->touchMove(cellPoint(1, 1));
    harness->touchUp(cellPoint(1, 1));
    EXPECT_EQ(icon->getPosition(), screen->m_prop_icon_home[3]);
    EXPECT_EQ(logged("click gamePropUse"), 0);
}

TEST_F(PlayBoosterTest, NestAndKettleAreRefusedSilentlyWithoutEggsOrSunflowers) {
    openAllSlots();
    openLevel(9);
    ASSERT_TRUE(waitForTurn());
    top->m_has_egg = false;
    top->m_has_sunflower = false;
    for (int slot : {4, 5}) {
        harness->touchDown(iconPoint(slot));
        EXPECT_EQ(GameScene::m_tool_index, 0) << slot;
        harness->touchUp(iconPoint(slot));
    }
    step(2);
    EXPECT_EQ(runningLayer<BuyGoldScene>(), nullptr);
}

TEST_F(PlayBoosterTest, DuringATutorialStepOnlyTheFirstWhiteIconResponds) {
    openAllSlots();
    openLevel(3);
    advance(3.8f);  // the overview ends and the tutorial greys the bar
    ASSERT_NE(board->getH1BgZorder(), -1);
    ASSERT_TRUE(waitForTurn());
    // a lifted piece may be picked up while the whole bar is grey
    int z = board->getH1BgZorder();
    Box* lifted = nullptr;
    for (int r = 0; r < board->getRow() && !lifted; ++r)
        for (int c = 0; c < board->getCol() && !lifted; ++c)
            if (at(r, c) && at(r, c)->getLocalZOrder() > z && at(r, c)->getBoxType() != BOX_TYPE_NULL)
                lifted = at(r, c);
    ASSERT_NE(lifted, nullptr);
    Vec2 onLifted = cellPoint(lifted->getRow(), lifted->getCol());
    harness->touchDown(onLifted);
    EXPECT_TRUE(screen->m_select_cell.has_value());
    harness->touchUp(onLifted);
    // a booster step whitens its icon: then only that icon, the first white one, responds
    screen->m_prop_icon[1]->setColor(Color3B(255, 255, 255));
    screen->m_prop_icon[2]->setColor(Color3B(255, 255, 255));
    for (Vec2 p : {onLifted, iconPoint(3), iconPoint(1)}) {
        harness->touchDown(p);
        EXPECT_FALSE(screen->m_select_cell.has_value());
        EXPECT_EQ(GameScene::m_tool_index, 0);
        harness->touchUp(p);
    }
    harness->touchDown(iconPoint(2));
    EXPECT_EQ(GameScene::m_tool_index, 2);
    harness->touchUp(Vec2(400, 1200));
}
