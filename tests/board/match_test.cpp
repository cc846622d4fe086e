// Match detection: shapes, clear order, specials, bonus, eggs, ice, stones, spoiled runs.
#include "ClearFixture.h"

using namespace engine;
using namespace board_test;

namespace {

class MatchTest : public BoardTest {
protected:
    // A picture of the board, top row first, with '1' for a piece marked to be cleared and '.' for
    // the others.
    std::string marks() const { return pieceMarks(board); }
};

// One board, the cell to ask about and what must follow. In the cases below, 1001 goes with a
// plain three or no run, 1002 with a crossing, 1003 with a row of four, 1004 with a column of four
// and 1005 with five in a line.
struct ShapeCase {
    const char* name;
    std::vector<std::string> rows;
    int row, col;  // the cell asked about
    int effect;
    const char* marked;
};

}  // namespace

// The special is left on the cell asked about, wherever that lies in the run. Five in a line takes
// precedence over a crossing: five with a crossing three gives 1005, while even four crossing four
// gives 1002. A column too short to match, as in the plain rows, adds no marks.
TEST_F(MatchTest, ShapesMarkTheirRunsAndLeaveTheirSpecial) {
    const ShapeCase cases[] = {
        {"three", {"g y g y g", "r r r g y", "y g y b g"}, 1, 1, 1001, ".....\n111..\n....."},
        {"three asked at the end", {"g y g y g", "r r r g y", "y g y b g"}, 1, 0, 1001, ".....\n111..\n....."},
        {"row of four", {"g y g y g", "r r r r y", "y g y b g"}, 1, 2, 1003, ".....\n1111.\n....."},
        {"column of four", {"r y g", "r g y", "r y g", "r g y"}, 0, 0, 1004, "1..\n1..\n1..\n1.."},
        {"row of five", {"g y g y g", "r r r r r", "y g y b g"}, 1, 4, 1005, ".....\n11111\n....."},
        {"five with a crossing three", {"g y r y g", "r r r r r", "y g r b g"}, 1, 2, 1005, "..1..\n11111\n..1.."},
        {"L of three and three", {"r g y", "r y g", "r r r"}, 0, 0, 1002, "1..\n1..\n111"},
        {"T of three and three", {"g r g", "y r y", "r r r"}, 0, 1, 1002, ".1.\n.1.\n111"},
        {"three and four", {"g r g y", "y r y g", "r r r r"}, 0, 1, 1002, ".1..\n.1..\n1111"},
        {"four and four", {"r g y b", "r y g y", "r b y g", "r r r r"}, 0, 0, 1002, "1...\n1...\n1...\n1111"},
        {"run of two", {"g y g", "r r y", "y g b"}, 1, 0, 1001, "...\n...\n..."},
        {"spoiled and bomb line up with plain", {"g y g", "R 3 r", "y g b"}, 1, 2, 1001, "...\n111\n..."},
    };
    for (const ShapeCase& c : cases) {
        load(c.rows);
        settle();
        // The expected answer is read off the picture: no '1' in it, as for the run of two, means
        // that the call must return false.
        bool expected = std::string(c.marked).find('1') != std::string::npos;
        EXPECT_EQ(board->validationItem(c.row, c.col, false), expected) << c.name;
        EXPECT_EQ(marks().find('1'), std::string::npos) << c.name;  // the test alone marks nothing
        EXPECT_EQ(board->validationItem(c.row, c.col, true), expected) << c.name;
        EXPECT_EQ(marks(), c.marked) << c.name;
        EXPECT_EQ(cell(c.row, c.col)->getEffectType(), c.effect) << c.name;
    }
}

// With false as the last argument the call is a pure question: neither the pieces nor the special
// on the cell may change, so callers can try out positions freely.
TEST_F(MatchTest, TestAloneChangesNothing) {
    load({"g y g y", "r r r g", "y g y b"});
    settle();
    std::string before = marks();
    EXPECT_TRUE(board->validationItem(1, 1, false));
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(cell(1, 1)->getEffectType(), EFFECT_NONE);
}

