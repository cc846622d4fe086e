/*
 * Starts actions on nodes, lets the harness run frames, then compares position, scale, opacity,
 * shown frame or the number of running actions. An action changes nothing until a frame runs, so
 * the amount of time stepped decides each expected value. step(n) runs n frames of 1/60 s, step(n,
 * dt) runs n frames of dt seconds, and advance(s) covers s seconds. Frames also drain the
 * autorelease pool, which is why tests that look at an object afterwards hold a reference to it.
 * The last tests go through the ActionManager as well, whose total spans all nodes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// A node kept alive by the test itself, running outside any scene.
struct Fixture : ::testing::Test {
    // Comes before node so that it is built first and destroyed last; the node is released while
    // the harness still stands.
    testkit::Harness h;
    // This reference keeps the node once the pool has let go of the one made by create().
    RefPtr<Node> node{Node::create()};
};

using ActionsTest = Fixture;

// One row of the move table: x is expected after that many frames of a one-second move 100 wide,
// so 15 frames give 100 * 15 / 60 = 25, and from 60 frames on it stays 100.
struct MoveCase {
    const char* what;
    int frames;
    float x;
};

TEST_F(ActionsTest, MoveByValuesAtSteppedTimes) {
    const MoveCase cases[] = {
        {"start", 0, 0}, {"quarter", 15, 25}, {"half", 30, 50}, {"end", 60, 100}, {"after", 90, 100}};
    for (const MoveCase& c : cases) {
        // A new node for each row starts at 0 again. Rows that stop early leave their move
        // running, but on their own node, so later rows are not shifted.
        RefPtr<Node> n(Node::create());
        n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
        // With 0 frames nothing runs, so the "start" row shows that runAction alone does not move
        // the node.
        h.step(c.frames);
        EXPECT_NEAR(n->getPositionX(), c.x, 1e-3) << c.what;
    }
}

TEST_F(ActionsTest, ToActionsLandExactlyOnTheirEndValues) {
    // Neither these values nor the targets have exact float forms, so adding up start and
    // difference could miss the target by a rounding error. The exact comparisons below demand the
    // end value itself.
    node->setPosition(3.3f, 7.7f);
    node->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(10.1f, 20.2f)), ScaleTo::create(0.5f, 1.8f),
                                  RotateTo::create(0.5f, -10), FadeTo::create(0.5f, 128),
                                  TintTo::create(0.5f, 66, 66, 66)));
    h.advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10.1f, 20.2f));
    EXPECT_EQ(node->getScaleX(), 1.8f);
    EXPECT_EQ(node->getRotation(), -10.f);
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_EQ(node->getColor(), Color3B(66, 66, 66));
    // The five parts count as finished in the very frame that sets their end values.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SequenceStepsAtItsBoundaries) {
    std::vector<std::string> events;
    // Each scale lasts 0.1 s, which is six frames; the callbacks take no time and sit on the
    // boundaries.
    node->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f), CallFunc::create([&] { events.push_back("a"); }),
                                     ScaleTo::create(0.1f, 2.0f), CallFunc::create([&] { events.push_back("b"); })));
    h.step(5);
    // Five of six frames into the way from 1 to 0.9, about 0.9167.
    EXPECT_NEAR(node->getScale(), 1 - 0.1f * (5 / 6.f), 1e-4);
    EXPECT_TRUE(events.empty());
    h.step(1);  // 0.1 s: the first scale ends and its callback runs in the same frame
    EXPECT_EQ(node->getScale(), 0.9f);
    EXPECT_EQ(events, std::vector<std::string>{"a"});
    // Frames 7 to 12 carry the second scale from 0.9 to its end, and "a" must not be called again
    // on the way.
    h.step(6);
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ActionsTest, OneLargeStepRunsEveryCallbackInOrder) {
    std::vector<int> order;
    // The index is copied because the callback runs long after mark has returned; order is only
    // referenced and lives until the test ends.
    auto mark = [&](int i) { return CallFunc::create([&order, i] { order.push_back(i); }); };
    // A nested sequence must keep its place between 1 and the repeated 4s. The plain pointer is
    // good here because no frame runs before the outer sequence takes it.
    Sequence* inner = Sequence::create(DelayTime::create(0.2f), mark(2), DelayTime::create(0.2f), mark(3));
    node->runAction(Sequence::create(mark(1), inner,
                                     Repeat::create(Sequence::create(DelayTime::create(0.1f), mark(4)), 3),
                                     MoveTo::create(0.3f, Vec2(5, 5)), mark(5)));
    // The whole chain lasts 0.4 + 0.3 + 0.3 = 1 s, so a single 10 s frame passes every boundary at
    // once. Skipping to the end state would lose callbacks.
    h.step(1, 10.0f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 4, 4, 5}));
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ZeroDurationActionsTakeTheirEndValueOnTheFirstStep) {
    node->runAction(MoveTo::create(0, Vec2(40, 50)));
    // Runs beside the move above. Both parts have no length, so the second must also start and end
    // within the first frame.
    node->runAction(Sequence::create(ScaleTo::create(0, 3.0f), FadeOut::create(0)));
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);  // nothing before a frame runs
    h.step(1);
    EXPECT_EQ(node->getPosition(), Vec2(40, 50));
    EXPECT_EQ(node->getScale(), 3.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, EmptySequenceAndEmptyAnimationEndAtOnce) {
    RefPtr<Sprite> sprite(Sprite::create());
    // No frames means no duration, yet it still has to count as a part that can finish.
    Animate* empty = Animate::create(Animation::create());
    EXPECT_EQ(empty->getDuration(), 0.f);
    bool after = false;
    // The typed empty vector selects a create() that takes a list, since the list is what holds no
    // actions here.
    sprite->runAction(Sequence::create(empty, Sequence::create(std::vector<FiniteTimeAction*>{}),
                                       CallFunc::create([&] { after = true; })));
    // One frame must get through both empty parts and reach the callback; an empty part that
    // waited a frame would leave after false.
    h.step(1);
    EXPECT_TRUE(after);
}

TEST_F(ActionsTest, RepeatForeverKeepsTimeAcrossRounds) {
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(10, 0))));
    // Two and a half rounds of 10 each give 25. Time left over when a round ends has to pass into
    // the next one, or the position would lag behind.
    h.advance(1.25f);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    h.step(1, 2.0f);  // four more rounds in one step
    // 25 + 4 * 10 = 65: the half round already done is kept through the large step.
    EXPECT_NEAR(node->getPositionX(), 65, 1e-3);
    // It never ends by itself, so it still counts as running.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

TEST_F(ActionsTest, RepeatForeverOfACallbackSequenceFiresOncePerRound) {
    int fired = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++fired; }))));
    // Rounds end at 0.5, 1.0, 1.5 and 2.0 s. The callback lies on the seam between two rounds and
    // must run once there, neither skipped nor repeated by the next round.
    h.advance(2.0f);
    EXPECT_EQ(fired, 4);
}

// The inner move lasts one second, so t is both the time stepped and the progress fed to the
// curve; expected is 100 times the eased progress.
struct EaseCase {
    const char* name;
    float t;
    float expected;
};

TEST_F(ActionsTest, EasingShapesTime) {
    // The last row is the mirrored half of the curve: 1 - 0.5 * (2 - 2 * 0.75)^2 = 0.875, so 87.5.
    const EaseCase cases[] = {
        {"in", 0.5f, 25.f},         // 0.5^2
        {"out", 0.25f, 50.f},       // 0.25^(1/2)
        {"inout-a", 0.25f, 12.5f},  // 0.5 * (0.5)^2
        {"inout-b", 0.75f, 87.5f},
    };
    for (const EaseCase& c : cases) {
        RefPtr<Node> n(Node::create());
        ActionInterval* move = MoveBy::create(1.0f, Vec2(100, 0));
        std::string name = c.name;
        // Both "inout" rows fall through to the last branch. The casts give the three arms one
        // type, which the conditional operator needs.
        ActionInterval* eased = name == "in"    ? static_cast<ActionInterval*>(EaseIn::create(move, 2))
                                : name == "out" ? static_cast<ActionInterval*>(EaseOut::create(move, 2))
                                                : static_cast<ActionInterval*>(EaseInOut::create(move, 2));
        n->runAction(eased);
        h.step(1, c.t);
        EXPECT_NEAR(n->getPositionX(), c.expected, 1e-3) << c.name;
    }
}

TEST_F(ActionsTest, JumpAndBezierFollowTheirCurves) {
    // Two jumps in 0.4 s take 0.2 s each, so the heights are 10 at 0.1 s and 0 at 0.2 s.
    node->runAction(JumpBy::create(0.4f, Vec2(0, 0), 10, 2));
    h.step(1, 0.1f);  // a quarter: the top of the first jump
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
    h.step(1, 0.1f);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    // The rest of the time holds the whole second jump; with no offset it must land exactly where
    // it began.
    h.step(1, 0.2f);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);

    RefPtr<Node> flyer(Node::create());
    flyer->setPosition(100, 100);
    // The end point comes first, then the two control points.
    BezierConfig c{Vec2(300, 100), Vec2(100, 100), Vec2(100, 300)};
    flyer->runAction(BezierTo::create(1.0f, c));
    h.step(1, 0.5f);
    EXPECT_NEAR(flyer->getPositionX(), 125, 1e-3);  // 100 + 1/8 * 200
    // Only the second control point lies higher, with weight 3/8 at half time: 100 + 3/8 * 200 =
    // 175.
    EXPECT_NEAR(flyer->getPositionY(), 175, 1e-3);
    h.step(1, 0.5f);
    EXPECT_EQ(flyer->getPosition(), Vec2(300, 100));
}

TEST_F(ActionsTest, RunningCountTagsAndStopping) {
    RefPtr<Node> other(Node::create());
    // runAction returns the action it was given, so a tag can be set after the start.
    Action* tagged = node->runAction(DelayTime::create(1));
    tagged->setTag(1000);
    node->runAction(MoveBy::create(1, Vec2(1, 1)));
    other->runAction(DelayTime::create(1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1);
    EXPECT_EQ(node->getActionByTag(1000), tagged);
    node->stopActionByTag(1000);
    EXPECT_EQ(node->getActionByTag(1000), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // Stopping everything on one node must leave the other node's delay alone.
    EXPECT_EQ(other->getNumberOfRunningActions(), 1);
}

TEST_F(ActionsTest, ACallbackMayStopItsOwnNodesActions) {
    int after = 0;
    // The stop comes from inside the action being stepped, so the manager has to cope with losing
    // it mid-update, and the next callback of the same sequence must not run.
    node->runAction(
        Sequence::create(CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })));
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    // Three frames give a surviving action the chance to show itself.
    h.step(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RemoveSelfInASequenceCleansTheNodeUp) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    // The parent belongs to no scene, so nothing else would call this; onExit at the end is its
    // counterpart.
    parent->onEnter();  // run the tree as if on screen
    int late = 0;
    // The last callback is due in the same frame as the removal, so it runs unless cleanup stops
    // the sequence at once.
    child->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++late; })));
    // Due at 0.5 s, well after the removal at 0.1 s and well inside the second that is run.
    child->schedule([&](float) { ++late; }, 0.5f, "late");
    h.advance(1.0f);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(late, 0);  // removal with cleanup cancels what was still pending
    parent->onExit();
}

TEST_F(ActionsTest, ActionsOwnNothingTheyAnimate) {
    // The manager holds the node while it runs; the action does not.
    Node* n = Node::create();
    // Our own reference, on top of the one the pool gives up at the end of the frame.
    n->retain();
    Action* a = n->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
    // Held so that its target can still be read after the manager has dropped it.
    a->retain();
    h.step(1);  // drains the pool: the node lives through the manager and our reference
    EXPECT_EQ(n->getReferenceCount(), 2u);
    h.advance(0.2f);
    EXPECT_EQ(n->getReferenceCount(), 1u);  // finished: the manager let go
    // The target is cleared at the end; a kept action would otherwise point at a node it does not
    // hold.
    EXPECT_EQ(a->getTarget(), nullptr);
    a->release();
    n->release();
}

TEST_F(ActionsTest, AnimateShowsFramesByTimeAndCanLoopForever) {
    RefPtr<Texture2D> tex(Texture2D::create(8, 8));
    std::vector<SpriteFrame*> frames;
    // Frame i's rectangle begins at x = i, so the sprite's texture rectangle tells which frame is
    // shown.
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(tex.get(), Rect(i, 0, 1, 1)));
    std::vector<RefPtr<SpriteFrame>> keep(frames.begin(), frames.end());  // outlive the frames' autorelease
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrame(frames[0]));

    // Three frames of 0.1 s, played three times, make 0.9 s.
    Animation* three = Animation::createWithSpriteFrames(frames, 0.1f, 3);
    Animate* play = Animate::create(three);
    EXPECT_NEAR(play->getDuration(), 0.9f, 1e-6);
    sprite->runAction(play);
    h.step(7);  // 0.1166 s: second frame
    EXPECT_EQ(sprite->getTextureRect().origin.x, 1);
    h.advance(0.9f);
    EXPECT_EQ(sprite->getTextureRect().origin.x, 2);  // ends on the last frame
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);

    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f, REPEAT_FOREVER)));
    // 10.05 s lies in the middle of a frame, so small rounding errors in the summed time cannot
    // tip it into a neighbour.
    h.advance(10.05f);
    EXPECT_EQ(sprite->getTextureRect().origin.x, 1);  // 100 frames in: frame 100 % 3
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
}

TEST_F(ActionsTest, ReversesUndoTheirActions) {
    node->setPosition(10, 10);
    Sequence* there = Sequence::create(MoveBy::create(0.2f, Vec2(30, -5)), ScaleBy::create(0.2f, 2.0f));
    // Each half takes 0.4 s, so 1 s covers both: x goes 10, 40, 10 and the scale 1, 2, 1.
    node->runAction(Sequence::create(there, there->reverse()));
    h.advance(1.0f);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4);
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-6);
}

}  // namespace

// The count is kept as actions start and stop, however they stop.
TEST_F(ActionsTest, RunningActionCountsFollowStartsAndEveryKindOfStop) {
    RefPtr<Node> other(Node::create());
    // Endless, so only the stop made by the callback below can end it.
    Action* tagged = node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    tagged->setTag(7);
    node->runAction(ScaleTo::create(0.1f, 2));
    node->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { node->stopAllActions(); })));
    other->runAction(RotateBy::create(1, 90));
    other->runAction(FadeOut::create(1));
    ActionManager* manager = Director::getInstance()->getActionManager();
    EXPECT_EQ(node->getNumberOfRunningActions(), 3);
    EXPECT_EQ(other->getNumberOfRunningActions(), 2);
    // The node's own count and the manager's lookup must agree.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other.get()), 2);
    h.advance(0.1f);  // the scale has finished
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
    // Neither action on this node was given a tag, so both match; only one of them is stopped.
    other->stopActionByTag(Action::INVALID_TAG);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1);
    h.advance(0.1f);  // the callback stops everything on its own node, itself too
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // The total over all targets: one action is left on other and none on node.
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1);
    other->stopAllActions();
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

// A target's record goes back when its last action ends and serves the next target:
// nothing of the first may stay with it.
TEST_F(ActionsTest, ARecordUsedAgainKeepsNothingOfItsLastTarget) {
    ActionManager* manager = Director::getInstance()->getActionManager();
    RefPtr<Node> a(Node::create()), b(Node::create());
    a->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // Ten frames are about 0.167 s, enough to finish the 0.1 s move and give its record back.
    h.step(10);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);
    EXPECT_EQ(a->getPosition(), Vec2(10, 0));

    // b starts first after the record is free, so traces of a's finished move would show up on b.
    b->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    a->runAction(MoveBy::create(1, Vec2(0, 10)));
    // Stopped before a frame has run, so a stays at (10, 0) while b turns 90 * 0.5 = 45 degrees.
    a->stopAllActions();
    h.step(30);
    EXPECT_EQ(a->getPosition(), Vec2(10, 0));
    EXPECT_NEAR(b->getRotation(), 45, 1e-3);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1);

    // a callback stops its own node and starts another one's action in the same frame
    RefPtr<Node> c(Node::create());
    a->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                      a->stopAllActions();
                                      // c's first action starts while the manager is still
                                      // stepping a's sequence, right after a's actions were
                                      // dropped.
                                      c->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
                                  }),
                                  MoveBy::create(1, Vec2(100, 0))));
    // The delay takes three frames; the fourth leaves room for rounding. c's move needs six, which
    // the eight below cover.
    h.step(4);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);
    EXPECT_EQ(c->getNumberOfRunningActions(), 1);
    h.step(8);
    EXPECT_EQ(c->getPosition(), Vec2(5, 0));
    // The 100-wide move behind the callback never started.
    EXPECT_EQ(a->getPosition(), Vec2(10, 0));
    b->stopAllActions();
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}
