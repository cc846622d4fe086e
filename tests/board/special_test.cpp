// Special pieces: arming, the pieces and cells each firing marks with their clear
// order, chains, and the colour special's flyers.
#include <algorithm>

#include "ClearFixture.h"

using namespace engine;
using namespace board_test;

namespace {

class SpecialTest : public ClearTest {
protected:
    // An armed (or pending) special on a cell, as the arming step leaves it.
    void arm(int row, int col, int effect) {
        BoxContainer* c = cell(row, col);
        if (effect >= EFFECT_CROSS_ARMED) {
            c->effectsBox(effect, at(row, col)->getBoxType());
            board->addChild(c->getEffect(), 2);
        } else {
            c->setEffectType(effect);
        }
    }
    // The piece on the cell marked by its match, with a clear number of its own.
    void fire(int row, int col) {
        at(row, col)->setActionType(BOX_ACTION_CLEAR);
        at(row, col)->setClearNum(9);
        board->handleEffectBox();
    }
    int played(const char* sound) const {
        auto all = harness->audio().effectsPlayed();
        return static_cast<int>(std::count(all.begin(), all.end(), sound));
    }
};

struct FireCase {
    const char* name;
    std::vector<std::string> rows;
    Legend legend;
    int row, col, effect;
    bool win;
    const char* order;  // clear numbers of the marked pieces
    const char* cells;  // marked cells
};

}  // namespace

TEST_F(SpecialTest, EachFiringMarksItsLinesInOrder) {
    const FireCase cases[] = {
        {"row",
         {"g y g y g", "y g y g y", "g y g y g"},
         {},
         1,
         2,
         EFFECT_ROW_ARMED,
         false,
         ".....\n01923\n.....",
         ".....\n11111\n....."},
        {"column",
         {"g y g y g", "y g y g y", "g y g y g"},
         {},
         1,
         2,
         EFFECT_COL_ARMED,
         false,
         "..1..\n..9..\n..0..",
         "..1..\n..1..\n..1.."},
        {"row and column",
         {"g y g y g", "y g y g y", "g y g y g"},
         {},
         1,
         2,
         EFFECT_CROSS_ARMED,
         false,
         "..5..\n12934\n..0..",
         "..1..\n11111\n..1.."},
        {"ice keeps its piece, takes the hit",
         {"g y g y g", "y i y g y", "g y g y g"},
         {{'i', {26, 36}}},
         1,
         2,
         EFFECT_ROW_ARMED,
         false,
         ".....\n0.912\n.....",
         ".....\n11111\n....."},
        {"eggs stay before the win",
         {"g y g y g", "y e y k y", "g y g y g"},
         {},
         1,
         2,
         EFFECT_ROW_ARMED,
         false,
         ".....\n0.9.1\n.....",
         ".....\n11111\n....."},
        {"eggs are hit once the round is won",
         {"g y g y g", "y e y k y", "g y g y g"},
         {},
         1,
         2,
         EFFECT_ROW_ARMED,
         true,
         ".....\n01923\n.....",
         ".....\n11111\n....."},
        {"placeholders are passed",
         {"g y g y g", "y # y s y", "g y g y g"},
         {},
         1,
         2,
         EFFECT_ROW_ARMED,
         false,
         ".....\n0#9#1\n.....",
         ".....\n11111\n....."},
    };
    for (const FireCase& c : cases) {
        load(c.rows, c.legend);
        settle();
        TopGame::win = c.win;
        arm(c.row, c.col, c.effect);
        fire(c.row, c.col);
        std::string order = clearOrder(board);
        // placeholders show as '#' where nothing is marked
        for (int r = 0, i = 0; r < 3; ++r, ++i)
            for (int col = 0; col < 5; ++col, ++i)
                if (at(2 - r, col) && at(2 - r, col)->getBoxType() == BOX_TYPE_NULL && order[i] == '.') order[i] = '#';
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(cells(), c.cells) << c.name;
        TopGame::win = false;
    }
}

