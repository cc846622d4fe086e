// The player's swap: refused, wobbling back, standing, potions, eggs, the move's bonus points.
#include "BoardFixture.h"
#include "engine/ActionInterval.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using namespace board_test;

namespace {

// Sketch rows are written top row first while at(row, col) counts rows from the bottom. In {"g y
// r", "r r y", "y g b"}, at(2, 2) is the r and at(1, 2) the y below it. Frames last 1/60 s, so
// step(15) is 0.25 s.
class SwapTest : public BoardTest {
protected:
    // The key has to match the scheduled name exactly. With another string the checks for "not
    // started" would pass whatever the board does.
    bool cascadeStarted() { return board->isScheduled("KernelGame::updateClear"); }
    // One frame covers the swap animation's last step.
    void toCompletion() { step(15); }
};

}  // namespace

TEST_F(SwapTest, RefusedWhilePiecesMoveOrAfterTheWin) {
    load({"g y r", "r r y", "y g b"});
    settle();
    // A value other than 0 shows whether the call got past its refusals: a refused swap leaves
    // tip_time alone, an attempted one sets it to 0.
    KernelGame::tip_time = 2;
    // One running action on either piece is enough to refuse, so the pair is tried in both orders.
    // The delay is over before the win is tested, which leaves the win as the only reason for the
    // second refusal.
    at(1, 2)->runAction(DelayTime::create(1));
    EXPECT_FALSE(board->swapBoxPos(at(1, 2), at(2, 2)));
    EXPECT_FALSE(board->swapBoxPos(at(2, 2), at(1, 2)));
    EXPECT_EQ(KernelGame::tip_time, 2);
    advance(1.1f);
    TopGame::win = true;
    EXPECT_FALSE(board->swapBoxPos(at(1, 2), at(2, 2)));
    EXPECT_EQ(KernelGame::tip_time, 2);
    EXPECT_EQ(picture(), "gyr\nrry\nygb");
}

TEST_F(SwapTest, RefusedOnCellsThatHoldTheirPiece) {
    load({"g I r", "r r y", "y # b"}, {{'I', {26, 36}}});
    settle();
    KernelGame::tip_time = 2;
    EXPECT_FALSE(board->swapBoxPos(at(2, 0), at(2, 1)));  // into ice
    EXPECT_FALSE(board->swapBoxPos(at(2, 1), at(2, 2)));  // out of ice
    EXPECT_FALSE(board->swapBoxPos(at(1, 1), at(0, 1)));  // onto a hole
    EXPECT_EQ(KernelGame::tip_time, 2);
    EXPECT_EQ(at(2, 1)->getPosition(), board->getPoint(2, 1));
}

TEST_F(SwapTest, NoRunGoesThereAndBack) {
    load({"g y g", "y g y", "g y g"});
    settle();
    KernelGame::tip_time = 3;
    Box* s = at(0, 0);
    Box* t = at(0, 1);
    Vec2 sp = board->getPoint(0, 0), tp = board->getPoint(0, 1);
    // Exchanged, row 0 would read y g g, column 0 y y g and column 1 g g y from the bottom: two in
    // line at most. The call returns false, yet unlike a refusal it plays the animation.
    EXPECT_FALSE(board->swapBoxPos(s, t));
    EXPECT_EQ(KernelGame::tip_time, 0);
    // The cells hold their old pieces again as soon as the call returns; only the nodes travel
    // during the frames that follow.
    EXPECT_EQ(at(0, 0), s);
    EXPECT_EQ(s->getCol(), 0);
    EXPECT_EQ(t->getCol(), 1);
    step(12);  // 0.05 + 0.15 s: at the other's point
    EXPECT_NEAR(s->getPositionX(), tp.x, 0.01);
    EXPECT_NEAR(t->getPositionX(), sp.x, 0.01);
    step(6);  // back after 0.1 s more
    EXPECT_NEAR(s->getPositionX(), sp.x, 0.01);
    step(4);  // the squash stands on the base
    // With the anchor at the bottom edge the position has to drop too, or the piece would be drawn
    // higher than its cell. Both must be restored at the end.
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_NEAR(s->getPositionY(), sp.y - 38, 0.01);
    step(12);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0);
    EXPECT_EQ(s->getPosition(), sp);
    EXPECT_EQ(t->getPosition(), tp);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(cascadeStarted());
    EXPECT_EQ(picture(), "gyg\nygy\ngyg");
}

