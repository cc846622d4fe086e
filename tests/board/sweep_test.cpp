// The bonus sweep of a won level: its pace, its firings and its end state; the board outline.
#include <algorithm>

#include "ClearFixture.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

class SweepTest : public PlayTest {
protected:
    // The round as the controller hands it over: won, status 20, with `moves` left.
    void startSweep(const BoardSketch& plan, int moves) {
        open(plan, 20);
        settleRound();
        top->unschedule("TopGame::updateTimes");  // the sweep alone
        TopGame::win = true;
        TopGame::m_moves = moves;
        KernelGame::status = GAME_STATUS_WAIT;
        board->overClearBox();
    }
    std::vector<std::pair<int, int>> armed() const {
        std::vector<std::pair<int, int>> out;
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c) {
                int e = cell(r, c)->getEffectType();
                if (e == EFFECT_ROW_ARMED || e == EFFECT_COL_ARMED) out.push_back({r, c});
            }
        return out;
    }
    std::string movesLabel() const { return TopGame::lab_moves_times->getString(); }
};

BoardSketch colours() {
    BoardSketch plan;
    plan.rows = {"g y g y g", "y g y g y", "g y g y g", "y g y g y", "g y g y g"};
    plan.targets = {{3, 1}};
    return plan;
}

}  // namespace

TEST_F(SweepTest, EachMoveLeftBecomesASpecialEvery032Seconds) {
    srand48(4);
    startSweep(colours(), 3);
    EXPECT_EQ(movesLabel(), "2");
    EXPECT_TRUE(armed().empty());
    advance(0.25f);  // the flash arrives after 0.2 s
    ASSERT_EQ(armed().size(), 1u);
    auto first = armed()[0];
    EXPECT_EQ(at(first.first, first.second)->getActionType(), BOX_ACTION_CLEAR);
    Sprite* sprite = cell(first.first, first.second)->getEffect();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getLocalZOrder(), 1);
    advance(0.32f);
    EXPECT_EQ(armed().size(), 2u);
    EXPECT_EQ(movesLabel(), "1");
    advance(0.32f);
    EXPECT_EQ(armed().size(), 3u);
    EXPECT_EQ(movesLabel(), "0");
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_WAIT);
    // then the firings, 0.25 s apart, lowest row first
    std::vector<std::pair<int, int>> before = armed();
    std::sort(before.begin(), before.end());
    // (each step starts in the frame after the last one ends: a frame later per step)
    float fired = until([&] { return armed().size() < 3; }, 1);
    EXPECT_NEAR(fired, 0.12f - 0.03f + 3.0f / 60, 0.03f);
    std::vector<std::pair<int, int>> after = armed();
    EXPECT_EQ(std::find(after.begin(), after.end(), before.front()), after.end());
    float t = until([&] { return KernelGame::status == GAME_STATUS_PLAY_OVER; }, 3);
    // one 0.25 s wait after each firing; a special in an earlier line goes without one
    EXPECT_LE(t, 0.25f * static_cast<float>(after.size() + 1) + 0.05f);
    EXPECT_GE(t, 0.25f - 0.02f);
    EXPECT_TRUE(armed().empty());
    EXPECT_TRUE(cascadeScheduled());
    EXPECT_FALSE(board->m_revalidate);  // the last cascade looks for no new matches
    until([&] { return KernelGame::do_clear_status == 0 && !cascadeScheduled(); });
    EXPECT_TRUE(board->canShowResult());
}

TEST_F(SweepTest, NoPieceToTakeASpecialEndsTheSweepAtOnce) {
    BoardSketch plan;
    plan.rows = {"o e o", "e o e", "o e o"};
    plan.targets = {{3, 1}};
    startSweep(plan, 5);
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_EQ(movesLabel(), "0");
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAY_OVER);
}

