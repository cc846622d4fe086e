// Fill and drop: straight pulls, pass-through holes, diagonal slides, new pieces in stacks.
#include <cstdio>

#include "BoardFixture.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using namespace board_test;

namespace {

// Fixture for the refill. Sketches are written with the top row first, while row 0 is the bottom
// row of the board, so in a three-row sketch the first string is row 2. Tests empty cells, let
// modelPass() move pieces in the model, and call runAllBoxAction() when the queued falls
// themselves are to be seen.
class FillTest : public BoardTest {
protected:
    // Takes the piece out of the scene and clears its slot. Both are needed, because the board
    // looks for gaps in the slots. A cell that is already empty is accepted.
    void empty(int row, int col) {
        Box* box = at(row, col);
        if (box) box->removeFromParent();
        KernelGame::boxAt(row, col) = nullptr;
    }
    // One refill pass as the cascade runs it; the falls are not started.
    int modelPass() {
        // The counts of pieces spawned in each column belong to one pass, so they start at zero;
        // three spawns in a column leave a 3.
        for (int& n : board->m_spawn_count) n = 0;
        int row = 0, col = 0, steps = 0;
        // findNeedToFill() writes the cell it chose into row and col, and fill() works on that
        // cell. The pass is over when no cell can be filled, which may leave gaps that nothing can
        // reach.
        while (board->findNeedToFill(row, col)) {
            board->fill(row, col, true);
            // Ends a pass that never settles; it then returns 1001.
            if (++steps > 1000) break;
        }
        return steps;
    }
    // Holds references and not bare pointers, so a removed piece stays alive and a new one cannot
    // turn up at its address.
    std::vector<RefPtr<Box>> snapshot() {
        std::vector<RefPtr<Box>> all;
        for (int i = 0; i < 400; ++i) all.push_back(KernelGame::m_boxArr[i]);
        return all;
    }
};

}  // namespace

TEST_F(FillTest, NewPiecesFallInAsAClosedStack) {
    load({"g . y", "y . g", "g . y", "y b g", "g y y"});
    settle();
    empty(4, 1);
    empty(3, 1);
    empty(2, 1);
    // Taken after the cells were emptied, so a null entry here and a piece there later proves that
    // the piece is new.
    std::vector<RefPtr<Box>> before = snapshot();
    modelPass();
    std::vector<Box*> fresh;
    for (int r = 2; r <= 4; ++r) {
        ASSERT_NE(at(r, 1), nullptr);
        EXPECT_EQ(before[KernelGame::cellIndex(r, 1)].get(), nullptr);
        fresh.push_back(at(r, 1));
    }
    // the first spawned ends lowest and starts one cell above the top
    float top = board->getPoint(4, 1).y;
    // Cells are 78 high. The piece for row 2 starts one cell above row 4, the next two above, the
    // last three above, so each has three cells to fall: row 5 to 2, 6 to 3, 7 to 4. That is why
    // all three hold three move points.
    EXPECT_FLOAT_EQ(at(2, 1)->getPositionY(), top + 78);
    EXPECT_FLOAT_EQ(at(3, 1)->getPositionY(), top + 2 * 78);
    EXPECT_FLOAT_EQ(at(4, 1)->getPositionY(), top + 3 * 78);
    for (Box* b : fresh) EXPECT_EQ(b->getMovePointsSize(), 3);
    EXPECT_EQ(board->m_spawn_count[1], 3);
    board->runAllBoxAction();
    advance(1.0f);
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(at(r, 1)->getPosition(), board->getPoint(r, 1)) << r;
        EXPECT_EQ(at(r, 1)->getNumberOfRunningActions(), 0);
        EXPECT_EQ(at(r, 1)->getRow(), r);
    }
}

TEST_F(FillTest, PiecesAboveDropAndTheTopIsRefilled) {
    load({"g r y", "y b g", "g r y", "y b g"});
    settle();
    Box* above = at(2, 1);
    empty(1, 1);
    modelPass();
    EXPECT_EQ(at(1, 1), above);
    EXPECT_EQ(above->getRow(), 1);
    EXPECT_EQ(above->getMovePointsSize(), 1);
    ASSERT_NE(at(3, 1), nullptr);
    EXPECT_EQ(at(3, 1)->getMovePointsSize(), 1);
    // Row 4 does not exist on this board of four rows; its point is the place one cell above the
    // top, where a new piece starts.
    EXPECT_FLOAT_EQ(at(3, 1)->getPositionY(), board->getPoint(4, 1).y);
}

