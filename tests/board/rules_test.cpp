// The rules after a move: green land, bomb fruits, dragon fruits, stones and the score.
#include "ClearFixture.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

class RulesTest : public ClearTest {
protected:
    void openLand(int row, int col) {
        cell(row, col)->setGreenlandStatus(GREENLAND_OPEN);
        cell(row, col)->getGreenLand()->setVisible(true);
    }
};

class RulesPlayTest : public PlayTest {};

}  // namespace

TEST_F(RulesTest, OpenGreenLandTurnsSpoiledPiecesBack) {
    load({"g y g", "L M y", "g y X"}, {{'L', {28, 40}}, {'M', {27, 41}}, {'X', {28}}});
    settle();
    EXPECT_EQ(at(1, 0)->getBoxType(), BOX_TYPE_BLUE);       // board load already did
    EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_BAD_GREEN);  // closed land keeps it
    put(0, 2, BOX_TYPE_BAD_RABBIT);
    RefPtr<Box> spoiled = at(1, 1);
    spoiled->setLocalZOrder(444);
    spoiled->setBonus(2);
    openLand(1, 1);
    board->checkGreedLand(false);
    ASSERT_NE(at(1, 1), spoiled.get());
    EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_GREEN);
    EXPECT_EQ(at(1, 1)->getLocalZOrder(), 444);
    EXPECT_EQ(at(1, 1)->getBonus(), 0);
    EXPECT_EQ(at(1, 1)->getPosition(), board->getPoint(1, 1));
    EXPECT_EQ(spoiled->getParent(), nullptr);
    EXPECT_EQ(at(0, 2)->getBoxType(), BOX_TYPE_RABBIT);
}

TEST_F(RulesTest, TargetPiecesEarnTwoOnOpenLandAndLoseThemOffIt) {
    BoardSketch plan;
    plan.rows = {"g y g", "L y L", "g D y"};
    plan.legend = {{'L', {28, 35}}, {'D', {28, 52}}};
    plan.targets = {{BOX_TYPE_BLUE, 10}, {BOX_TYPE_BLUE, 5}, {BOX_TYPE_DRAGON_FRUIT, 1}};
    load(plan);
    settle();
    // two blue targets: +4 at board load
    EXPECT_EQ(at(1, 0)->getBonus(), 4);
    EXPECT_TRUE(at(1, 0)->getGreenLandBonus());
    EXPECT_EQ(at(0, 1)->getBonus(), 2);  // board load pays every target type
    // a blue piece that ends a cascade off the land loses 2 only
    Box* blue = at(1, 0);
    RefPtr<Box> keep = blue;
    Box* other = at(2, 0);
    KernelGame::boxAt(1, 0) = other;
    KernelGame::boxAt(2, 0) = blue;
    board->checkGreenLandBonus();
    EXPECT_EQ(blue->getBonus(), 2);
    EXPECT_FALSE(blue->getGreenLandBonus());
    board->checkGreenLandBonus();
    EXPECT_EQ(blue->getBonus(), 2);
    // and one that comes to rest on it earns its +4 again
    KernelGame::boxAt(1, 0) = blue;
    KernelGame::boxAt(2, 0) = other;
    board->checkGreenLandBonus();
    EXPECT_EQ(blue->getBonus(), 6);
    // the rule after a move leaves dragon fruits alone, on the land or off it
    Box* dragon = at(0, 1);
    KernelGame::boxAt(0, 1) = at(0, 0);
    KernelGame::boxAt(0, 0) = dragon;
    board->checkGreenLandBonus();
    EXPECT_EQ(dragon->getBonus(), 2);
    EXPECT_TRUE(dragon->getGreenLandBonus());
}

