// Board geometry and board load: cells, layers, fixed pieces and the random fill.
#include <fstream>

#include "BoardFixture.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;
using namespace board_test;

namespace {

class LoadTest : public BoardTest {
protected:
    // Asks about each cell until one reports a match. The false argument keeps the question from
    // marking pieces, so the board can still be compared or played afterwards.
    bool anyRunThroughLowerLeft() {
        // a piece may only match with pieces below it or to its left when it was drawn
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c)
                if (board->validationItem(r, c, false)) return true;
        return false;
    }
};

// A board of dots: no cell names a piece, so the contents come from the random fill.
std::vector<std::string> plain(int rows, int cols) { return std::vector<std::string>(rows, std::string(cols, '.')); }

}  // namespace

// The map has 11 rows and 9 columns, with cells 78 apart and points measured from the board's
// centre. Column 0 is therefore at -4 x 78 = -312 and row 0 at -5 x 78 = -390. Row 0 is the bottom
// row, and the top right cell mirrors it at (312, 390).
TEST_F(LoadTest, GeometryOfAnElevenByThirteenMap) {
    load(plain(11, 9));
    EXPECT_EQ(board->getRow(), 11);
    EXPECT_EQ(board->getCol(), 9);
    EXPECT_EQ(board->getPoint(0, 0), Vec2(-312, -390));
    EXPECT_EQ(board->getPoint(10, 8), Vec2(312, 390));
    ASSERT_NE(board->m_map, nullptr);
    EXPECT_EQ(board->m_map->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(board->m_map->getPosition(), Vec2(0, 0));
    EXPECT_EQ(board->m_map->getLocalZOrder(), 0);
    // One step outside the board, on the low or the high side, gives null and not a neighbouring
    // slot of the array.
    EXPECT_EQ(board->getItem(-1, 0), nullptr);
    EXPECT_EQ(board->getItem(11, 0), nullptr);
    EXPECT_EQ(board->getBoxContainer(0, 9), nullptr);
    EXPECT_NE(board->getItem(10, 8), nullptr);
    EXPECT_NE(board->getBoxContainer(0, 0), nullptr);
}

TEST_F(LoadTest, ObjectsLandOnTheirCells) {
    load({". . . .", ". . . .", ". . . ."});
    // Object coordinates start one cell early, hence the minus one, and the cast drops the
    // fraction: 100 / 78 - 1 = 0.28 gives 0, 200 gives 1.56 and so 1, and 300 gives 2.85 and so 2.
    auto rowOf = [](float y) { return static_cast<int>(y / 78 - 1); };
    auto colOf = [](float x) { return static_cast<int>(x / 78 - 1); };
    EXPECT_EQ(rowOf(100), 0);
    EXPECT_EQ(colOf(100), 0);
    EXPECT_EQ(rowOf(200), 1);
    EXPECT_EQ(colOf(300), 2);
    // and the board uses the same rule: a red object written at the centre of (1, 2)
    load({". . . .", ". . r .", ". . . ."}, {});
    EXPECT_EQ(at(1, 2)->getBoxType(), BOX_TYPE_RED);
}

TEST_F(LoadTest, LayersPiecesAndPlaceholders) {
    // A letter stands for the object codes placed on its cell, in that order. 'I' puts ice (26)
    // over a red piece (38), and 'Z' puts red and then green (36) on one cell to see which is
    // kept.
    Legend legend{{'I', {26, 38}}, {'S', {20, 35}}, {'L', {28, 39}}, {'l', {27}}, {'m', {51}}, {'Z', {38, 36}}};
    BoardSketch plan;
    // Rows are written top first, so "# _ s C w" is row 3 and "1 3 B R y" is row 0. picture() uses
    // the same order with a line break between rows, so its third row starts at 2 x (5 + 1) = 12.
    plan.rows = {"# _ s C w", "I L l m Z", "e k c o d", "1 3 B R y"};
    plan.legend = legend;
    // Type 5 is the yellow piece that 'L' places on open green land; without this target the piece
    // would get no bonus there.
    plan.targets = {{5, 10}};
    load(plan);
    // top row: holes, sunflower, cat, worm all hold the placeholder
    for (int c = 0; c < 5; ++c) EXPECT_EQ(at(3, c)->getBoxType(), BOX_TYPE_NULL) << c;
    EXPECT_NE(cell(3, 0)->getNone(), nullptr);
    EXPECT_FALSE(cell(3, 0)->getCanPass());
    EXPECT_TRUE(cell(3, 1)->getCanPass());
    EXPECT_EQ(cell(3, 0)->getNone()->getParent(), nullptr);  // the hole marker is never shown
    EXPECT_EQ(cell(3, 2)->getSunFlowerStatus(), 0);
    EXPECT_NE(cell(3, 3)->getCatAnim(), nullptr);
    EXPECT_EQ(cell(3, 3)->getCatAnim()->getParent(), board.get());
    EXPECT_NE(cell(3, 4)->getWorm(), nullptr);
    // ice over red: the piece stays under the ice, drawn above it after the entrance
    EXPECT_EQ(at(2, 0)->getBoxType(), BOX_TYPE_RED);
    ASSERT_NE(cell(2, 0)->getIce(), nullptr);
    EXPECT_GT(cell(2, 0)->getIce()->getLocalZOrder(), at(2, 0)->getLocalZOrder());
    // open green land with a target-type piece: shown, and the piece carries +2
    ASSERT_NE(cell(2, 1)->getGreenLand(), nullptr);
    EXPECT_TRUE(cell(2, 1)->getGreenLand()->isVisible());
    EXPECT_EQ(cell(2, 1)->getGreenLand()->getLocalZOrder(), 1);
    EXPECT_EQ(at(2, 1)->getBonus(), 2);
    EXPECT_TRUE(at(2, 1)->getGreenLandBonus());
    ASSERT_NE(at(2, 1)->getBonusLabel(), nullptr);
    // The label shows one more than the stored bonus: 2 reads "3". The bomb further down follows
    // the same pattern, with 8 moves left shown as "9".
    EXPECT_EQ(at(2, 1)->getBonusLabel()->getString(), "3");
    // closed green land: there, hidden
    ASSERT_NE(cell(2, 2)->getGreenLand(), nullptr);
    EXPECT_FALSE(cell(2, 2)->getGreenLand()->isVisible());
    EXPECT_EQ(cell(2, 2)->getGreenlandStatus(), 0);
    // the egg marker sits 65 below the cell's point
    ASSERT_NE(cell(2, 3)->getEgg(), nullptr);
    EXPECT_EQ(cell(2, 3)->getEgg()->getPositionY(), board->getPoint(2, 3).y - 65);
    // of two pieces on one cell the later one stays
    EXPECT_EQ(at(2, 4)->getBoxType(), BOX_TYPE_GREEN);
    // fixed pieces
    EXPECT_EQ(picture().substr(12, 5), "ekcod");
    EXPECT_EQ(at(0, 0)->getBoxType(), BOX_TYPE_BOMB_BLUE);
    EXPECT_EQ(at(0, 0)->getBombLeftMoves(), 8);
    EXPECT_EQ(at(0, 0)->getBonusLabel()->getString(), "9");
    EXPECT_EQ(at(0, 1)->getBoxType(), BOX_TYPE_BOMB_RED);
    EXPECT_EQ(at(0, 2)->getBoxType(), BOX_TYPE_BAD_BLUE);
    EXPECT_EQ(at(0, 2)->getChildrenCount(), 0);  // placed by the map: no overlay
    EXPECT_EQ(at(0, 3)->getBoxType(), BOX_TYPE_BAD_RED);
    // every cell exists and knows where it is
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            ASSERT_NE(cell(r, c), nullptr);
            EXPECT_EQ(cell(r, c)->getRow(), r);
            EXPECT_EQ(cell(r, c)->getCol(), c);
            EXPECT_EQ(at(r, c)->getPosition(), board->getPoint(r, c));
        }
}