TEST_F(FillTest, SingleTopCellIsNamedWithoutADryRun) {
    load({"g . y", "y b g"});
    settle();
    empty(1, 1);
    int row = -1, col = -1;
    // A gap in the entry row is reported as it is, with no piece made to test it. The spawn
    // happens in fill(), and after that one call nothing is left to do.
    ASSERT_TRUE(board->findNeedToFill(row, col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(at(1, 1), nullptr);  // nothing spawned yet
    EXPECT_EQ(board->fill(1, 1, true), 0);
    ASSERT_NE(at(1, 1), nullptr);
    EXPECT_FLOAT_EQ(at(1, 1)->getPositionY(), board->getPoint(2, 1).y);
    EXPECT_FALSE(board->findNeedToFill(row, col));
}

TEST_F(FillTest, PieceDropsThroughAPassThroughHole) {
    load({"g r y", "y _ g", "g . y"});
    settle();
    Box* falling = at(2, 1);
    empty(0, 1);
    modelPass();
    EXPECT_EQ(at(0, 1), falling);
    EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_NULL);  // the hole keeps its placeholder
    board->runAllBoxAction();
    advance(1.0f);
    // The piece comes to rest exactly on the point of (0, 1), two rows down, and the top cell it
    // left has been given a different piece.
    EXPECT_EQ(falling->getPosition(), board->getPoint(0, 1));
    ASSERT_NE(at(2, 1), nullptr);
    EXPECT_NE(at(2, 1), falling);
}

TEST_F(FillTest, OneMovePointOfTwoCellsThroughTheHole) {
    load({"g r y", "y _ g", "g . y"});
    settle();
    Box* falling = at(2, 1);
    empty(0, 1);
    // This test makes a single fill() call to see the queue before the rest of the pass, so it
    // resets the spawn counts itself as modelPass() would.
    for (int& n : board->m_spawn_count) n = 0;
    int row = 0, col = 0;
    ASSERT_TRUE(board->findNeedToFill(row, col));
    EXPECT_EQ(row, 0);
    board->fill(row, col, true);
    // (-2, 0) queued on the piece, then the refill of the top on the next pass
    EXPECT_EQ(falling->getMovePointsSize(), 1);
    board->runAllBoxAction();
    advance(0.1f + 0.06f + 0.01f);
    // At 0.17 s the piece stands 38 below the point of its new cell, so it has already covered
    // both rows.
    EXPECT_NEAR(falling->getPositionY(), board->getPoint(0, 1).y - 38, 0.01);  // arrived in one step
}

TEST_F(FillTest, UnderABlockingHoleOnlyDiagonalsHelp) {
    load({"g r y", "y # g", "g . y"});
    settle();
    Box* upLeft = at(1, 0);
    empty(0, 1);
    modelPass();
    // The hole at (1, 1) lets nothing through from above, so (0, 1) can take a piece only from (1,
    // 0) or (1, 2).
    EXPECT_EQ(at(0, 1), upLeft);  // up-left is tried first
    EXPECT_EQ(upLeft->getCol(), 1);
    EXPECT_NE(at(1, 0), nullptr);  // refilled from above
}

TEST_F(FillTest, UpRightWhenUpLeftCannotMove) {
    load({"g r y", "I # g", "g . y"}, {{'I', {26, 35}}});
    settle();
    Box* upRight = at(1, 2);
    empty(0, 1);
    modelPass();
    // The piece at (1, 0) is held by its ice, so the pass turns to the other side and takes (1,
    // 2).
    EXPECT_EQ(at(0, 1), upRight);
}

TEST_F(FillTest, NoWayInLeavesTheCellEmpty) {
    load({"g r y", "I # J", "g . y"}, {{'I', {26, 35}}, {'J', {26, 36}}});
    settle();
    empty(0, 1);
    modelPass();
    EXPECT_EQ(at(0, 1), nullptr);
    int row, col;
    // A cell that cannot be reached must not be named again, or the loop in modelPass() would run
    // to its limit.
    EXPECT_FALSE(board->findNeedToFill(row, col));
}

TEST_F(FillTest, IceStopsTheColumn) {
    load({"g r y", "y I g", "g . y"}, {{'I', {26, 38}}});
    settle();
    Box* frozen = at(1, 1);
    Box* left = at(1, 0);
    empty(0, 1);
    modelPass();
    EXPECT_EQ(at(1, 1), frozen);
    EXPECT_EQ(frozen->getMovePointsSize(), 0);
    // The frozen piece at (1, 1) neither falls nor lets the column past, so the gap is closed from
    // (1, 0), the first diagonal tried.
    EXPECT_EQ(at(0, 1), left);  // closed diagonally instead
}

TEST_F(FillTest, APieceThatCanDropStraightDoesNotSlide) {
    // both (0,1) and (1,0) are empty: the piece at (2,0) drops straight into (1,0)
    load({"g r y", "y b g", "g b y"});
    settle();
    Box* top = at(2, 0);
    empty(1, 0);
    empty(0, 1);
    // The piece at (2, 0) has an empty cell right below it and must drop, so a slide is denied.
    // The one at (1, 2) stands on a full cell with (0, 1) free beside that, so it may slide.
    EXPECT_FALSE(board->canLeftRight(2, 0));
    EXPECT_TRUE(board->canLeftRight(1, 2));
    modelPass();
    EXPECT_EQ(at(1, 0), top);
}

TEST_F(FillTest, TopPassThroughHolesMoveTheEntryDown) {
    load({"g _ y", "y . g", "g b y"});
    settle();
    empty(1, 1);
    int row = -1, col = -1;
    // the scan's dry run spawns into the entry cell below the hole and passes on
    EXPECT_FALSE(board->findNeedToFill(row, col));
    ASSERT_NE(at(1, 1), nullptr);
    // Row 2 is the hole, so row 1 is the entry. The piece starts one cell above the entry, at the
    // height of the hole, and has one move point.
    EXPECT_FLOAT_EQ(at(1, 1)->getPositionY(), board->getPoint(2, 1).y);
    EXPECT_EQ(at(1, 1)->getMovePointsSize(), 1);
    EXPECT_EQ(at(2, 1)->getBoxType(), BOX_TYPE_NULL);
}

TEST_F(FillTest, SpawnedPiecesNeverMatchAtTheirEntry) {
    BoardSketch plan;
    plan.rows = {"r r .", "g y b"};
    plan.spawn = {{3, 90}, {2, 10}};
    load(plan);
    settle();
    // A fixed seed makes the draws the same on each run. Red is weighted 90 to 10 against green,
    // so over 20 refills the drawing again is well exercised.
    srand48(5);
    for (int i = 0; i < 20; ++i) {
        empty(1, 2);
        modelPass();
        ASSERT_NE(at(1, 2), nullptr);
        EXPECT_EQ(at(1, 2)->getBoxType(), BOX_TYPE_GREEN);  // red would complete the run: drawn again
    }
}

TEST_F(FillTest, NoStoneIntoAnIcedEntryCell) {
    BoardSketch plan;
    plan.rows = {"g I y", "y b g"};
    plan.legend = {{'I', {26, 38}}};
    // 31 is weighted 90 to 10 against 2, yet each of the ten refills must come out green: for this
    // cell a drawn 31 is turned down.
    plan.spawn = {{31, 90}, {2, 10}};
    load(plan);
    settle();
    srand48(9);
    for (int i = 0; i < 10; ++i) {
        empty(1, 1);
        modelPass();
        ASSERT_NE(at(1, 1), nullptr);
        EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_GREEN);
    }
}

