// Worms: whom they eat, how they choose, what a hit does to them, and that the round
// waits until they have eaten and the board has refilled behind them.
#include <cstdlib>

#include "ClearFixture.h"

using namespace engine;
using namespace board_test;

namespace {

class WormTest : public ClearTest {
protected:
    // The next value of the generator without disturbing the test's own sequence.
    static long peekAfter(long seed, int draws) {
        srand48(seed);
        for (int i = 0; i < draws; ++i) lrand48();
        return lrand48();
    }
};

class WormRoundTest : public EconomyPlayTest {};

}  // namespace

TEST_F(WormTest, AWormWithOneCandidateTakesItWithoutADraw) {
    BoardSketch plan;
    plan.rows = {"g e g", "# w r", "# # #"};
    plan.targets = {{3, 5}};
    load(plan);
    settle();
    RefPtr<Box> food = at(1, 2);
    food->setBonus(1);
    KernelGame::m_bonus_box.push_back(food);
    long seed = 99;
    long expected = peekAfter(seed, 0);
    srand48(seed);
    harness->clearLogs();
    board->moveWorm();
    EXPECT_EQ(lrand48(), expected);  // no number was drawn
    EXPECT_EQ(board->moving_worm_count, 1);
    EXPECT_TRUE(harness->logged("moving_worm_count++:1"));
    EXPECT_TRUE(board->isMoveResolving());
    advance(0.22f);
    EXPECT_EQ(cell(1, 1)->getWorm(), nullptr);
    EXPECT_NE(cell(1, 2)->getWorm(), nullptr);
    EXPECT_EQ(at(1, 1), nullptr);  // the old cell holds nothing until the refill
    int score = TopGame::m_game_score_sum;
    float t = until([&] { return board->moving_worm_count == 0; });
    EXPECT_NEAR(t, 0.9f, 0.03f);  // the meal
    EXPECT_TRUE(harness->logged("moving_worm_count--:0"));
    EXPECT_TRUE(board->m_worm_ate);
    EXPECT_TRUE(cascadeScheduled());
    EXPECT_TRUE(KernelGame::m_bonus_box.empty());
    untilRest();
    advance(0.9f);
    // eaten food earns nothing; the worm's old cell is refilled, its new one holds a placeholder
    EXPECT_EQ(TopGame::m_game_score_sum, score);
    EXPECT_EQ(scores[0], 0);
    EXPECT_EQ(food->getParent(), nullptr);
    ASSERT_NE(at(1, 2), nullptr);
    EXPECT_EQ(at(1, 2)->getBoxType(), BOX_TYPE_NULL);
    ASSERT_NE(at(1, 1), nullptr);
    EXPECT_NE(at(1, 1)->getBoxType(), BOX_TYPE_NULL);
    EXPECT_EQ(cell(1, 2)->getWormStatus(), WORM_IDLE);
}

TEST_F(WormTest, SeveralCandidatesCostOneDraw) {
    for (long seed : {1L, 2L, 3L, 4L, 5L}) {
        load({"g y g", "y w r", "g b g"});
        settle();
        // below, above, right, left
        const int cells[4][2] = {{0, 1}, {2, 1}, {1, 2}, {1, 0}};
        long draw = peekAfter(seed, 0);
        int w = static_cast<int>(draw % 4);
        Box* chosen = at(cells[w][0], cells[w][1]);
        long next = peekAfter(seed, 1);
        srand48(seed);
        board->moveWorm();
        EXPECT_EQ(lrand48(), next) << seed;  // one number drawn
        ASSERT_EQ(board->m_worm_targets.size(), 1u);
        EXPECT_EQ(board->m_worm_targets[0].get(), chosen) << seed;
        ASSERT_EQ(board->m_worm_candidates.size(), 1u);
        EXPECT_EQ(board->m_worm_candidates[0][w], cell(cells[w][0], cells[w][1]));
        advance(0.25f);
        EXPECT_NE(cell(cells[w][0], cells[w][1])->getWorm(), nullptr) << seed;
        untilRest();
    }
}

TEST_F(WormTest, TwoWormsBesideOnePiece) {
    // the first in board order takes the shared piece; the second has nothing else
    load({"# # # #", "w r w #", "# # # #"});
    settle();
    board->moveWorm();
    EXPECT_EQ(board->moving_worm_count, 1);
    advance(0.25f);
    EXPECT_NE(cell(1, 1)->getWorm(), nullptr);
    EXPECT_EQ(cell(1, 0)->getWorm(), nullptr);
    EXPECT_NE(cell(1, 2)->getWorm(), nullptr);  // stayed
}

