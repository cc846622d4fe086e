// The per-frame watch (busy, clear, egg, sunflower, dragon fruit, input lock) and the booster highlight.
#include "BoardFixture.h"
#include "PropType.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

using namespace engine;
using namespace board_test;

namespace {

// Steps a small board frame by frame and checks what the frame's watch leaves in shared state: the
// static flags and counters of KernelGame, the fields of the registered TopGame, and the enabled
// flag of the Director's event dispatcher. A test loads a sketch, changes a counter, a score or an
// action type by hand, runs at least one frame and reads the result. The later tests call
// selectToolBox instead and read the static list of highlight sprites, which changes at once,
// without a frame. Because the counters are static, tests that raise them put them back to 0.
class WatchTest : public BoardTest {
protected:
    // The base fixture comes first; the TopGame is registered before a test loads its board, so
    // the watch finds it from the first frame on.
    void SetUp() override {
        BoardTest::SetUp();
        top = TopGame::create();
        TopGame::setTopGame(top);
    }
    // Undoes SetUp in reverse: the global pointer is cleared before the reference is dropped, so
    // it never points at a TopGame this fixture has let go.
    void TearDown() override {
        TopGame::setTopGame(nullptr);
        top = nullptr;
        BoardTest::TearDown();
    }
    bool inputOn() { return Director::getInstance()->getEventDispatcher()->isEnabled(); }
    // Counts sprites, not cells: a cell that is covered twice, such as the crossing under the
    // bird, counts twice.
    size_t highlights() { return KernelGame::m_selected_sp.size(); }
    RefPtr<TopGame> top;
};

}  // namespace

TEST_F(WatchTest, BusyAndClearFlags) {
    load({"g y g", "y # y", "g y g"});
    settle();
    step();
    EXPECT_FALSE(KernelGame::m_busy);
    EXPECT_FALSE(KernelGame::m_clear);
    at(1, 1)->setActionType(BOX_ACTION_CLEAR);  // the placeholder does not count
    step();
    EXPECT_FALSE(KernelGame::m_clear);
    cell(1, 1)->setActionType(BOX_ACTION_CLEAR);  // its cell does
    step();
    EXPECT_TRUE(KernelGame::m_clear);
    // Put back so that the next CLEAR, on an ordinary piece, is the one thing that can raise
    // m_clear.
    cell(1, 1)->setActionType(BOX_ACTION_NONE);
    at(2, 2)->setActionType(BOX_ACTION_CLEAR);
    step();
    EXPECT_TRUE(KernelGame::m_clear);
    at(2, 2)->setActionType(BOX_ACTION_NONE);
    at(0, 0)->runAction(DelayTime::create(0.5f));
    step();
    EXPECT_TRUE(KernelGame::m_busy);
    EXPECT_FALSE(KernelGame::m_clear);
    // 0.6 s outlasts the 0.5 s action, and advance runs the frames itself, so no extra step is
    // needed before m_busy is read.
    advance(0.6f);
    EXPECT_FALSE(KernelGame::m_busy);
}

TEST_F(WatchTest, EggsAndSunflowersAreReported) {
    load({"g y s", "y k y", "g y g"});
    settle();
    EXPECT_TRUE(top->m_has_egg);
    EXPECT_TRUE(top->m_has_sunflower);
    load({"g y g", "y e y", "g y g"});
    settle();
    EXPECT_TRUE(top->m_has_egg);
    EXPECT_FALSE(top->m_has_sunflower);
    // The same TopGame has served all three boards, so a flag that was set but never lowered would
    // show here.
    load({"g y g", "y g y", "g y g"});
    settle();
    EXPECT_FALSE(top->m_has_egg);
}

TEST_F(WatchTest, InputIsLockedWhileTheBoardWorks) {
    load({"g y g", "y g y", "g y g"});
    settle();
    EXPECT_TRUE(inputOn());
    // Two of the counters belong to the board, so the table can be filled only after load has made
    // it.
    struct Work {
        int* counter;
        const char* what;
    };
    const Work work[] = {{&KernelGame::do_clear_status, "cascade"},
                         {&board->moving_worm_count, "worm"},
                         {&board->m_effect_running, "colour flyers"}};
    // Each counter is raised alone and put back to 0, which shows that any one of them is enough
    // to lock the input.
    for (const Work& w : work) {
        *w.counter = 2;
        step();
        EXPECT_FALSE(inputOn()) << w.what;
        *w.counter = 0;
        step();
        EXPECT_TRUE(inputOn()) << w.what;  // back in the first frame without work
    }
}

TEST_F(WatchTest, LockDoesNotOutliveTheBoard) {
    load({"g y g", "y g y", "g y g"});
    settle();
    KernelGame::do_clear_status = 3;
    step();
    ASSERT_FALSE(inputOn());
    board->removeFromParent();
    board = nullptr;
    // No frame runs after the board is gone, so the input must have come back through letting go
    // of the board, not through a later pass of the watch.
    KernelGame::do_clear_status = 0;
    EXPECT_TRUE(inputOn());
}

TEST_F(WatchTest, CoveredBoardLetsTheScreenAboveTakeInput) {
    load({"g y g", "y g y", "g y g"});
    settle();
    KernelGame::do_clear_status = 3;
    step();
    ASSERT_FALSE(inputOn());
    // The counter stays at 3 throughout, so input that comes back is due to the covering scene and
    // not to finished work.
    Director::getInstance()->pushScene(Scene::create());
    step(2);
    EXPECT_TRUE(inputOn());
    Director::getInstance()->popScene();
    step(2);
    EXPECT_FALSE(inputOn());  // back on screen, still working
    KernelGame::do_clear_status = 0;
}