// Six cells of the top row name a red piece together with a code that keeps pieces out. The
// placeholder must win on all six, so that neither a match nor a fall can use the red.
TEST_F(LoadTest, PieceObjectOnAKeepOutCellBecomesThePlaceholder) {
    Legend legend{{'1', {20, 38}}, {'2', {21, 38}}, {'3', {29, 38}}, {'4', {30, 38}}, {'5', {7, 38}}, {'6', {6, 38}}};
    load({"1 2 3 4 5 6", "r g b y r g"}, legend);
    EXPECT_EQ(picture().substr(0, 6), "######");
    EXPECT_EQ(cell(1, 1)->getSeedLingType(), 1);
}

// 'A' is open green land under a spoiled red piece. Both target entries name red, and each adds 2,
// so the bonus is 4. One entry would give 2, as for the yellow piece in the layers test.
TEST_F(LoadTest, OpenGreenLandTurnsSpoiledPiecesBackAndTwoTargetsGiveFour) {
    BoardSketch plan;
    plan.rows = {"A b r", "g y b"};
    plan.legend = {{'A', {28, 43}}};
    plan.targets = {{3, 5}, {3, 7}};
    load(plan);
    EXPECT_EQ(at(1, 0)->getBoxType(), BOX_TYPE_RED);  // spoiled red turned plain
    EXPECT_EQ(at(1, 0)->getBonus(), 4);
}