TEST_F(WormTest, WormsNeverCrawlOntoWormsEggsOrHoles) {
    load({"g e g", "k w w", "g # g"});
    settle();
    long next = peekAfter(1, 1);
    srand48(1);
    board->moveWorm();
    // the left worm: only hole, egg, broken egg and worm around it
    EXPECT_EQ(board->moving_worm_count, 1);  // the right worm goes to (2,2) or (0,2)
    EXPECT_EQ(lrand48(), next);
    advance(0.25f);
    EXPECT_NE(cell(1, 1)->getWorm(), nullptr);
    EXPECT_EQ(cell(1, 2)->getWorm(), nullptr);
}

TEST_F(WormTest, AHitWormStaysAndADizzyOneRecovers) {
    load({"g y g y", "y w y w", "g y g y"});
    settle();
    // the left worm was hit this move (dizzy, flagged); the right one is dizzy from before
    cell(1, 1)->setActionType(BOX_ACTION_CLEAR);
    board->clearAllBox();
    RefPtr<Sprite> hitOne = cell(1, 1)->getWorm();
    cell(1, 3)->setWormStatus(WORM_DIZZY);
    RefPtr<Sprite> oldDizzy = cell(1, 3)->getWorm();
    board->moveWorm();
    EXPECT_EQ(board->moving_worm_count, 0);
    EXPECT_EQ(cell(1, 1)->getWorm(), hitOne.get());
    EXPECT_EQ(cell(1, 1)->getWormStatus(), WORM_DIZZY);
    EXPECT_FALSE(cell(1, 1)->getWormFirstSetStatus());  // it takes part next time
    EXPECT_EQ(cell(1, 3)->getWormStatus(), WORM_IDLE);
    EXPECT_NE(cell(1, 3)->getWorm(), oldDizzy.get());
    EXPECT_EQ(oldDizzy->getParent(), nullptr);
    EXPECT_EQ(cell(1, 3)->getWorm()->getPosition(), board->getPoint(1, 3));
    // the next worm move: the once-hit worm, still dizzy, recovers
    board->m_hit_worms.clear();
    board->moveWorm();
    EXPECT_EQ(cell(1, 1)->getWormStatus(), WORM_IDLE);
}

TEST_F(WormRoundTest, TheRoundWaitsUntilTheWormsHaveEatenAndTheBoardRefilled) {
    BoardSketch plan;
    plan.rows = {"g y g y g", "y e y g y", "# w r y b", "# # b b g"};
    plan.targets = {{3, 50}};
    open(plan, 20);
    settleRound();
    TopGame::m_moves = 1;
    ASSERT_TRUE(board->swapBoxPos(at(0, 4), at(1, 4)));
    top->updateWhere();
    bool crawled = false;
    float t = until(
        [&] {
            if (board->moving_worm_count > 0) crawled = true;
            // no offer may open while a worm crawls or its old cell is still empty
            if (top->m_buy_panel) return true;
            EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAYING);
            return false;
        },
        15);
    ASSERT_LT(t, 15.f);
    EXPECT_TRUE(crawled);
    EXPECT_EQ(board->moving_worm_count, 0);
    EXPECT_EQ(cell(1, 1)->getWorm(), nullptr);
    EXPECT_NE(cell(1, 2)->getWorm(), nullptr);
    ASSERT_NE(at(1, 1), nullptr);
    EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_EGG);  // the egg above dropped in
}

// A cascade started while a worm eats (a bomb fruit or a collected fruit at the end of a
// move can start one): the meal may end inside the cascade, or the cascade's match may hit
// the eating worm. Either way the meal ends and the board comes to rest.
TEST_F(WormTest, ACascadeDuringAMealStillLetsTheBoardRest) {
    for (float lead : {0.3f, 0.5f, 0.7f, 0.8f}) {
        BoardSketch plan;
        plan.rows = {"g y g y", "y e y g", "# w r y", "# # b b"};
        plan.targets = {{3, 5}};
        load(plan);
        settle();
        board->moveWorm();
        ASSERT_EQ(board->moving_worm_count, 1) << lead;
        // the meal ends 0.9 s after the worm set off; start a cascade `lead` seconds before
        until([&] { return board->moving_worm_count == 0; }, 0.9f - lead);
        ASSERT_EQ(board->moving_worm_count, 1) << lead;
        at(3, 3)->setActionType(BOX_ACTION_CLEAR);
        board->doClear(false, true);
        EXPECT_LT(untilRest(), 20.f) << lead;
        EXPECT_EQ(board->moving_worm_count, 0) << lead;
        EXPECT_FALSE(board->m_worm_ate) << lead;
        EXPECT_FALSE(board->isMoveResolving()) << lead;
        ASSERT_NE(cell(1, 2)->getWorm(), nullptr) << lead;
        EXPECT_TRUE(cell(1, 2)->getWorm()->isVisible()) << lead;
        EXPECT_EQ(cell(1, 1)->getWorm(), nullptr) << lead;
    }
}