TEST_F(WatchTest, NoDragonFruitWithoutItsTarget) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y"};
    plan.targets = {{3, 10}};
    load(plan);
    step(3);
    EXPECT_FALSE(top->m_spawn_dragon_fruit);
    EXPECT_FALSE(board->needToGenerateDragonFruit());
}

TEST_F(WatchTest, DragonFruitFallsInStepWithTheProgress) {
    BoardSketch plan;
    plan.rows = {"g y g d", "y g y g"};
    // The two targets add up to the 40 of the rule below: 4 + 36. The 4 is the divisor on its left
    // side.
    plan.targets = {{32, 4}, {3, 36}};
    load(plan);
    step();
    EXPECT_EQ(top->m_dragon_fruit_count, 1);
    // one on the board, none collected: only when 10 of the 40 are collected (1/4 <= S/40)
    for (int s : {0, 5, 9}) {
        // Raises the progress of the second target while the first stays at none, so only S grows:
        // 9/40 = 0.225 is still below 1/4.
        scores[1] = s;
        step();
        EXPECT_FALSE(top->m_spawn_dragon_fruit) << s;
    }
    // 10/40 is exactly 1/4, so equality already asks for the next fruit.
    scores[1] = 10;
    step();
    EXPECT_TRUE(top->m_spawn_dragon_fruit);
}

TEST_F(WatchTest, FirstNewPieceIsADragonFruitWhenNothingIsCollected) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y"};
    plan.targets = {{32, 3}};
    load(plan);
    step();
    EXPECT_TRUE(top->m_spawn_dragon_fruit);  // 0 <= 0
}

TEST_F(WatchTest, StarHighlightFollowsTheRow) {
    load({"g y g y", "y # y g", "g y g y"});
    settle();
    board->selectToolBox(0, 0, PROP_STAR);
    EXPECT_EQ(highlights(), 4u);
    EXPECT_EQ(KernelGame::m_last_select_box.get(), at(0, 0));
    // Kept to compare identity: a row that was made again would also have four sprites, so the
    // count could not tell the two apart.
    Sprite* first = KernelGame::m_selected_sp[0];
    board->selectToolBox(0, 3, PROP_STAR);  // same row: kept
    EXPECT_EQ(KernelGame::m_selected_sp[0].get(), first);
    board->selectToolBox(1, 0, PROP_STAR);  // another row: made again, the hole left out
    EXPECT_EQ(highlights(), 3u);
    EXPECT_EQ(KernelGame::m_selected_sp[0]->getPosition(), board->getPoint(1, 0));
    // Two frames pass so that an action started again in each frame would show as a count above 1.
    step(2);
    EXPECT_EQ(KernelGame::m_selected_sp[0]->getNumberOfRunningActions(), 1);
}

TEST_F(WatchTest, ShovelScissorAndBirdShapes) {
    // Row 0 is the last string, so the hole lies at (1, 2); the counts below depend on that.
    load({"g y g y", "y g y g", "g y # y", "y g y g"});
    settle();
    board->selectToolBox(1, 1, PROP_SHOVEL);
    EXPECT_EQ(highlights(), 1u);
    board->selectToolBox(1, 1, PROP_SHOVEL);
    EXPECT_EQ(highlights(), 1u);
    board->selectToolBox(0, 0, PROP_SCISSOR);  // a corner: at most four
    EXPECT_EQ(highlights(), 4u);
    board->selectToolBox(2, 1, PROP_SCISSOR);  // the 3 x 3 block around it without the hole
    EXPECT_EQ(highlights(), 8u);
    board->selectToolBox(0, 2, PROP_BIRD);  // row and column, the crossing twice, the hole left out
    EXPECT_EQ(highlights(), 4u + 3u);
}

TEST_F(WatchTest, KettleAndNestShowTheWholeBoardOnce) {
    load({"s y e", "y g y", "k y s"});
    settle();
    board->selectToolBox(2, 0, PROP_KETTLE);  // over a sunflower cell: its placeholder and layer
    EXPECT_EQ(highlights(), 2u);
    // An ordinary piece lies here, yet the count stays 2: it does not follow the cell under the
    // finger as the shovel's does.
    board->selectToolBox(1, 1, PROP_KETTLE);
    EXPECT_EQ(highlights(), 2u);
    // Empties both the list and the remembered box, so the nest's count below owes nothing to the
    // kettle.
    board->clearSelectedBox();
    EXPECT_EQ(highlights(), 0u);
    EXPECT_EQ(KernelGame::m_last_select_box.get(), nullptr);
    board->selectToolBox(1, 1, PROP_NEST);
    EXPECT_EQ(highlights(), 2u);
}

TEST_F(WatchTest, HoleClearsTheHighlightAndAPieceBringsItBack) {
    load({"g y g", "y # y", "g y g"});
    settle();
    // The baseline shows that highlight sprites also leave the board; an emptied list alone would
    // not prove it.
    ssize_t children = board->getChildrenCount();
    board->selectToolBox(0, 0, PROP_SHOVEL);
    EXPECT_EQ(board->getChildrenCount(), children + 1);
    board->selectToolBox(1, 1, PROP_SHOVEL);
    EXPECT_EQ(highlights(), 0u);
    EXPECT_EQ(board->getChildrenCount(), children);
    board->selectToolBox(0, 0, PROP_SHOVEL);
    EXPECT_EQ(highlights(), 1u);
    board->selectToolBox(0, 0, 9);  // no such booster
    EXPECT_EQ(highlights(), 1u);
}
