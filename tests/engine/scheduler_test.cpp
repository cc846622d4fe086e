/*
 * Drives the scheduler frame by frame through the harness and records which callbacks run, how
 * often and in what order. Within a frame, posted tasks and node updates both come before timers.
 * Timers belong to a node and a key: they stop when the node is paused, cleaned up or destroyed.
 * The last two tests use a scheduler of their own and run its task queue by hand, with a guard
 * thread that turns a deadlock into a failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

struct SchedulerTest : ::testing::Test {
    testkit::Harness h;
};

// `repeat` counts the firings after the first, so 2 means three in all: with an interval of 0.5 s
// they come at 0.5, 1.0 and 1.5 s. `delay` stands in for the first interval, and an interval of 0
// means each frame.
struct TimerCase {
    const char* what;
    float interval;
    unsigned int repeat;
    float delay;
    float seconds;
    int fired;
};

TEST_F(SchedulerTest, FiringCountsForIntervalRepeatAndDelay) {
    const TimerCase cases[] = {
        {"every second for 3 s", 1.0f, REPEAT_FOREVER, 0, 3.0f, 3},
        {"just short of the first", 1.0f, REPEAT_FOREVER, 0, 59 / 60.f, 0},
        {"every frame", 0, REPEAT_FOREVER, 0, 0.5f, 30},
        {"twice more after the first", 0.5f, 2, 0, 5.0f, 3},
        {"delay then interval", 1.0f, REPEAT_FOREVER, 2.0f, 4.0f, 3},  // at 2, 3, 4
        {"once after a delay", 0, 0, 1.5f, 5.0f, 1},
        {"once, not yet", 0, 0, 1.5f, 1.4f, 0},
        {"tenth of a second", 0.1f, REPEAT_FOREVER, 0, 1.0f, 10},
    };
    for (const TimerCase& c : cases) {
        // A new node for each case: when it goes at the end of the round its timer goes too, so no
        // callback is left holding a reference to the old counter.
        RefPtr<Node> n(Node::create());
        int fired = 0;
        n->schedule([&](float) { ++fired; }, c.interval, c.repeat, c.delay, "t");
        h.advance(c.seconds);
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST_F(SchedulerTest, FiresAtMostOncePerFrameAndRestartsFromZero) {
    RefPtr<Node> n(Node::create());
    std::vector<float> passed;
    n->schedule([&](float dt) { passed.push_back(dt); }, 1.0f, "t");
    h.step(1, 2.5f);  // one firing, not two
    h.step(1, 0.5f);  // accumulation restarted at 0: not yet
    h.step(1, 0.5f);
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_FLOAT_EQ(passed[0], 2.5f);
    EXPECT_FLOAT_EQ(passed[1], 1.0f);
}

// After 0.5 s the key gets an interval of 0.75 s. Since the elapsed time is kept, 0.25 s more is
// enough to fire, and it is the first callback that runs. To replace a callback, unschedule its
// key first.
TEST_F(SchedulerTest, SchedulingAgainChangesOnlyTheInterval) {
    RefPtr<Node> n(Node::create());
    int first = 0, second = 0;
    n->schedule([&](float) { ++first; }, 1.0f, "k");
    h.advance(0.5f);
    n->schedule([&](float) { ++second; }, 0.75f, "k");  // keeps the old callback and its elapsed time
    h.advance(0.25f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(SchedulerTest, TargetsInNoSceneStillRun) {
    Node* economy = Node::create();
    // The node has no parent to hold it, so the test keeps its own reference until the release
    // below.
    economy->retain();
    int ticks = 0;
    economy->schedule([&](float) { ++ticks; }, 1.0f, "life");
    h.advance(3.0f);
    EXPECT_EQ(ticks, 3);
    economy->release();  // gone: its timers go with it
    h.advance(2.0f);
    EXPECT_EQ(ticks, 3);
}

// Timers run in the order they were scheduled, so "self" removes itself and the entry right behind
// it while the pass is under way. "third" must still run in all five frames, which shows that the
// removals make the pass skip nothing else.
TEST_F(SchedulerTest, UnschedulingInsideCallbacks) {
    RefPtr<Node> n(Node::create());
    int self = 0, other = 0, third = 0;
    n->schedule(
        [&](float) {
            ++self;
            n->unschedule("self");
            n->unschedule("other");
        },
        0, "self");
    n->schedule([&](float) { ++other; }, 0, "other");
    n->schedule([&](float) { ++third; }, 0, "third");
    h.step(5);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0);  // unscheduled before its turn in the same frame
    EXPECT_EQ(third, 5);
    EXPECT_FALSE(n->isScheduled("self"));
}

// A once timer must be finished with by the time its callback runs, so that the same key can be
// scheduled afresh from inside. The firings come about 0.5 s apart, and 3 s leaves room to notice
// a fourth.
TEST_F(SchedulerTest, AOnceCallbackMayScheduleItselfAgain) {
    RefPtr<Node> n(Node::create());
    int fired = 0;
    std::function<void(float)> again = [&](float) {
        if (++fired < 3) n->scheduleOnce(again, 0.5f, "again");
    };
    n->scheduleOnce(again, 0.5f, "again");
    h.advance(3.0f);
    EXPECT_EQ(fired, 3);
}

TEST_F(SchedulerTest, ScheduledDuringAFrameStartsCountingNextFrame) {
    RefPtr<Node> n(Node::create());
    int fired = 0;
    // The action runs inside the first frame and adds the timer there. Even a timer with interval
    // 0 has to wait for the frame after that.
    n->runAction(CallFunc::create([&] { n->schedule([&](float) { ++fired; }, 0, "late"); }));
    h.step(1);
    EXPECT_EQ(fired, 0);
    h.step(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersInSchedulingOrder) {
    RefPtr<Node> a(Node::create()), b(Node::create());
    std::vector<std::string> order;
    // The timer is scheduled before either update and still comes last, so the order between the
    // two kinds is fixed. Among updates the order of scheduling counts: t2 goes first although it
    // was created second.
    b->schedule([&](float) { order.push_back("timer"); }, 0, "t");
    struct Ticker : Node {
        std::vector<std::string>* out = nullptr;
        std::string name;
        void update(float) override { out->push_back(name); }
    };
    RefPtr<Ticker> t1(new Ticker), t2(new Ticker);
    // An object from new starts with one reference and RefPtr adds another. Dropping the first
    // leaves RefPtr as the sole owner, so the tickers are freed at the end of the test.
    t1->release();
    t2->release();
    t1->out = t2->out = &order;
    t1->name = "u1";
    t2->name = "u2";
    t2->scheduleUpdate();
    t1->scheduleUpdate();
    h.step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"u2", "u1", "timer"}));
    t2->unscheduleUpdate();
    order.clear();
    h.step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"u1", "timer"}));
}

// Pausing holds the node's timers and its actions alike, and keeps what both had done. Half the
// move is 60 * 0.5 = 30; after the pause, another 0.5 s completes both the 1 s timer and the move.
TEST_F(SchedulerTest, PausedTargetsWaitAndResumeWhereTheyWere) {
    RefPtr<Node> n(Node::create());
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 1.0f, "t");
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    h.advance(0.5f);
    n->pause();
    h.advance(5.0f);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    n->resume();
    h.advance(0.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
}

// A node with no parent runs its timers, as the economy test shows, but one that hangs in a scene
// waits until that scene runs. The frames before that are not made up for: three frames afterwards
// give three firings, not six.
TEST_F(SchedulerTest, NodesOfATreeNotOnScreenWaitUntilItEnters) {
    RefPtr<Scene> scene(Scene::create());
    Node* child = Node::create();
    int fired = 0;
    child->schedule([&](float) { ++fired; }, 0, "t");
    scene->addChild(child);  // the scene is not running yet
    h.step(3);
    EXPECT_EQ(fired, 0);
    Director::getInstance()->runWithScene(scene);
    h.step(3);
    EXPECT_EQ(fired, 3);
}

TEST_F(SchedulerTest, CleanupCancelsPendingCallbacks) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step(1);
    Node* child = Node::create();
    scene->addChild(child);
    int fired = 0;
    child->scheduleOnce([&](float) { ++fired; }, 0.5f, "once");
    child->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++fired; })));
    // Both the timer and the action sequence are still 0.5 s away here. Removal must cancel the
    // two of them, and the 1 s that follows is long enough for either to show up.
    child->removeFromParent();
    h.advance(1.0f);
    EXPECT_EQ(fired, 0);
}

TEST_F(SchedulerTest, TasksPostedFromOtherThreadsRunFirstInTheNextFrame) {
    Scheduler* s = Director::getInstance()->getScheduler();
    std::vector<std::string> order;
    std::atomic<std::thread::id> ranOn{};
    RefPtr<Node> n(Node::create());
    n->schedule([&](float) { order.push_back("timer"); }, 0, "t");
    std::thread worker([&] {
        s->performFunctionInMainThread([&] {
            ranOn = std::this_thread::get_id();
            order.push_back("task");
        });
    });
    // The worker has ended before the frame runs, so `order` is never touched by two threads at
    // once. The empty list then shows that posting alone runs nothing.
    worker.join();
    EXPECT_TRUE(order.empty());
    h.step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "timer"}));
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
}

// Posts a task when it is destroyed, as a task holding the last reference to something
// whose clean-up reaches the main thread does.
struct PostsWhenDropped {
    PostsWhenDropped(Scheduler* s, std::shared_ptr<int> p) : scheduler(s), posted(std::move(p)) {}
    // No copies, so that the destructor, which the counts rely on, runs once for each object made.
    PostsWhenDropped(const PostsWhenDropped&) = delete;
    Scheduler* scheduler;
    std::shared_ptr<int> posted;
    ~PostsWhenDropped() {
        // The posted task outlives this object, so it holds its own share of the counter instead
        // of a pointer to the object. The counter goes up by one for the destructor and by one
        // more when the task runs: 1 means dropped only, 2 means both.
        std::shared_ptr<int> count = posted;
        scheduler->performFunctionInMainThread([count] { ++*count; });
        ++*posted;
    }
};

// Runs `work` on a thread of its own; a deadlock would hang the test program, so it ends
// the program with a failure once the thread has had seconds for what takes microseconds.
void finishesOrFail(const char* what, std::function<void()> work) {
    std::packaged_task<void()> task(std::move(work));
    // The future has to be taken before the task is moved into the thread.
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s never returned (a deadlock)\n", what);
        // Ends the process at once: joining the stuck thread would hang as well, and leaving the
        // function with it unjoined would end in std::terminate.
        std::_Exit(1);
    }
    worker.join();
}

TEST_F(SchedulerTest, ATaskDroppedUnrunMayPostFromItsDestructor) {
    // A separate scheduler, so the queue counts below hold only what this test posts.
    Scheduler s;
    auto posted = std::make_shared<int>(0);
    {
        // The block gives up the test's own reference, which leaves the queued task as the last
        // holder. The destructor then runs inside the scheduler's removal call and posts back into
        // it; a lock held there while tasks are destroyed would block that post.
        auto dropped = std::make_shared<PostsWhenDropped>(&s, posted);
        s.performFunctionInMainThread([dropped] { FAIL() << "a removed task ran"; });
    }
    finishesOrFail("removeAllFunctionsToBePerformed", [&s] { s.removeAllFunctionsToBePerformed(); });
    EXPECT_EQ(*posted, 1) << "the destructor ran";
    EXPECT_EQ(s.getFunctionsToBePerformedCount(), 0u) << "what it posted is removed as well";
}

TEST_F(SchedulerTest, ATaskThatRanMayPostFromItsDestructor) {
    Scheduler s;
    auto posted = std::make_shared<int>(0);
    int ran = 0;
    {
        auto holder = std::make_shared<PostsWhenDropped>(&s, posted);
        s.performFunctionInMainThread([holder, &ran] { ++ran; });
    }
    finishesOrFail("runFunctionsToBePerformed", [&s] { s.runFunctionsToBePerformed(); });
    EXPECT_EQ(ran, 1);
    // The holder is destroyed after its task has run, and what it posts at that point must not run
    // in the same pass. It stays queued until the second call.
    EXPECT_EQ(s.getFunctionsToBePerformedCount(), 1u) << "the posted task waits for the next frame";
    s.runFunctionsToBePerformed();
    EXPECT_EQ(*posted, 2) << "and then runs";
}

}  // namespace