// Looking at a swap in place: a piece that only its cell holds (no node keeps it) lives
// through both exchanges and is back where it was.
TEST_F(SwapTest, ExchangeKeepsAPieceOnlyItsCellHolds) {
    load({"g y g", "y g y", "g y g"});
    settle();
    // This piece is never added to the board node, so no parent holds a reference to it. An
    // exchange that overwrote its cell before taking a reference would destroy it.
    KernelGame::boxAt(0, 0) = Box::createBox(0, 0, BOX_TYPE_RED);
    step();  // the autorelease pool lets go: the cell's reference is the only one
    Box* lone = at(0, 0);
    Box* other = at(0, 1);
    ASSERT_EQ(lone->getReferenceCount(), 1u);
    KernelGame::exchange(lone, other);
    EXPECT_EQ(at(0, 1), lone);
    EXPECT_EQ(at(0, 0), other);
    EXPECT_EQ(lone->getCol(), 1);
    KernelGame::exchange(lone, other);
    EXPECT_EQ(at(0, 0), lone);
    EXPECT_EQ(lone->getBoxType(), BOX_TYPE_RED);
    EXPECT_EQ(lone->getCol(), 0);
    EXPECT_EQ(other->getCol(), 1);
}

TEST_F(SwapTest, RunAtTheNeighboursOldCellStands) {
    load({"g y r", "r r y", "y g b"});
    settle();
    Box* s = at(2, 2);
    Box* t = at(1, 2);
    ASSERT_TRUE(board->swapBoxPos(s, t));
    // The cells trade pieces within the call, while the marks wait for the animation's end. Row 1
    // is r r r from here on, but unmarked until frame 15.
    EXPECT_EQ(at(2, 2), t);
    EXPECT_EQ(at(1, 2), s);
    EXPECT_EQ(t->getRow(), 2);
    step(14);
    EXPECT_EQ(at(1, 0)->getActionType(), BOX_ACTION_NONE);  // not yet resolved
    EXPECT_FALSE(cascadeStarted());
    step(1);  // 0.25 s: the completion
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(1, c)->getActionType(), BOX_ACTION_CLEAR) << c;
    EXPECT_EQ(at(2, 2)->getActionType(), BOX_ACTION_NONE);
    EXPECT_TRUE(board->m_has_moved);
    EXPECT_TRUE(board->m_worm_move);
    EXPECT_TRUE(cascadeStarted());
    EXPECT_TRUE(board->m_revalidate);
    EXPECT_EQ(s->getPosition(), board->getPoint(1, 2));
    EXPECT_FLOAT_EQ(s->getScale(), 1.f);
}

TEST_F(SwapTest, PotionFiresWithoutARun) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{5, 10}};
    load(plan);
    settle();
    Box* potion = put(1, 1, BOX_TYPE_POTION);
    ASSERT_TRUE(board->swapBoxPos(potion, at(1, 0)));
    toCompletion();
    EXPECT_EQ(potion->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(at(1, 0), potion);
    // every yellow target around the potion's new cell counts one more
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            Box* b = at(r, c);
            EXPECT_EQ(b->getBonus(), b->getBoxType() == BOX_TYPE_YELLOW ? 1 : 0) << r << "," << c;
        }
    // The yellow pushed to (1, 1) now stands between two others in column 1, yet a swap with a
    // potion leaves both move flags unset, unlike the ordinary match above.
    EXPECT_FALSE(board->m_has_moved);
    EXPECT_FALSE(board->m_worm_move);
    EXPECT_TRUE(cascadeStarted());
}

TEST_F(SwapTest, TwoPotionsFireBoth) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{2, 10}};
    load(plan);
    settle();
    Box* a = put(1, 0, BOX_TYPE_POTION);
    Box* b = put(1, 1, BOX_TYPE_POTION);
    ASSERT_TRUE(board->swapBoxPos(a, b));
    toCompletion();
    EXPECT_EQ(a->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(b->getActionType(), BOX_ACTION_CLEAR);
    // The green in the corner lies within reach of both potions and gets one point from each.
    EXPECT_EQ(at(0, 0)->getBonus(), 2);
}

TEST_F(SwapTest, MatchedEggHatchesBeforeTheCascade) {
    load({"g y g y", "e e y e", "y g e g"});
    settle();
    Box* egg = at(1, 3);
    // Row 1 turns from e e y e into e e e y. The swapped egg lands at (1, 2), and the other two
    // slide into it.
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), egg));
    toCompletion();
    EXPECT_EQ(at(1, 2), egg);
    EXPECT_EQ(egg->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_FALSE(cascadeStarted());
    advance(0.3f);
    EXPECT_NEAR(at(1, 0)->getPositionX(), egg->getPositionX(), 0.01);  // the others slid in
    EXPECT_FALSE(egg->getClearUpgrade());
    advance(0.75f);  // 0.3 s wait and seven frames of 0.1 s after the completion
    EXPECT_TRUE(egg->getClearUpgrade());
    EXPECT_TRUE(egg->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("broken_egg.png")));
    // Hatching changes the picture and sets the upgrade flag, but the type is still the egg's when
    // the cascade starts.
    EXPECT_EQ(egg->getBoxType(), BOX_TYPE_EGG);
    EXPECT_TRUE(cascadeStarted());
    EXPECT_TRUE(harness->audio().effectsPlayed().size() >= 1);
    EXPECT_EQ(harness->audio().effectsPlayed().front(), "chick.mp3");
}