TEST_F(SpecialTest, RowAndColumnMarkPassingPiecesAsClearedByAnEffect) {
    for (int effect : {EFFECT_ROW_ARMED, EFFECT_COL_ARMED, EFFECT_CROSS_ARMED}) {
        load({"g y g", "y g y", "g y g"});
        settle();
        arm(1, 1, effect);
        fire(1, 1);
        Box* passed = effect == EFFECT_COL_ARMED ? at(0, 1) : at(1, 0);
        EXPECT_EQ(passed->getActionType(), BOX_ACTION_CLEAR) << effect;
        // only the row-and-column special lets its pieces hit seedlings and worms
        EXPECT_EQ(passed->getEffectClear(), effect != EFFECT_CROSS_ARMED) << effect;
    }
}

TEST_F(SpecialTest, PendingSpecialsArmWithoutFiring) {
    load({"g y g", "y g y", "g y g"});
    settle();
    cell(1, 1)->setEffectType(EFFECT_ROW);
    cell(0, 0)->setEffectType(EFFECT_COLOR);
    at(1, 1)->setActionType(BOX_ACTION_CLEAR);
    at(0, 0)->setActionType(BOX_ACTION_CLEAR);
    float z = board->getZZorder();
    harness->audio().clear();
    board->handleEffectBox();
    EXPECT_EQ(cell(1, 1)->getEffectType(), EFFECT_ROW_ARMED);
    EXPECT_EQ(cell(0, 0)->getEffectType(), EFFECT_COLOR_ARMED);
    Sprite* sprite = cell(1, 1)->getEffect();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), board.get());
    EXPECT_EQ(sprite->getLocalZOrder(), 2);
    EXPECT_EQ(sprite->getPosition(), at(1, 1)->getPosition());
    EXPECT_EQ(at(0, 0)->getLocalZOrder(), static_cast<int>(z));
    EXPECT_EQ(at(1, 1)->getLocalZOrder(), static_cast<int>(z) + 1);
    EXPECT_EQ(marks(), "...\n.1.\n1..");  // nothing fired
    EXPECT_TRUE(harness->audio().effectsPlayed().empty());
}

TEST_F(SpecialTest, APendingSpecialInALineIsDroppedUnfired) {
    load({"g y g y", "y g y g", "g y g y"});
    settle();
    arm(1, 0, EFFECT_ROW_ARMED);
    cell(1, 3)->setEffectType(EFFECT_COL);
    fire(1, 0);
    // the scan arms it when it reaches its marked piece, but it does not fire
    EXPECT_EQ(marks(), "....\n1111\n....");
    EXPECT_EQ(cell(1, 3)->getEffectType(), EFFECT_COL_ARMED);
    board->clearAllBox();
    EXPECT_EQ(cell(1, 3)->getEffectType(), EFFECT_NONE);
}

TEST_F(SpecialTest, AChainedSpecialFiresTwice) {
    load({"g y g y g", "y g y g y", "g y g y g", "y g y g y"});
    settle();
    arm(1, 1, EFFECT_ROW_ARMED);
    arm(1, 4, EFFECT_COL_ARMED);
    harness->audio().clear();
    fire(1, 1);
    // the column's pieces count from 0 of their own; the column fires in the row's
    // scan and again when the scan reaches its cell
    EXPECT_EQ(clearOrder(board), "....2\n....1\n09123\n....0");
    EXPECT_EQ(played("lineorrowclear.mp3"), 3);
    EXPECT_EQ(cells(), "....1\n....1\n11111\n....1");
}

