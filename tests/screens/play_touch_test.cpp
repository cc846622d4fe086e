// Touches on the board: the neighbour a drag points at, the swap at touch end, the
// sounds of a refused swap, and touches while the board is busy.
#include "play_fixture.h"

#include "NodeTags.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

using namespace engine;
using namespace playtest;

namespace {

// These tests send touches to the play screen through the harness and read back what it keeps
// between events: the picked cell in m_select_cell, the neighbour in m_swap_target and the moves
// left. SetUp leaves a level waiting for the player, with row and col naming the cell the touches
// start from. A touch down picks the cell, a move sets the neighbour, and the touch end makes the
// swap. A fatal failure in SetUp keeps the test body from running, so the tests can use row and
// col unchecked.
class PlayTouchTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        openLevel(9);  // no tutorial holds the board
        ASSERT_TRUE(waitForTurn());
        ASSERT_TRUE(findInnerCell(&row, &col));
    }
    // Ends the touch without a touch end, so the neighbour a drag has set is not swapped.
    void cancel(const Vec2& p) { Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(0, p); }
    int row = 0, col = 0;
};

struct DragCase {
    float dx, dy;
    char expected;  // the direction letter, or 0 for none
};

}  // namespace

TEST_F(PlayTouchTest, TheDragOffsetChoosesTheNeighbour) {
    // The longer axis decides and a tie counts as vertical. Right needs dx of at least 15, so (14,
    // 3) still gives the left neighbour; up needs dy of at least 16, so (3, 15) gives the one
    // below. (20, 20) is a tie and goes up, (10, 10) goes down.
    const DragCase cases[] = {
        {40, 3, 'd'}, {15, 3, 'd'}, {14, 3, 'a'},  {10, 3, 'a'},  {1, 0, 'a'},   {-40, 3, 'a'},  {3, 40, 'w'},
        {3, 16, 'w'}, {3, 15, 's'}, {3, -40, 's'}, {10, 10, 's'}, {20, 20, 'w'}, {-16, 16, 'w'}, {0, 0, 0},
    };
    Vec2 start = cellPoint(row, col);
    for (const DragCase& k : cases) {
        harness->touchDown(start);
        ASSERT_TRUE(screen->m_select_cell.has_value());
        EXPECT_EQ(screen->m_select_cell->row, row);
        EXPECT_EQ(screen->m_select_cell->col, col);
        harness->touchMove(start + Vec2(k.dx, k.dy));
        std::string where = "drag (" + std::to_string(k.dx) + ", " + std::to_string(k.dy) + ")";
        if (!k.expected) {
            EXPECT_FALSE(screen->m_swap_target.has_value()) << where;
        } else {
            // Each comparison counts as 0 or 1: 'w' gives row + 1, since rows grow upwards, and
            // 'a' gives col - 1.
            int r = row + (k.expected == 'w') - (k.expected == 's');
            int c = col + (k.expected == 'd') - (k.expected == 'a');
            ASSERT_TRUE(screen->m_swap_target.has_value()) << where;
            EXPECT_EQ(screen->m_swap_target->row, r) << where;
            EXPECT_EQ(screen->m_swap_target->col, c) << where;
        }
        // A touch end here would swap and change the board under the next case; the move count
        // after the loop confirms that none did.
        cancel(start);
    }
    EXPECT_EQ(TopGame::m_moves, TopGame::m_init_moves);
}

TEST_F(PlayTouchTest, TheLastMoveEventDecidesAndTheSwapComesAtTouchEnd) {
    Vec2 start = cellPoint(row, col);
    harness->touchDown(start);
    harness->touchMove(start + Vec2(60, 0));
    harness->touchMove(start + Vec2(10, 3));  // back to a short drag: the left neighbour
    EXPECT_EQ(screen->m_swap_target->col, col - 1);
    int moves = TopGame::m_moves;
    harness->audio().clear();
    // The release point lies far up and to the right, yet the swap goes to the neighbour set by
    // the last move event.
    harness->touchUp(start + Vec2(300, 300));  // wherever the finger is
    std::vector<std::string> sounds = harness->audio().effectsPlayed();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "swap_ok.mp3");
    // The level's own pieces decide whether this swap makes a line, so both outcomes are accepted:
    // swap_ok sounds either way, and swap_no after it means no move is spent.
    bool refused = sounds.size() > 1 && sounds[1] == "swap_no.mp3";
    EXPECT_EQ(TopGame::m_moves, refused ? moves : moves - 1);
    EXPECT_FALSE(screen->m_select_cell.has_value());
    EXPECT_FALSE(screen->m_swap_target.has_value());
}