TEST_F(SweepTest, SpecialsLeftFromPlayFireButColourDoesNot) {
    BoardSketch plan = colours();
    open(plan, 20);
    settleRound();
    top->unschedule("TopGame::updateTimes");
    TopGame::win = true;
    // a row special at the top and a colour special below it, both armed in play
    cell(4, 0)->effectsBox(EFFECT_ROW_ARMED, 2);
    board->addChild(cell(4, 0)->getEffect(), 2);
    cell(0, 4)->effectsBox(EFFECT_COLOR_ARMED, 2);
    board->addChild(cell(0, 4)->getEffect(), 2);
    cell(2, 2)->setEffectType(EFFECT_COL);  // pending: not the sweep's either
    TopGame::m_moves = 0;
    KernelGame::status = GAME_STATUS_WAIT;
    board->clearEffectBoxWhenWin();
    // the row fired at once: its pieces are gone, the cells marked but for its own
    for (int c = 0; c < 5; ++c) EXPECT_EQ(at(4, c), nullptr) << c;
    EXPECT_EQ(cellMarks(board).substr(0, 5), ".1111");
    EXPECT_EQ(cell(4, 0)->getEffectType(), EFFECT_NONE);
    EXPECT_EQ(cell(0, 4)->getEffectType(), EFFECT_COLOR_ARMED);
    advance(0.27f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAY_OVER);
    EXPECT_EQ(cell(0, 4)->getEffectType(), EFFECT_COLOR_ARMED);
}

TEST_F(SweepTest, ImmediateFiringTakesEggsAndDropsSpecialsInItsLine) {
    BoardSketch plan;
    plan.rows = {"g y g y g", "e g k g y", "g y g y g"};
    plan.targets = {{3, 1}};
    open(plan, 20);
    settleRound();
    top->unschedule("TopGame::updateTimes");
    TopGame::win = true;
    cell(1, 4)->effectsBox(EFFECT_ROW_ARMED, 5);
    board->addChild(cell(1, 4)->getEffect(), 2);
    cell(1, 1)->effectsBox(EFFECT_COL_ARMED, 2);
    board->addChild(cell(1, 1)->getEffect(), 2);
    harness->audio().clear();
    board->clearEffectActionWhenFinish(at(1, 4));
    // the whole row at once, the firing piece and the eggs included; the column special
    // in it goes without firing
    for (int c = 0; c < 5; ++c) EXPECT_EQ(at(1, c), nullptr) << c;
    EXPECT_EQ(cell(1, 1)->getEffectType(), EFFECT_NONE);
    EXPECT_EQ(cell(1, 1)->getEffect(), nullptr);
    EXPECT_EQ(cellMarks(board), ".....\n1111.\n.....");
    EXPECT_EQ(at(0, 1)->getActionType(), BOX_ACTION_NONE);
    auto played = harness->audio().effectsPlayed();
    EXPECT_EQ(std::count(played.begin(), played.end(), "lineorrowclear.mp3"), 1);
}

TEST_F(SweepTest, OutlineFollowsTheEdgeOfTheBoard) {
    BoardSketch plan;
    plan.rows = {"g y g", "y # y", "g y g"};
    plan.targets = {{3, 1}};
    open(plan, 20);
    settleRound();
    size_t before = board->getChildren().size();
    board->showHeroTime();
    std::vector<Node*> outline;
    for (Node* n : board->getChildren())
        if (n->getLocalZOrder() < 0) outline.push_back(n);
    // every real cell lies at the edge or beside the hole
    ASSERT_EQ(outline.size(), 8u);
    EXPECT_EQ(board->getChildren().size() - before, 8u);
    EXPECT_EQ(outline.front()->getLocalZOrder(), -100);
    EXPECT_EQ(outline.back()->getLocalZOrder(), -93);
    EXPECT_EQ(outline.front()->getPosition(), board->getPoint(0, 0));
    EXPECT_FLOAT_EQ(outline.front()->getScale(), 0.8f);
    EXPECT_GT(outline.front()->getNumberOfRunningActions(), 0);
}
