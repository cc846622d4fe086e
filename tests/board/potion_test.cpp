// The potion, the fertilizer and the extra moves bought before a level.
#include "ClearFixture.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

// Calls the boosters directly on small sketched boards and checks which pieces gain a bonus, which
// marks are left and when a cascade gets scheduled. The potion takes effect at once and starts
// nothing, whereas the fertilizer works through a timed effect that ends in a cascade if it finds
// something to act on. The extra moves need the play screen, since they are chosen before it opens
// and reach its counter a little later.
class PotionTest : public ClearTest {};
class ExtraMovesTest : public PlayTest {};

}  // namespace

// The block reaches two cells each way, so from (4,0) only rows 2 to 4 and columns 0 to 2 lie on
// the board. The badge shows one more than the bonus: the corner goes from 1 to 2 and reads \"3\".
TEST_F(PotionTest, APotionInACornerRaisesTheTargetsOfItsClippedBlock) {
    BoardSketch plan;
    plan.rows = {"g y g y g", "y g y g y", "g y g y g", "y g 1 g y", "g y g y g"};
    plan.targets = {{BOX_TYPE_GREEN, 10}, {BOX_TYPE_BOMB_BLUE, 1}};
    load(plan);
    settle();
    at(4, 0)->setBonus(1);  // green, showing its badge already
    board->usePotion(4, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            Box* b = at(r, c);
            int expected = 0;
            bool inBlock = r >= 2 && c <= 2;
            if (b->getBoxType() == BOX_TYPE_GREEN) expected = inBlock ? 1 : 0;
            if (r == 4 && c == 0) expected = 2;
            // The bomb at (1,2) lies below the first block and keeps its 8 moves; the second
            // potion, at (1,1), reaches it and makes them 9.
            if (b->getBoxType() == BOX_TYPE_BOMB_BLUE) expected = 8;
            EXPECT_EQ(b->getBonus(), expected) << r << "," << c;
        }
    EXPECT_EQ(at(4, 0)->getBonusLabel()->getString(), "3");
    // a bomb fruit of a target type in the block gains a move on the same counter
    board->usePotion(1, 1);
    EXPECT_EQ(at(1, 2)->getBombLeftMoves(), 9);
    EXPECT_EQ(marks(), ".....\n.....\n.....\n.....\n.....");  // nothing marked, nothing started
    EXPECT_FALSE(cascadeScheduled());
}

// Green is a target here, so a potion that took effect would leave a bonus behind; the shovel must
// remove it without that.
TEST_F(PotionTest, APotionClearedAnotherWayRaisesNothing) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{BOX_TYPE_GREEN, 10}};
    load(plan);
    settle();
    put(1, 1, BOX_TYPE_POTION);
    board->doTool(PROP_SHOVEL, 1, 1);
    untilRest();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(at(r, c)->getBonus(), 0) << r << "," << c;
}

TEST_F(PotionTest, FertilizerWatersSunflowersOrHatchesEggs) {
    struct Case {
        std::vector<std::string> rows;
        float start;  // when its cascade starts, or 0 for none
        const char* cells;
        const char* marks;
    };
    const Case cases[] = {
        {{"g s g", "y g y", "g y e"}, 0, "", ""},  // both: decided by the draw below
        {{"g s g", "y g y", "g y g"}, 2.4f, ".1.\n...\n...", ".#.\n...\n..."},
        {{"g e g", "y g y", "g y g"}, 3.2f, "...\n...\n...", ".1.\n...\n..."},
        {{"g y g", "y g y", "g y g"}, -1, "...\n...\n...", "...\n...\n..."},
    };
    for (const Case& k : cases) {
        load(k.rows);
        settle();
        // A start of 0 hands the case to the random choice, while a negative one expects no
        // cascade within the five-second limit.
        if (k.start == 0) {
            // The seed is set twice: once to look at the first draw, where even means sunflowers,
            // and again so that the fertilizer meets the same draw. This holds only while that
            // choice is the first number it takes.
            srand48(12);
            bool sunflower = lrand48() % 2 == 0;
            srand48(12);
            board->useFertilizer();
            float t = until([&] { return cascadeScheduled(); }, 5);
            EXPECT_NEAR(t, sunflower ? 2.4f : 3.2f, 0.05f);
            continue;
        }
        board->useFertilizer();
        float t = until([&] { return cascadeScheduled(); }, 5);
        if (k.start < 0) {
            // Reaching the limit means the condition never came true.
            EXPECT_GE(t, 5.f);
        } else {
            EXPECT_NEAR(t, k.start, 0.05f);
        }
        EXPECT_EQ(cells(), k.cells);
        EXPECT_EQ(marks(), k.marks);
        EXPECT_EQ(board->m_tool_effects, 0);
    }
}

// Two of the slots hold the booster, so 15 + 2 x 3 = 21. The slots are emptied as the screen
// opens, but the moves arrive between 1.48 and 1.58 s later, with the label enlarged for a moment.
TEST_F(ExtraMovesTest, TheBoosterBoughtBeforeTheLevelAddsThreeMovesEach) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{3, 5}};
    TopGame::m_init_tool[0] = INIT_TOOL_ADD_MOVES;
    TopGame::m_init_tool[2] = INIT_TOOL_ADD_MOVES;
    open(plan, 15);
    for (int t : TopGame::m_init_tool) EXPECT_EQ(t, 0);
    auto* label = dynamic_cast<ui::TextBMFont*>(hud("lab_moves"));
    ASSERT_NE(label, nullptr);
    advance(1.48f);
    EXPECT_EQ(TopGame::m_moves, 15);
    EXPECT_EQ(label->getString(), "15");
    advance(0.1f);
    // named for two moves, it has always given three
    EXPECT_EQ(TopGame::m_moves, 21);
    EXPECT_EQ(label->getString(), "21");
    EXPECT_GT(label->getScale(), 1.5f);
    advance(0.4f);
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
}