TEST_F(LoadTest, RandomFillMakesNoMatchAndIsSeeded) {
    BoardSketch plan;
    plan.rows = plain(9, 9);
    plan.spawn = {{1, 25}, {2, 25}, {3, 25}, {4, 25}};
    // The fill draws from the drand48 family, so seeding just before load() fixes the whole board.
    // Another draw between the two calls would shift the sequence and break the comparison below.
    srand48(1234);
    load(plan);
    std::string first = picture();
    EXPECT_FALSE(anyRunThroughLowerLeft());
    // A blank in the picture would be a cell the fill left without a piece.
    EXPECT_EQ(first.find(' '), std::string::npos);
    srand48(1234);
    load(plan);
    EXPECT_EQ(picture(), first);
    srand48(4321);
    load(plan);
    EXPECT_NE(picture(), first);
}

TEST_F(LoadTest, StoneNeverStartsOnIce) {
    BoardSketch plan;
    plan.rows = {"I I I I I", "I I I I I", "I I I I I"};
    plan.legend = {{'I', {26}}};
    // Stones hold 60 of the 100 weight. If ice were ignored, the chance of no stone on fifteen
    // cells would be about one in a million, so this test can't pass by luck.
    plan.spawn = {{31, 60}, {1, 10}, {2, 10}, {3, 10}, {5, 10}};
    srand48(3);
    load(plan);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_NE(at(r, c)->getBoxType(), BOX_TYPE_STONE);
}

// The fade lasts 0.2 s times the piece type, so blue (1) is done after 0.2 s and yellow (5) after
// 1 s. The board isn't settled first, because that would run past the entrance being measured.
TEST_F(LoadTest, EntranceFadesInByType) {
    load({"b e", "y #"});
    Box* blue = at(1, 0);
    Box* egg = at(1, 1);
    Box* yellow = at(0, 0);
    EXPECT_EQ(blue->getOpacity(), 0);
    EXPECT_FLOAT_EQ(blue->getScale(), 0.1f);
    step(1);
    EXPECT_EQ(egg->getOpacity(), 255);  // type 7: at once
    advance(0.2f);
    EXPECT_EQ(blue->getOpacity(), 255);    // 1 x 0.2 s
    EXPECT_LT(yellow->getOpacity(), 255);  // 5 x 0.2 s
    advance(0.85f);
    EXPECT_EQ(yellow->getOpacity(), 255);
    // Once opaque, the piece is a little larger than full size and then shrinks back to exactly 1.
    // No action may be left running, or the piece would not count as at rest.
    EXPECT_GT(yellow->getScale(), 1.0f);
    advance(0.2f);
    EXPECT_FLOAT_EQ(yellow->getScale(), 1.0f);
    EXPECT_EQ(yellow->getNumberOfRunningActions(), 0);
}

TEST_F(LoadTest, ZOrderCounterStartsAtThreeHundred) {
    load({"b g", "g b"});
    // four pieces added one after the other from the bottom row
    EXPECT_EQ(at(0, 0)->getLocalZOrder(), 300);
    EXPECT_EQ(at(0, 1)->getLocalZOrder(), 301);
    EXPECT_EQ(at(1, 0)->getLocalZOrder(), 302);
    // The counter holds the next value to give out: the fourth piece took 303.
    EXPECT_EQ(board->getZZorder(), 304);
}

