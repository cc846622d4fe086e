// Target credits and the round controller: a credit lands 0.8 s after its piece goes,
// and the round is decided only once every credit has landed; the heads-up display
// follows every credit, broken ice included.
#include "BoardFixture.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

class CreditTest : public EconomyPlayTest {
protected:
    // The one swap of the board that lines up three pieces.
    bool swapTheMatch() {
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c)
                for (char d : {'w', 'd'}) {
                    Box* a = at(r, c);
                    Box* b = a ? board->getBox2ByDirection(a, d) : nullptr;
                    if (!b) continue;
                    KernelGame::exchange(a, b);
                    bool runs = board->validationItem(a->getRow(), a->getCol(), false) ||
                                board->validationItem(b->getRow(), b->getCol(), false);
                    KernelGame::exchange(a, b);
                    if (runs && board->swapBoxPos(a, b)) {
                        top->updateWhere();
                        return true;
                    }
                }
        return false;
    }
    std::string label(int slot) {
        auto* l = dynamic_cast<ui::TextBMFont*>(static_cast<Node*>(TopGame::m_target_lab[slot]));
        return l ? l->getString() : "-";
    }
};

}  // namespace

// The state table's "won on the last move" row: the last swap clears the last three reds;
// their credits land after the swap, and the round is won, without the out-of-moves offer.
TEST_F(CreditTest, ARoundWonByItsLastMoveIsWonWithoutTheOffer) {
    BoardSketch plan;
    plan.rows = {"g b g b", "r r y r", "b g b g"};
    plan.spawn = {{BOX_TYPE_BLUE, 50}, {BOX_TYPE_PURPLE, 50}};  // no refill adds to the count
    plan.targets = {{BOX_TYPE_RED, 3}};
    open(plan, 20);
    settleRound();
    TopGame::m_moves = 1;
    ASSERT_TRUE(swapTheMatch());
    EXPECT_EQ(TopGame::m_moves, 0);
    bool offered = false;
    for (int i = 0; i < 6 * 60 && KernelGame::status != GAME_STATUS_RESULT_SHOWN; ++i) {
        step();
        if (top->m_buy_panel) offered = true;
    }
    EXPECT_FALSE(offered) << "the offer came before the credits landed";
    EXPECT_EQ(scores[0], 3);
    EXPECT_TRUE(TopGame::win);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
}

// A credit still on its way keeps the move unresolved; once it lands, it is not.
TEST_F(CreditTest, PendingCreditsKeepTheMoveResolving) {
    BoardSketch plan;
    plan.rows = {"g y g", "y r y", "g y g"};
    plan.targets = {{BOX_TYPE_RED, 5}};
    open(plan, 20);
    settleRound();
    EXPECT_FALSE(board->hasPendingCredits());
    board->clearBox(1, 1);
    EXPECT_TRUE(board->hasPendingCredits());
    EXPECT_TRUE(board->isMoveResolving());
    advance(0.7f);
    EXPECT_EQ(scores[0], 0);
    EXPECT_TRUE(board->hasPendingCredits());
    advance(0.2f);
    EXPECT_EQ(scores[0], 1);
    EXPECT_FALSE(board->hasPendingCredits());
}

// Level 8 seen by a player: every ice broken moves the target's count on screen.
TEST_F(CreditTest, BrokenIceMovesTheTargetCountOnScreen) {
    BoardSketch plan;
    plan.rows = {"g y g", "y i y", "g i g"};
    plan.legend = {{'i', {26, 38}}};
    plan.targets = {{BOX_TYPE_ICE, 14}};
    open(plan, 20);
    settleRound();
    EXPECT_EQ(label(0), "14");
    cell(1, 1)->setActionType(BOX_ACTION_CLEAR);
    board->clearAllBox();
    EXPECT_EQ(scores[0], 1);
    EXPECT_EQ(label(0), "13");
    cell(0, 1)->setActionType(BOX_ACTION_CLEAR);
    board->clearAllBox();
    EXPECT_EQ(label(0), "12");
}