TEST_F(SwapTest, MatchedBrokenEggBecomesAMarkedChick) {
    load({"g y g y", "k k y k", "y g e g"});
    settle();
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), at(1, 3)));
    toCompletion();
    // The hatching puts a new object into the cell. This reference keeps the old piece alive, so
    // that it can still be compared and asked for its parent.
    RefPtr<Box> broken = at(1, 2);
    EXPECT_EQ(broken->getBoxType(), BOX_TYPE_BROKEN_EGG);
    advance(1.05f);
    Box* chick = at(1, 2);
    ASSERT_NE(chick, broken);
    EXPECT_EQ(chick->getBoxType(), BOX_TYPE_CHICK);
    EXPECT_EQ(chick->getActionType(), BOX_ACTION_CLEAR);
    EXPECT_EQ(broken->getParent(), nullptr);
    EXPECT_EQ(chick->getPosition(), board->getPoint(1, 2));
}

TEST_F(SwapTest, FourMadeByTheSwapTakesItsRowBonusBack) {
    BoardSketch plan;
    plan.rows = {"g b r b y b", "r r y r g g", "y y b y b y"};
    plan.targets = {{2, 10}};
    load(plan);
    settle();
    // Row 1 becomes r r r r g g. The green at (1, 5) touches no marked piece and ends at 0; (1, 4)
    // lies beside the red at (1, 3), and (2, 0) above the one at (1, 0).
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), at(2, 2)));
    toCompletion();
    EXPECT_EQ(cell(1, 2)->getEffectType(), EFFECT_ROW);
    EXPECT_EQ(at(1, 5)->getBonus(), 0);  // handed out by the four, taken back at once
    EXPECT_EQ(at(1, 4)->getBonus(), 1);  // beside a marked piece: the move's own point
    EXPECT_EQ(at(2, 0)->getBonus(), 1);
    ASSERT_EQ(KernelGame::m_bonus_box.size(), 2u);
    EXPECT_EQ(KernelGame::m_bonus_box[0].get(), at(1, 4));  // board order: rows from the bottom
    EXPECT_EQ(KernelGame::m_bonus_box[1].get(), at(2, 0));
}

TEST_F(SwapTest, NoNeighbourBonusWhenBothCellsCarrySpecials) {
    BoardSketch plan;
    plan.rows = {"g b r b y b", "r r y r g g", "y y b y b y"};
    plan.targets = {{2, 10}};
    load(plan);
    settle();
    // The only difference from the test before. The four puts a special on (1, 2), so with this
    // one both swapped cells carry one and no neighbour gets a point.
    cell(2, 2)->setEffectType(EFFECT_COL);
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), at(2, 2)));
    toCompletion();
    EXPECT_EQ(at(1, 4)->getBonus(), 0);
    EXPECT_EQ(at(2, 0)->getBonus(), 0);
    EXPECT_TRUE(KernelGame::m_bonus_box.empty());
}

TEST_F(SwapTest, PreviousMovesBonusIsTakenBackFromPiecesAtRest) {
    load({"g y r", "r r y", "y g b"});
    settle();
    Box* resting = at(0, 0);
    Box* spent = at(0, 1);
    Box* marked = at(0, 2);
    resting->setBonus(2);
    spent->setBonus(0);
    marked->setBonus(1);
    marked->setActionType(BOX_ACTION_CLEAR);
    // It has the coordinates of the resting piece's cell. Were it looked up by them, that piece
    // would lose two points and end at 0 instead of 1.
    RefPtr<Box> gone = Box::createBox(0, 0, 1);  // cleared since: no longer on the board
    gone->setBonus(1);
    for (Box* b : {resting, spent, marked, gone.get()}) KernelGame::m_bonus_box.push_back(b);
    ASSERT_TRUE(board->swapBoxPos(at(2, 2), at(1, 2)));
    toCompletion();
    EXPECT_EQ(resting->getBonus(), 1);
    // A bonus of 0 stays there and never turns negative; a piece marked for clearing keeps its
    // point.
    EXPECT_EQ(spent->getBonus(), 0);
    EXPECT_EQ(marked->getBonus(), 1);
    EXPECT_TRUE(KernelGame::m_bonus_box.empty());
}

TEST_F(SwapTest, SpecialFlyerIsNotUsedByTheGameButWorks) {
    load({"g y r", "r b y", "y g b"});
    settle();
    Box* to = at(2, 2);
    // The effect ends up on the target's cell, not on the piece, which is left waiting.
    board->setSpecialBox(at(0, 0), to, EFFECT_ROW_ARMED);
    advance(0.55f);
    EXPECT_EQ(cell(2, 2)->getEffectType(), EFFECT_ROW_ARMED);
    EXPECT_EQ(to->getActionType(), BOX_ACTION_WAIT);
    EXPECT_NE(cell(2, 2)->getEffect(), nullptr);
}