TEST_F(FillTest, DragonFruitFallsWhenTheRuleAsksAndIsAskedAgain) {
    BoardSketch plan;
    plan.rows = {"g r y", "y b g", "g y b"};
    plan.targets = {{32, 2}, {3, 2}};
    load(plan);
    settle();
    RefPtr<TopGame> top = TopGame::create();
    TopGame::setTopGame(top);
    // Set after settle(), so the request is still open when the two top cells are refilled.
    top->m_spawn_dragon_fruit = true;
    empty(2, 0);
    empty(2, 1);
    modelPass();
    // nothing collected: (0 + 0) / 2 <= 0 asks for the first; with one on the board (1/2 > 0) not for a second
    EXPECT_EQ(at(2, 0)->getBoxType(), BOX_TYPE_DRAGON_FRUIT);
    EXPECT_NE(at(2, 1)->getBoxType(), BOX_TYPE_DRAGON_FRUIT);
    // The share of one fruit out of two wanted has to count as 0.5. Integer division would make it
    // 0 and leave the request standing.
    EXPECT_FALSE(top->m_spawn_dragon_fruit);
}

TEST_F(FillTest, DragonFruitNeverFallsIntoTheBottomRowOrOntoIce) {
    BoardSketch plan;
    plan.targets = {{32, 2}};
    RefPtr<TopGame> top = TopGame::create();
    TopGame::setTopGame(top);

    plan.rows = {"g y"};  // one row: the entry is row 0
    load(plan);
    settle();
    top->m_spawn_dragon_fruit = true;
    empty(0, 0);
    modelPass();
    EXPECT_NE(at(0, 0)->getBoxType(), BOX_TYPE_DRAGON_FRUIT);
    // A refused place puts the request off and does not use it up, so the fruit can still fall
    // into a later cell.
    EXPECT_TRUE(top->m_spawn_dragon_fruit);  // still asked for

    plan.rows = {"I y", "g b"};
    plan.legend = {{'I', {26, 35}}};
    load(plan);
    settle();
    top->m_spawn_dragon_fruit = true;
    empty(1, 0);
    modelPass();
    EXPECT_NE(at(1, 0)->getBoxType(), BOX_TYPE_DRAGON_FRUIT);
    EXPECT_TRUE(top->m_spawn_dragon_fruit);
}