TEST_F(MatchTest, ClearOrderRunsLeftToRightThenUpwards) {
    load({"r g y", "r y g", "r r r"});
    settle();
    board->validationItem(0, 0, true);
    // horizontal first: (0,0)=0 (0,1)=1 (0,2)=2, then vertical from the bottom: (0,0)=3 (1,0)=4 (2,0)=5
    EXPECT_EQ(at(0, 1)->getClearNum(), 1);
    EXPECT_EQ(at(0, 2)->getClearNum(), 2);
    EXPECT_EQ(at(0, 0)->getClearNum(), 3);  // the corner keeps its second number
    EXPECT_EQ(at(1, 0)->getClearNum(), 4);
    EXPECT_EQ(at(2, 0)->getClearNum(), 5);
}

TEST_F(MatchTest, AskingAboutTheUnmatchableReturnsFalse) {
    load({"o # r", "r r r", "y g y"});
    settle();
    at(0, 0)->setActionType(BOX_ACTION_CLEAR);
    // a stone, a placeholder, an empty cell and a piece already marked
    KernelGame::boxAt(0, 2) = nullptr;
    for (bool apply : {false, true}) {
        EXPECT_FALSE(board->validationItem(2, 0, apply));
        EXPECT_FALSE(board->validationItem(2, 1, apply));
        EXPECT_FALSE(board->validationItem(0, 2, apply));
        EXPECT_FALSE(board->validationItem(0, 0, apply));
        EXPECT_FALSE(board->validationItem(-1, 0, apply));
    }
    // This red belongs to a real run of three, but none of the calls asked about it. Questions
    // about its neighbours must not mark it as a side effect.
    EXPECT_EQ(at(1, 0)->getActionType(), BOX_ACTION_NONE);
}

