// The clear cascade: its steps per tick, its waits, its restarts and its end.
#include <algorithm>
#include <functional>

#include "ClearFixture.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

using namespace engine;
using namespace board_test;

namespace {

class CascadeTest : public ClearTest {
protected:
    // Keeps only the log lines that close a cascade step, in the order they were written. Text in
    // front of the "######" is cut off, so the lists can be compared word for word.
    std::vector<std::string> stepLines() {
        std::vector<std::string> out;
        for (const std::string& line : harness->logs())
            if (line.find("######this->") != std::string::npos && line.find("after") != std::string::npos)
                out.push_back(line.substr(line.find("######")));
        return out;
    }
};

}  // namespace

// The last string of a picture is row 0, the bottom. The swap therefore trades the yellow at (1,
// 2) for the red below it, and the middle row becomes r r r.
TEST_F(CascadeTest, PlainSwapRunsItsFirstStepsInOneTick) {
    load({"g y g y", "r r y g", "y g r b"});
    settle();
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), at(0, 2)));
    advance(0.25f);  // the swap's completion: marks and timer
    // The finished swap has only marked the three reds; clearing them is left to the timer.
    ASSERT_EQ(marks(), "....\n111.\n....");
    // Dropping the earlier lines makes the wait below stop at the first tick's output.
    harness->clearLogs();
    float t = until([&] { return !stepLines().empty(); });
    EXPECT_NEAR(t, 0.1f, 0.02f);
    EXPECT_EQ(stepLines(),
              (std::vector<std::string>{"######this->clearHelp() after", "######this->handleEffectBox() after",
                                        "######this->clearAllBox() after", "######this->runAllBoxAction() after"}));
    // every tick writes all five first lines
    EXPECT_EQ(harness->countLogged("######this->Last() before"), 1u);
    // Four steps have finished, so the status is 4. The fifth, Last(), has written its "before"
    // line but not moved the status on.
    EXPECT_EQ(KernelGame::do_clear_status, 4);
    // the cleared pieces are gone from the array at once; the refill has started
    for (int c = 0; c < 3; ++c) EXPECT_NE(at(1, c), nullptr) << c;
    EXPECT_TRUE(board->isBusy());
    // the end test waits for the falls
    harness->clearLogs();
    // Status 0 comes back only after Last() passes, which is why more than 0.3 s go by here
    // against 0.1 s for the first tick.
    float end = until([&] { return KernelGame::do_clear_status == 0; });
    EXPECT_GT(end, 0.3f);
    EXPECT_FALSE(board->isBusy());
    EXPECT_TRUE(harness->logged("######this->Last() after 3"));
    EXPECT_FALSE(cascadeScheduled());
}

TEST_F(CascadeTest, IdleTimerPicksUpTheNextMark) {
    // Two alternating colours give no line of three, so the timer finds nothing to do and stays
    // scheduled at status 0.
    load({"g y g y", "y g y g", "g y g y"});
    settle();
    board->doClear(true, true);
    advance(0.5f);
    EXPECT_TRUE(cascadeScheduled());
    EXPECT_EQ(KernelGame::do_clear_status, 0);
    // The reference keeps the old piece alive after it leaves the board, so the pointer comparison
    // below cannot be fooled by a new piece at a reused address.
    RefPtr<Box> marked = at(2, 0);
    marked->setActionType(BOX_ACTION_CLEAR);
    step();  // the per-frame flags see it
    float t = until([&] { return at(2, 0) != marked; }, 0.5f);
    // One 0.1 s tick plus about a frame of slack: the waiting timer takes the mark up without
    // another doClear().
    EXPECT_LE(t, 0.12f);
    EXPECT_GT(untilRest(), 0.f);
    EXPECT_TRUE(atRest());
}

TEST_F(CascadeTest, StartingAgainKeepsTheStepAndOnlyChangesTheFlag) {
    load({"g y g y", "r r y g", "y g r b"});
    settle();
    ASSERT_TRUE(board->swapBoxPos(at(1, 2), at(0, 2)));
    advance(0.25f);
    // The restart has to come in the middle of a cascade, with the first four steps done and the
    // falls still running.
    until([&] { return KernelGame::do_clear_status == 4; });
    board->doClear(true, false);
    EXPECT_EQ(KernelGame::do_clear_status, 4);
    // The second argument of doClear() ends up in m_revalidate even when a cascade is already
    // under way.
    EXPECT_FALSE(board->m_revalidate);
    step();
    EXPECT_EQ(KernelGame::do_clear_status, 4);
}

TEST_F(CascadeTest, WithoutRevalidationAMatchOnTheBoardStays) {
    for (bool revalidate : {false, true}) {
        load({"g y g y b", "y g y g y", "g y g y g"});
        settle();
        // a ready line in the bottom row, and one marked piece far above it
        put(0, 1, 3);
        // The reds are put down directly, so no swap marks them; only a revalidation can find this
        // line.
        put(0, 2, 3);
        put(0, 3, 3);
        // The mark gives the cascade something to clear. It sits at the top of column 0, outside
        // the reds' columns 1 to 3, so its refill does not shift them.
        at(2, 0)->setActionType(BOX_ACTION_CLEAR);
        board->doClear(false, revalidate);
        untilRest();
        // Without revalidation the line still stands and the test answers true; with it the reds
        // have been cleared and it answers false.
        EXPECT_EQ(board->validationItem(0, 2, false), !revalidate) << revalidate;
    }
}