// The booster slots are emptied during the load, although the moves arrive between 1.4 and 1.6 s
// later. Clearing them at once keeps the next round from using them again. The two boosters
// together add 6 moves, from 20 to 26.
TEST_F(LoadTest, PreLevelBoostersAreUsedAndCleared) {
    TopGame::m_init_tool[0] = INIT_TOOL_ADD_MOVES;
    TopGame::m_init_tool[2] = INIT_TOOL_ADD_MOVES;
    TopGame::m_moves = 20;
    load(plain(3, 3));
    for (int t : TopGame::m_init_tool) EXPECT_EQ(t, 0);
    advance(1.4f);
    EXPECT_EQ(TopGame::m_moves, 20);
    advance(0.2f);
    EXPECT_EQ(TopGame::m_moves, 26);
}

// The diagonal is made of holes, so six of the nine cells are free. Exactly one potion must
// appear, and the booster slot is cleared as it is used.
TEST_F(LoadTest, PotionBoosterGoesOnAFreeCell) {
    TopGame::m_init_tool[0] = INIT_TOOL_POTION;
    srand48(8);
    load({"# . .", ". # .", ". . #"});
    int potions = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) potions += at(r, c)->getBoxType() == BOX_TYPE_POTION;
    EXPECT_EQ(potions, 1);
    EXPECT_EQ(TopGame::m_init_tool[0], 0);
}

// With holes everywhere, the search for a cell has to end with a log line instead of drawing
// forever or replacing a placeholder.
TEST_F(LoadTest, PotionWithoutAFreeCellIsLeftOut) {
    TopGame::m_init_tool[0] = INIT_TOOL_POTION;
    load({"# #", "# #"});
    EXPECT_TRUE(harness->logged("no free cell for the potion"));
    EXPECT_EQ(picture(), "##\n##");
}

TEST_F(LoadTest, ObjectsOutsideTheBoardAreLeftOut) {
    // The map text has to be edited before it is saved, so this test does by hand what load()
    // does. A new level number gives it a file name of its own.
    TopGame::m_level = ++s_level;
    std::string text = mapText({"b g", "g b"}, {});
    // two more objects: one past the right edge, one far above the map
    std::string extra =
        "  <object id=\"90\" name=\"38\" x=\"400\" y=\"100\"><point/></object>\n"
        "  <object id=\"91\" name=\"26\" x=\"100\" y=\"-5000\"><point/></object>\n";
    text.insert(text.find(" </objectgroup>"), extra);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the board reads it.
    std::ofstream(harness->writablePath() + "maps/level" + std::to_string(TopGame::m_level) + ".tmx") << text;
    board = KernelGame::create();
    host->addChild(board);
    board->start();
    EXPECT_EQ(picture(), "bg\ngb");
    EXPECT_TRUE(harness->logged("lies outside the board"));
    // Row 2 is the first one above this board of two rows. Slots are stored twenty to a row, so a
    // stray object would show up here even though the picture looks right.
    for (int c = 0; c < 20; ++c) EXPECT_EQ(KernelGame::boxAt(2, c), nullptr);
}

// No map exists for level 999. After four seconds the status is still playing: an empty board must
// not be taken for a round that was won or lost.
TEST_F(LoadTest, MissingMapGivesAnEmptyBoardThatStillTicks) {
    TopGame::m_level = 999;
    board = KernelGame::create();
    host->addChild(board);
    board->start();
    EXPECT_EQ(board->getRow(), 0);
    EXPECT_EQ(board->getCol(), 0);
    EXPECT_TRUE(board->isUnplayable());
    EXPECT_TRUE(harness->logged("unplayable"));
    advance(4);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAYING);
}

// 21 rows don't fit the grid of twenty by twenty slots. The map is refused before any piece is
// stored, since a row 20 would land past the end of the array.
TEST_F(LoadTest, MapOverTwentyCellsIsRefused) {
    load(plain(21, 4));
    EXPECT_TRUE(board->isUnplayable());
    EXPECT_EQ(board->getRow(), 0);
    for (const auto& box : KernelGame::m_boxArr) EXPECT_EQ(box.get(), nullptr);
}

// With a single colour, redrawing can't break a run. The fill must give up after a bounded effort,
// flag the board and still leave a piece on every cell.
TEST_F(LoadTest, SpawnListThatCannotAvoidAMatchStopsDrawing) {
    BoardSketch plan;
    plan.rows = plain(3, 3);
    plan.spawn = {{1, 100}};
    load(plan);
    EXPECT_TRUE(board->isUnplayable());
    EXPECT_TRUE(harness->logged("cannot avoid a match"));
    EXPECT_EQ(picture(), "bbb\nbbb\nbbb");
}