// The iced red piece still counts towards the run. At the iced cell the cell takes the hit and its
// piece survives; at a cell without ice the piece is marked and the cell is left alone.
TEST_F(MatchTest, RunOverIceHitsTheIceAndKeepsThePiece) {
    load({"g y g", "r I r", "y g y"}, {{'I', {26, 38}}});
    settle();
    EXPECT_TRUE(board->validationItem(1, 0, true));
    EXPECT_EQ(at(1, 1)->getActionType(), BOX_ACTION_NONE);
    EXPECT_EQ(cell(1, 1)->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(at(1, 0)->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(cell(1, 0)->getActionType(), BOX_ACTION_NONE);
}

// One spoiled piece at (1, 2) makes the whole run of four ignored, plain pieces included. The
// length still counts, so the cell asked about gets the row special.
TEST_F(MatchTest, SpoiledRunIsIgnoredButStillMakesItsSpecial) {
    load({"g y g y", "r r R r", "y g y b"});
    settle();
    EXPECT_TRUE(board->validationItem(1, 0, true));
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(at(1, c)->getIgnore()) << c;
    EXPECT_FALSE(at(0, 0)->getIgnore());
    EXPECT_EQ(cell(1, 0)->getEffectType(), EFFECT_ROW);
}

TEST_F(MatchTest, EggsGatherIntoTheOneAskedAbout) {
    load({"g y g", "e e e", "y g y"});
    settle();
    TopGame::m_game_score_sum = 0;
    // Saved before the call, as the place where the other eggs must end up.
    Vec2 centre = at(1, 1)->getPosition();
    EXPECT_TRUE(board->validationItem(1, 1, true));
    // The 3 points are for the egg asked about and not one per egg: a single egg without a run
    // earns the same 3 in the next test.
    EXPECT_EQ(TopGame::m_game_score_sum, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(1, c)->getActionType(), BOX_ACTION_CLEAR);
    // The outer eggs are drawn one layer lower, so they slide in beneath the egg in the middle,
    // which stays where it is. They arrive within 0.3 s and have shrunk to almost nothing 0.1 s
    // later.
    EXPECT_EQ(at(1, 0)->getLocalZOrder(), at(1, 1)->getLocalZOrder() - 1);
    EXPECT_EQ(at(1, 1)->getNumberOfRunningActions(), 0);
    advance(0.3f);
    EXPECT_NEAR(at(1, 0)->getPositionX(), centre.x, 0.01);
    EXPECT_NEAR(at(1, 2)->getPositionX(), centre.x, 0.01);
    advance(0.1f);
    EXPECT_NEAR(at(1, 0)->getScale(), 0.01f, 1e-4);
}

// Points are given whenever the call is made to apply, even if it returns false, so the result
// doesn't tell whether the score changed. The broken egg adds 5 and the whole one 3, making 8;
// asking with false adds nothing.
TEST_F(MatchTest, BrokenEggScoresFiveEvenWithoutARun) {
    load({"g y g", "k b e", "y g y"});
    settle();
    TopGame::m_game_score_sum = 0;
    EXPECT_FALSE(board->validationItem(1, 0, true));
    EXPECT_EQ(TopGame::m_game_score_sum, 5);
    EXPECT_FALSE(board->validationItem(1, 2, true));
    EXPECT_EQ(TopGame::m_game_score_sum, 8);
    EXPECT_FALSE(board->validationItem(1, 2, false));
    EXPECT_EQ(TopGame::m_game_score_sum, 8);
}

// The middle egg is under ice. It links the run but keeps its place, while the egg at the far end
// travels past it to the one asked about.
TEST_F(MatchTest, IcedEggIsNotDrawnIn) {
    load({"g y g", "e I e", "y g y"}, {{'I', {26, 8}}});
    settle();
    Vec2 iced = at(1, 1)->getPosition();
    EXPECT_TRUE(board->validationItem(1, 0, true));
    advance(0.4f);
    EXPECT_EQ(at(1, 1)->getPosition(), iced);
    EXPECT_NEAR(at(1, 2)->getPositionX(), at(1, 0)->getPositionX(), 0.01);
}

// The run covers columns 0 to 2 of row 1. The stones lie above it, past its right end and below
// it, so each of these sides is checked once.
TEST_F(MatchTest, StonesBesideTheRunAreMarked) {
    load({"g o g y", "r r r o", "o g y b"});
    settle();
    EXPECT_TRUE(board->validationItem(1, 1, true));
    EXPECT_EQ(at(2, 1)->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(at(1, 3)->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(at(0, 0)->getActionType(), BOX_ACTION_CLEAR);
}

// Yellow and red are both targets, so the two pieces right of the four each get 1. The four are
// spared because they are about to be cleared, and a yellow piece in row 0 gets nothing. The list
// of two entries shows that no other piece was given a bonus.
TEST_F(MatchTest, FourHandsOutBonusAlongItsRow) {
    BoardSketch plan;
    plan.rows = {"g y g y g r", "r r r r y r", "y g y b g y"};
    plan.targets = {{5, 10}, {3, 10}};
    load(plan);
    settle();
    EXPECT_TRUE(board->validationItem(1, 0, true));
    EXPECT_EQ(cell(1, 0)->getEffectType(), EFFECT_ROW);
    EXPECT_EQ(at(1, 4)->getBonus(), 1);  // a yellow target outside the four
    EXPECT_EQ(at(1, 5)->getBonus(), 1);  // a red target outside the four
    for (int c = 0; c < 4; ++c) EXPECT_EQ(at(1, c)->getBonus(), 0) << c;
    EXPECT_EQ(at(0, 0)->getBonus(), 0);  // other rows get nothing
    EXPECT_EQ(at(2, 0)->getBonus(), 0);
    EXPECT_EQ(KernelGame::m_bonus_box.size(), 2u);
}

// The four fill rows 1 to 4 of column 0, which leaves the yellow pieces at both ends to receive
// the bonus. The yellow at (4, 1) is a target too, but in the wrong column.
TEST_F(MatchTest, ColumnFourHandsOutBonusAlongItsColumn) {
    BoardSketch plan;
    plan.rows = {"y g", "r y", "r g", "r y", "r g", "y b"};
    plan.targets = {{5, 10}};
    load(plan);
    settle();
    EXPECT_TRUE(board->validationItem(2, 0, true));
    EXPECT_EQ(cell(2, 0)->getEffectType(), EFFECT_COL);
    EXPECT_EQ(at(0, 0)->getBonus(), 1);
    EXPECT_EQ(at(5, 0)->getBonus(), 1);
    EXPECT_EQ(at(4, 1)->getBonus(), 0);
}

// The run covers columns 0 to 4, and red pieces above or below it in those columns get nothing.
// Column 5 holds one red piece, at (0, 5), and that one gets the bonus.
TEST_F(MatchTest, FiveHandsOutBonusToItsColourOutsideItsColumns) {
    BoardSketch plan;
    plan.rows = {"r y r g y g", "g y g y r y", "r r r r r g", "y r y b g r"};
    plan.targets = {{3, 50}};
    load(plan);
    settle();
    EXPECT_TRUE(board->validationItem(1, 2, true));
    EXPECT_EQ(cell(1, 2)->getEffectType(), EFFECT_COLOR);
    EXPECT_EQ(at(3, 0)->getBonus(), 0);  // in the run's columns: spared
    EXPECT_EQ(at(3, 2)->getBonus(), 0);
    EXPECT_EQ(at(0, 1)->getBonus(), 0);
    EXPECT_EQ(at(2, 4)->getBonus(), 0);
    EXPECT_EQ(at(0, 5)->getBonus(), 1);  // red, outside the run's columns
    EXPECT_EQ(at(1, 0)->getBonus(), 0);
}

TEST_F(MatchTest, CrossHandsOutNoBonus) {
    BoardSketch plan;
    plan.rows = {"r g y", "r y g", "r r r"};
    // All three colours on the board are targets, so a bonus given to any piece would show up in
    // the list.
    plan.targets = {{3, 10}, {2, 10}, {5, 10}};
    load(plan);
    settle();
    board->validationItem(0, 0, true);
    EXPECT_TRUE(KernelGame::m_bonus_box.empty());
}

TEST_F(MatchTest, PendingSpecialHandsItsBonusOutAgain) {
    BoardSketch plan;
    plan.rows = {"g y g y", "r b b y", "y g y b"};
    plan.targets = {{5, 10}};
    load(plan);
    settle();
    // The cell already holds a row special from before, and red at (1, 0) has no run. The call
    // returns false and marks nothing, yet the special still gives its bonus to the yellow target
    // in the row.
    cell(1, 0)->setEffectType(EFFECT_ROW);
    EXPECT_FALSE(board->validationItem(1, 0, true));
    EXPECT_EQ(at(1, 3)->getBonus(), 1);  // no run to spare anything
    EXPECT_EQ(at(1, 0)->getActionType(), BOX_ACTION_NONE);
}

// 'w' goes one row up, 's' one down, 'd' right and 'a' left. Null comes back for a placeholder, a
// step off the board or a null piece. An unknown letter returns the piece itself, so a non-null
// result is not proof of a neighbour.
TEST_F(MatchTest, NeighbourByDirection) {
    load({"r g y", "# b g", "y g y"});
    settle();
    Box* centre = at(1, 1);
    EXPECT_EQ(board->getBox2ByDirection(centre, 'w'), at(2, 1));
    EXPECT_EQ(board->getBox2ByDirection(centre, 's'), at(0, 1));
    EXPECT_EQ(board->getBox2ByDirection(centre, 'd'), at(1, 2));
    EXPECT_EQ(board->getBox2ByDirection(centre, 'a'), nullptr);  // the placeholder
    EXPECT_EQ(board->getBox2ByDirection(at(2, 0), 'w'), nullptr);
    EXPECT_EQ(board->getBox2ByDirection(at(2, 0), 'a'), nullptr);
    EXPECT_EQ(board->getBox2ByDirection(nullptr, 'w'), nullptr);
    EXPECT_EQ(board->getBox2ByDirection(centre, 'x'), centre);
}

TEST_F(MatchTest, TargetTypesComeFromTheRoundState) {
    load({"r"});
    EXPECT_FALSE(board->checkTargetType(3));
    targets = {{3, 1}, {15, 2}};
    // The round state takes a bare pointer into the fixture's list, which has to stay alive and
    // unmoved while it is in use. The board was loaded before this change and still sees it, so
    // targets are looked up at each call.
    TopGame::m_targets = targets.data();
    TopGame::m_target_num = 2;
    EXPECT_TRUE(board->checkTargetType(15));
    EXPECT_FALSE(board->checkTargetType(1));
    // The pointer still leads to a list containing type 3; the count alone decides how much of it
    // is read.
    TopGame::m_target_num = 0;
    EXPECT_FALSE(board->checkTargetType(3));
}

TEST_F(MatchTest, FloatingScoreRisesAndGoes) {
    load({"r"});
    settle();
    ssize_t before = board->getChildrenCount();
    float z = board->getZZorder();
    board->addScore(Vec2(10, 20), 20);
    ASSERT_EQ(board->getChildrenCount(), before + 1);
    // The label was added last, so it is the last child. This pointer must not be used after the
    // second wait, because by then the label has removed itself.
    Node* label = board->getChildren().back();
    // An offset of 1000 on the board's counter puts the score in front of the pieces, whose order
    // values come from that same counter.
    EXPECT_EQ(label->getLocalZOrder(), static_cast<int>(z) + 1000);
    advance(0.5f);
    EXPECT_GT(label->getPositionY(), 20);
    advance(0.4f);
    EXPECT_EQ(board->getChildrenCount(), before);
}