TEST_F(CascadeTest, HatchInTheRevalidationPausesAtStepOne) {
    load({"g y g y b", "y g y g y", "g y g y g"});
    settle();
    put(0, 0, BOX_TYPE_EGG);
    put(0, 1, BOX_TYPE_EGG);
    put(0, 2, BOX_TYPE_EGG);
    RefPtr<Box> first = at(0, 0);
    // This mark starts the cascade from column 4, so the eggs in columns 0 to 2 stay in place
    // until the revalidation matches them.
    at(2, 4)->setActionType(BOX_ACTION_CLEAR);
    board->doClear(false, true);
    // Status 1 alone could be an ordinary step; together with the missing timer it means the
    // cascade is paused.
    until([&] { return KernelGame::do_clear_status == 1 && !cascadeScheduled(); });
    ASSERT_EQ(KernelGame::do_clear_status, 1);
    EXPECT_EQ(TopGame::m_game_score_sum, 1 + 3);  // the cleared piece, then the egg's match
    // The egg has been scored but still waits with its mark; it is replaced only when the cascade
    // runs again.
    EXPECT_EQ(first->getActionType(), BOX_ACTION_CLEAR);
    step();
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    // 0.5 s wait and the nest's seven frames: the cascade starts over from step 0
    float t = until([&] { return cascadeScheduled(); }, 3);
    // 0.5 s and seven frames of 0.1 s each make 1.2 s.
    EXPECT_NEAR(t, 1.2f, 0.05f);
    // This flag makes the coming clear swap the egg for its next stage instead of removing it.
    EXPECT_TRUE(first->getClearUpgrade());
    EXPECT_EQ(KernelGame::do_clear_status, 0);
    untilRest();
    step();
    EXPECT_EQ(at(0, 0)->getBoxType(), BOX_TYPE_BROKEN_EGG);
    EXPECT_EQ(at(0, 0)->getActionType(), BOX_ACTION_NONE);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(CascadeTest, BusyAndResultTests) {
    load({"g y g", "y g y", "g y g"});
    settle();
    EXPECT_FALSE(board->isBusy());
    EXPECT_TRUE(board->canShowResult());
    struct Case {
        const char* what;
        std::function<void()> set, reset;
        bool busy, result;
    };
    // The two answers are independent: running movement makes the board busy but does not block
    // the result, while a mark or a waiting piece blocks the result without making the board busy.
    const Case cases[] = {
        {"a piece moving", [&] { at(1, 1)->runAction(DelayTime::create(1)); }, [&] { at(1, 1)->stopAllActions(); },
         true, true},
        {"a fruit flying", [&] { board->m_flying_fruit = 1; }, [&] { board->m_flying_fruit = 0; }, true, true},
        {"a colour flyer", [&] { board->m_effect_running = 1; }, [&] { board->m_effect_running = 0; }, true, true},
        {"a marked piece", [&] { at(0, 0)->setActionType(101); }, [&] { at(0, 0)->setActionType(100); }, false, false},
        {"a waiting piece", [&] { at(0, 0)->setActionType(102); }, [&] { at(0, 0)->setActionType(100); }, false, false},
        {"a marked cell", [&] { cell(2, 2)->setActionType(101); }, [&] { cell(2, 2)->setActionType(100); }, false,
         false},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(board->isBusy(), c.busy) << c.what;
        EXPECT_EQ(board->canShowResult(), c.result) << c.what;
        // Undoing the condition lets the next case be judged by its own condition alone.
        c.reset();
    }
}

TEST_F(CascadeTest, NothingPendingMeansTheMoveIsResolved) {
    load({"g y g", "y g y", "g y g"});
    settle();
    EXPECT_FALSE(board->isMoveResolving());
    // a timer waiting with nothing to do does not hold the round up
    board->doClear(false, true);
    EXPECT_FALSE(board->isMoveResolving());
    // a fresh mark that the per-frame flags have not seen yet does
    at(1, 1)->setActionType(BOX_ACTION_CLEAR);
    // No frame has run since the mark was set, so m_clear is still false and the answer has to
    // come from the pieces themselves.
    EXPECT_FALSE(KernelGame::m_clear);
    EXPECT_TRUE(board->isMoveResolving());
    // The mark is played out first, so that the worm count, the worm flag and the tool count below
    // are each tested with nothing else pending.
    untilRest();
    board->moving_worm_count = 1;
    EXPECT_TRUE(board->isMoveResolving());
    board->moving_worm_count = 0;
    board->m_worm_ate = true;
    EXPECT_TRUE(board->isMoveResolving());
    board->m_worm_ate = false;
    board->m_tool_effects = 2;
    EXPECT_TRUE(board->isMoveResolving());
    board->m_tool_effects = 0;
    EXPECT_FALSE(board->isMoveResolving());
}