TEST_F(RulesTest, BombFruitsCountDownOnlyAfterAMatchingMove) {
    load({"g y g", "y 1 y", "g 4 g"});
    settle();
    Box* bomb = at(1, 1);
    Box* other = at(0, 1);
    EXPECT_EQ(bomb->getBombLeftMoves(), 8);
    board->checkBombFruit();  // no move made
    EXPECT_EQ(bomb->getBombLeftMoves(), 8);
    for (int left = 7; left >= 0; --left) {
        board->m_has_moved = true;
        board->checkBombFruit();
        EXPECT_FALSE(board->m_has_moved);
        EXPECT_EQ(bomb->getBombLeftMoves(), left);
        EXPECT_EQ(other->getBombLeftMoves(), left);
        EXPECT_EQ(bomb->getBonusLabel()->getString(), std::to_string(left + 1));
    }
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAYING);
    // the ninth counted move sets both off, and the round is lost
    TopGame::win = true;
    board->m_has_moved = true;
    board->checkBombFruit();
    EXPECT_EQ(bomb->getChildrenCount(), 0);
    EXPECT_EQ(bomb->getBonusLabel(), nullptr);
    EXPECT_GT(bomb->getNumberOfRunningActions(), 0);
    EXPECT_GT(other->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(TopGame::win);
    advance(0.62f);
    EXPECT_FALSE(TopGame::win);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_NEXT);
    EXPECT_EQ(at(1, 1), bomb);  // the exploded fruit stays
}

TEST_F(RulesTest, OnlyAMatchingSwapCountsForTheBombs) {
    load({"g y g y", "r r y g", "y g r 1"});
    settle();
    RefPtr<Box> bomb = at(0, 3);
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), at(0, 2)));
    advance(0.3f);
    untilRest();
    EXPECT_EQ(bomb->getBombLeftMoves(), 7);
    // a booster's cascade does not count
    board->doTool(PROP_SHOVEL, 2, 0);
    untilRest();
    EXPECT_EQ(bomb->getBombLeftMoves(), 7);
}

TEST_F(RulesTest, DragonFruitsOnTheirNestsAreCollected) {
    BoardSketch plan;
    plan.rows = {"g y g y", "N y g N", "g d y g"};
    plan.legend = {{'N', {51, 52}}};
    plan.targets = {{BOX_TYPE_DRAGON_FRUIT, 3}};
    load(plan);
    settle();
    EXPECT_TRUE(board->collectEgg());
    EXPECT_EQ(marks(), "....\n1..1\n....");  // not the one beside the nests
    EXPECT_TRUE(cascadeScheduled());
    untilRest();
    advance(0.85f);  // the credit comes 0.8 s after the clear
    EXPECT_EQ(scores[0], 2);
    EXPECT_FALSE(board->collectEgg());
}

TEST_F(RulesTest, EveryStoneBesideAMatchedPieceIsMarked) {
    load({"g o g", "o y o", "g o g"});
    settle();
    board->setAroundStoneClear(1, 1);
    EXPECT_EQ(marks(), ".1.\n1.1\n.1.");
    board->setAroundStoneClear(0, 0);  // at the corner: two neighbours on the board
    EXPECT_EQ(marks(), ".1.\n1.1\n.1.");
}

TEST_F(RulesTest, TheNeighbourTestStaysOnTheBoard) {
    load({"g y", "y g"});
    settle();
    EXPECT_FALSE(board->hasClearItemAroud(0, 0));
    at(1, 0)->setActionType(BOX_ACTION_CLEAR);
    EXPECT_TRUE(board->hasClearItemAroud(0, 0));
    EXPECT_FALSE(board->hasClearItemAroud(0, 1));
}

TEST_F(RulesPlayTest, ScoreLabelFollowsEveryAddition) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{3, 1}};
    open(plan);
    settleRound();
    auto* label = dynamic_cast<ui::TextBMFont*>(hud("lab_score"));
    ASSERT_NE(label, nullptr);
    label->setString("x");
    board->AddGameScore(0);
    EXPECT_EQ(label->getString(), "0");
    board->AddGameScore(7);
    EXPECT_EQ(label->getString(), "7");
    EXPECT_EQ(KernelGame::powerbar_score_cnt, 7);
    EXPECT_FALSE(board->PowerBarFull());
    board->AddGameScore(43);
    EXPECT_TRUE(board->PowerBarFull());
    board->resetPowerBarVal();
    EXPECT_EQ(KernelGame::powerbar_score_cnt, 0);
    EXPECT_EQ(TopGame::m_game_score_sum, 50);
}