TEST_F(FillTest, MoveOntoAFullCellIsRefused) {
    load({"g r", "y b"});
    settle();
    Box* a = at(0, 0);
    Box* b = at(1, 0);
    // Both cells hold a piece, so carrying out the move would lose one of them. The call returns
    // 0, leaves both where they are and writes a log line.
    EXPECT_EQ(board->replare(0, 0, 1, 0), 0);
    EXPECT_EQ(at(0, 0), a);
    EXPECT_EQ(at(1, 0), b);
    EXPECT_TRUE(harness->logged("问题大了!"));
}

TEST_F(FillTest, FailingSpawnDoesNotHangThePass) {
    load({"g r y", "y b g"});
    settle();
    // Without these frames no new piece can be made, so each spawn in the pass fails.
    for (const char* f : {"blue_0.png", "green_0.png", "red_0.png", "yellow_0.png"})
        SpriteFrameCache::getInstance()->removeSpriteFrameByName(f);
    empty(1, 1);
    // The failure must stop the pass early, far from the limit of 1000 steps, with the cell left
    // empty and the board marked unplayable.
    EXPECT_LT(modelPass(), 10);
    EXPECT_EQ(at(1, 1), nullptr);
    EXPECT_TRUE(board->isUnplayable());
    board->runAllBoxAction();
    // the next pass tries again
    int row, col;
    EXPECT_TRUE(board->findNeedToFill(row, col));
}

TEST_F(FillTest, OldDropOperations) {
    load({"g r y", "y . g", "g . y"});
    settle();
    empty(1, 1);
    empty(0, 1);
    EXPECT_EQ(board->getObstacleCount(3), 0);
    // The piece at (2, 1) has an empty cell one row down, hence 1. From (0, 0) the same step would
    // leave the board, hence 0.
    EXPECT_EQ(board->doDownBox(2, 1, -1, 0), 1);
    EXPECT_EQ(board->doDownBox(0, 0, -1, 0), 0);
    Box* top = at(2, 1);
    board->moveDownBox(2, 1, 1);
    // With (1, 1) and (0, 1) both empty the piece goes down two rows, not one, and its own row
    // number follows.
    EXPECT_EQ(at(0, 1), top);
    EXPECT_EQ(at(2, 1), nullptr);
    EXPECT_EQ(top->getRow(), 0);
}

// The cascade's pass remembers the columns it has seen full; a diagonal slide that empties
// a cell of such a column must bring the pass back to it. Checked against the plain pass
// on the same board: the same pieces in the same cells, at the same points on every frame.
TEST_F(FillTest, TheCascadePassFillsAsThePlainPass) {
    // Builds the same board from scratch for each run and returns a text of the pieces and their
    // places, frame by frame, so two runs can be compared as strings.
    auto run = [&](bool cascade) {
        load({"g y b r g y", "y b r g y b", "b # g # b r", "r g y b r g", "g r b y g r", "y b g r y b"});
        settle();
        // Columns 1 and 3 are emptied in rows 0 to 2, right under the blocking holes of row 3, so
        // those cells can only be filled from the sides. The other three gaps disturb the columns
        // that supply them.
        const std::pair<int, int> holes[] = {{0, 1}, {1, 1}, {2, 1}, {0, 3}, {1, 3}, {2, 3}, {0, 0}, {1, 4}, {2, 5}};
        for (const auto& [r, c] : holes) empty(r, c);
        // Seeded after loading and settling, so both passes draw from the same point and any
        // difference comes from the order of filling.
        srand48(11);
        if (cascade) {
            board->refill();
        } else {
            modelPass();
            board->runAllBoxAction();
        }
        std::string trace = picture();
        for (int frame = 0; frame < 40; ++frame) {
            step();
            for (int i = 0; i < 400; ++i) {
                Box* b = KernelGame::m_boxArr[i];
                if (!b) continue;
                char line[96];
                // %a prints the exact value of a float, so even the smallest difference in
                // position shows up in the comparison.
                std::snprintf(line, sizeof line, "\n%d %d %d %a %a", frame, i, b->getBoxType(), b->getPositionX(),
                              b->getPositionY());
                trace += line;
            }
        }
        return trace;
    };
    std::string plain = run(false);
    // This run comes last, so the cells checked below are those of the cascade's board.
    std::string cascade = run(true);
    EXPECT_EQ(cascade, plain);
    // both reached under the blocking holes through the diagonals
    EXPECT_NE(at(0, 1), nullptr);
    EXPECT_NE(at(0, 3), nullptr);
    EXPECT_NE(at(0, 0), nullptr);
}