TEST_F(LoadTest, NextRoundDropsThePreviousBoard) {
    load({"b g", "g b"});
    RefPtr<KernelGame> previous = board;  // still alive: only the round start may drop its pieces
    RefPtr<Box> old = at(0, 0);
    KernelGame::m_bonus_box.push_back(old);
    KernelGame::m_last_select_box = old;
    load({"y"});
    EXPECT_TRUE(KernelGame::m_bonus_box.empty());
    EXPECT_EQ(KernelGame::m_last_select_box.get(), nullptr);
    // Slot 1 is cell (0, 1), which the new board of one cell doesn't have. A leftover from the old
    // board would stay there, because no new piece overwrites it.
    EXPECT_EQ(KernelGame::m_boxArr[1].get(), nullptr);
    EXPECT_EQ(picture(), "y");
}

TEST_F(LoadTest, BoardGoingAwayClearsTheStatics) {
    load({"b g", "g b"});
    // The static list holds a reference of its own, so this piece would outlive the board if the
    // list weren't emptied.
    KernelGame::m_bonus_box.push_back(at(0, 0));
    board->removeFromParent();
    // Removing the board from its parent isn't enough while the fixture still refers to it; both
    // references have to go before it can be destroyed.
    board = nullptr;
    step();
    EXPECT_EQ(KernelGame::getKernelGame(), nullptr);
    EXPECT_TRUE(KernelGame::m_bonus_box.empty());
    // The full grid of 20 x 20 slots is checked, not just the four that were used.
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(KernelGame::m_boxArr[i].get(), nullptr);
        EXPECT_EQ(KernelGame::m_obsArr[i], nullptr);
    }
}

TEST_F(LoadTest, FirstIslandMapsLoad) {
    Level** levels = Level::getLevels();
    for (int level = 1; level <= 20; ++level) {
        ASSERT_NE(levels[level - 1], nullptr);
        TopGame::m_level = level;
        // The round state points straight into the level record's arrays without copying them, so
        // the table must not be reset while a board uses it. Level numbers start at 1 and slots at
        // 0, hence the minus one.
        TopGame::m_show = levels[level - 1]->show;
        TopGame::m_show_num = levels[level - 1]->showNum;
        TopGame::m_targets = levels[level - 1]->targets;
        TopGame::m_target_num = levels[level - 1]->targetNum;
        // Seeding with the level number makes a failure repeatable for that level, whatever ran
        // before it.
        srand48(level);
        board = KernelGame::create();
        KernelGame::setKernelGame(board);
        host->addChild(board);
        board->start();
        EXPECT_FALSE(board->isUnplayable()) << "level " << level;
        EXPECT_GT(board->getRow(), 0);
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c) {
                ASSERT_NE(cell(r, c), nullptr) << "level " << level;
                // Holes count as filled here because they hold the placeholder; a null piece means
                // that the load skipped a cell.
                EXPECT_NE(at(r, c), nullptr) << "level " << level << " at " << r << "," << c;
            }
        board->removeFromParent();
    }
}

TEST_F(LoadTest, CellAccessorsFindEachPieceOnItsOwnRowAndColumn) {
    // three rows of five: a row and a column mixed up would land off the board or on another piece
    load({"b g r p y", "g r p y b", "r p y b g"});
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            Box* box = KernelGame::boxAt(r, c);
            ASSERT_NE(box, nullptr) << r << "," << c;
            EXPECT_EQ(box->getRow(), r);
            EXPECT_EQ(box->getCol(), c);
            EXPECT_EQ(board->getItem(r, c), box);
            EXPECT_EQ(KernelGame::cellAt(r, c), board->getBoxContainer(r, c));
            // Compares addresses, not values: the accessor has to return the slot itself, or the
            // assignment further down would change a copy.
            EXPECT_EQ(&KernelGame::boxAt(r, c), &KernelGame::m_boxArr[KernelGame::cellIndex(r, c)]);
        }
    }
    EXPECT_EQ(KernelGame::cellIndex(1, 2), 22);  // rows of twenty slots, row 0 at the bottom
    // a slot written through the accessor is the board's
    KernelGame::boxAt(1, 3) = nullptr;
    EXPECT_EQ(board->getItem(1, 3), nullptr);
}