// Colours step by 1 along a row and by 2 up a column, modulo 5: row 0 reads 1 2 3 4 5 and row 1
// reads 3 4 5 1 2. Exchanging two side neighbours still leaves no three alike, so the swap must be
// refused.
TEST_F(PlayTouchTest, ARefusedSwapPlaysBothSoundsAndSpendsNoMove) {
    // a checker of colours 1..5 with no three in a line
    for (int r = 0; r < board->getRow(); ++r)
        for (int c = 0; c < board->getCol(); ++c)
            if (at(r, c) && at(r, c)->getBoxType() != BOX_TYPE_NULL) put(r, c, 1 + (r * 2 + c) % 5);
    step(2);
    int moves = TopGame::m_moves;
    harness->audio().clear();
    harness->drag(cellPoint(row, col), cellPoint(row, col) + Vec2(50, 0), 4);
    EXPECT_EQ(harness->audio().effectsPlayed(), (std::vector<std::string>{"swap_ok.mp3", "swap_no.mp3"}));
    EXPECT_EQ(TopGame::m_moves, moves);
}

TEST_F(PlayTouchTest, ADragBegunWhileTheBoardIsBusySwapsNothing) {
    // a touch that picks a piece up and ends without a direction keeps it ...
    harness->touchDown(cellPoint(row, col));
    harness->touchUp(cellPoint(row, col));
    ASSERT_TRUE(screen->m_select_cell.has_value());
    // ... but a touch while the board works lets it go and swaps nothing
    KernelGame::m_busy = true;
    int moves = TopGame::m_moves;
    harness->touchDown(cellPoint(row, col));
    EXPECT_TRUE(harness->logged("Work................................."));
    EXPECT_FALSE(screen->m_select_cell.has_value());
    // The flag is cleared before the finger moves, so the drag itself meets a free board and it is
    // the missing pick that prevents the swap.
    KernelGame::m_busy = false;
    harness->touchMove(cellPoint(row, col) + Vec2(60, 0));
    harness->touchUp(cellPoint(row, col) + Vec2(60, 0));
    EXPECT_FALSE(screen->m_swap_target.has_value());
    EXPECT_EQ(TopGame::m_moves, moves);
    step(2);
    EXPECT_TRUE(idle());
}

TEST_F(PlayTouchTest, ATouchStopsTheIdleHintEvenWhenItIsIgnored) {
    Box* piece = at(row, col);
    Vec2 home = piece->getPosition();
    Action* hop =
        RepeatForever::create(Sequence::create(MoveBy::create(0.2f, Vec2(0, 10)), MoveBy::create(0.2f, Vec2(0, -10))));
    hop->setTag(tags::kHintHopAction);
    piece->runAction(hop);
    step(6);
    // The piece must be caught off its place, or the position check at the end would prove
    // nothing.
    ASSERT_NE(piece->getPosition(), home);
    KernelGame::do_clear_status = 1;  // the board is busy: the touch is ignored
    harness->touchDown(cellPoint(0, 0) + Vec2(-400, 0));
    KernelGame::do_clear_status = 0;
    EXPECT_EQ(piece->getActionByTag(tags::kHintHopAction), nullptr);
    // Stopping the action alone would leave the piece wherever the hop had taken it, so it must
    // also be put back.
    EXPECT_EQ(piece->getPosition(), home);
    harness->touchUp(cellPoint(0, 0) + Vec2(-400, 0));
}

TEST_F(PlayTouchTest, ABoosterPopUpBlocksEveryTouchUntilItCloses) {
    Node* popup = Node::create();
    screen->addChild(popup, 5000, tags::kPopup);
    harness->touchDown(cellPoint(row, col));
    EXPECT_FALSE(screen->m_select_cell.has_value());
    harness->touchUp(cellPoint(row, col));
    screen->menuCloseTipCallback(nullptr);
    advance(0.4f);
    EXPECT_EQ(screen->getChildByTag(tags::kPopup), nullptr);
    // The same touch that was ignored above now picks the piece, which shows that the pop-up was
    // what blocked it.
    harness->touchDown(cellPoint(row, col));
    EXPECT_TRUE(screen->m_select_cell.has_value());
    harness->touchUp(cellPoint(row, col));
}