TEST_F(SpecialTest, TheFiringDrawsItsLines) {
    struct Case {
        int effect;
        size_t lines;
        const char* sound;
    };
    for (const Case& c :
         {Case{EFFECT_CROSS_ARMED, 4, "lineorrowclear.mp3"}, Case{EFFECT_ROW_ARMED, 2, "lineorrowclear.mp3"},
          Case{EFFECT_COL_ARMED, 2, "lineorrowclear.mp3"}, Case{EFFECT_COLOR_ARMED, 0, "colorfruit.mp3"}}) {
        load({"g y g", "y g y", "g y g"});
        settle();
        arm(1, 1, c.effect);
        size_t before = board->getChildren().size();
        harness->audio().clear();
        board->doBoxEffects(at(1, 1));
        EXPECT_EQ(board->getChildren().size() - before, c.lines) << c.effect;
        EXPECT_EQ(harness->audio().effectsPlayed(), std::vector<std::string>{c.sound}) << c.effect;
        advance(0.42f);
        EXPECT_EQ(board->getChildren().size(), before) << c.effect;  // the lines remove themselves
    }
}

TEST_F(SpecialTest, ColourSendsFlyersThatMarkOnLanding) {
    BoardSketch plan;
    plan.rows = {"b g B y", "g i g b", "1 y b e"};
    plan.legend = {{'i', {26, 35}}};
    load(plan);
    settle();
    arm(0, 2, EFFECT_COLOR_ARMED);
    harness->audio().clear();
    fire(0, 2);
    // blue (1) only: not the spoiled blue, not the blue bomb fruit; the iced one gets its flyer too
    EXPECT_EQ(board->m_effect_running, 3);
    EXPECT_EQ(played("colorfruit.mp3"), 1);
    EXPECT_EQ(marks(), "....\n....\n..1.");  // nothing marked until the flyers land
    EXPECT_EQ(cells(), "1...\n.1.1\n..1.");
    EXPECT_TRUE(board->isBusy());
    float t = until([&] { return board->m_effect_running == 0; });
    EXPECT_NEAR(t, 0.8f, 0.02f);
    EXPECT_EQ(marks(), "1...\n...1\n..1.");  // the iced blue stays
    EXPECT_TRUE(at(2, 0)->getEffectClear());
    EXPECT_EQ(at(2, 0)->getColor(), Color3B::GRAY);
    EXPECT_EQ(at(1, 1)->getActionType(), BOX_ACTION_NONE);
    EXPECT_EQ(at(2, 2)->getActionType(), BOX_ACTION_NONE);  // spoiled blue
    EXPECT_EQ(at(0, 0)->getActionType(), BOX_ACTION_NONE);  // blue bomb fruit
}

TEST_F(SpecialTest, ColourUnderAChickHitsEggsAtOnce) {
    load({"e g k y", "g y g e", "c y e g"});
    settle();
    arm(0, 0, EFFECT_COLOR_ARMED);
    fire(0, 0);
    EXPECT_EQ(board->m_effect_running, 3);  // eggs only, not the broken egg
    EXPECT_EQ(marks(), "1...\n...1\n1.1.");
    EXPECT_TRUE(at(2, 0)->getClearUpgrade());
    EXPECT_EQ(at(0, 2)->getClearNum(), 0);
    EXPECT_EQ(at(1, 3)->getClearNum(), 1);
    EXPECT_EQ(at(2, 0)->getClearNum(), 2);
    EXPECT_EQ(at(0, 0)->getClearNum(), 9);  // the chick keeps its own
}

TEST_F(SpecialTest, AColourFlyerFiresTheLineSpecialItLandsOn) {
    load({"g y g y", "y b y g", "g y g b"});
    settle();
    arm(0, 3, EFFECT_COLOR_ARMED);
    arm(1, 1, EFFECT_ROW_ARMED);
    harness->audio().clear();
    fire(0, 3);
    EXPECT_EQ(played("lineorrowclear.mp3"), 0);
    until([&] { return board->m_effect_running == 0; });
    EXPECT_EQ(played("lineorrowclear.mp3"), 1);
    EXPECT_EQ(marks(), "....\n1111\n...1");
}
