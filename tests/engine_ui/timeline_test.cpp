// Timelines: frame ranges once and looped on a stepped clock, named
// animations, key-frame values, and one timeline object played many times.
#include <cmath>

#include "engine/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "ui_support.h"

namespace {

using namespace engine;
using uitest::UiTest;

// A fresh fixture is built per test, so each one starts with the timeline already running on root
// as an action but not playing. Tests then drive it through the timeline's own calls and
// harness.step.
class Timeline : public UiTest {
protected:
    // The checks are EXPECT because ASSERT macros return from the enclosing function, which a
    // constructor does not allow.
    Timeline() {
        root = SceneFile::createNode("mascot.csb");
        EXPECT_NE(root, nullptr);
        scene->addChild(root);
        timeline = SceneFile::createTimeline("mascot.csb");
        EXPECT_NE(timeline, nullptr);
        root->runAction(timeline);
        arm = root->getChildByName("arm");
        // The cast gives null both when the child is absent and when it is not a Sprite, so the
        // null check on eye covers its type as well.
        eye = dynamic_cast<Sprite*>(root->getChildByName("eye"));
        EXPECT_NE(arm, nullptr);
        EXPECT_NE(eye, nullptr);
    }

    // Looks the frame up by name in the shared cache, which the UiTest constructor has filled from
    // sheet.plist before any test body runs.
    bool eyeShows(const char* frame) {
        return eye->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }

    Node* root = nullptr;
    ActionTimeline* timeline = nullptr;
    Node* arm = nullptr;
    Sprite* eye = nullptr;
};

// The built position (5, 5) differs from the (0, 0) of frame 0, so a timeline that applied its
// first keys merely by running would show up here.
TEST_F(Timeline, NothingMovesUntilSomethingIsPlayed) {
    harness.step(30);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(arm->getPosition(), Vec2(5, 5));  // as the file builds it
    EXPECT_EQ(timeline->getDuration(), 60);
}

TEST_F(Timeline, RangePlayedOnceStopsOnItsLastFrame) {
    timeline->gotoFrameAndPlay(0, 60, false);
    EXPECT_EQ(arm->getPosition(), Vec2(0, 0));  // the start frame shows at once
    // From frame 0, 59 steps reach frame 59, one short of the end. The 60th step must both land on
    // 60 and clear the playing flag, not leave that to a step after it.
    harness.step(59);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 59);
    harness.step();
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 60);
    EXPECT_EQ(arm->getPosition(), Vec2(120, -60));
    harness.step(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 60);
    EXPECT_EQ(root->getNumberOfRunningActions(), 1);  // still there to be played again
}

// Both ends of a looped range are shown, so 0 to 20 takes 21 steps per round, not 20. frames[i] is
// read after i + 1 steps and equals (i + 1) % 21: frames[40] is 41 % 21 = 20, frames[43] is 44 %
// 21 = 2.
TEST_F(Timeline, LoopedRangeShowsEveryFrameAndStartsOver) {
    timeline->gotoFrameAndPlay(0, 20, true);
    std::vector<int> frames;
    for (int i = 0; i < 44; ++i) {
        harness.step();
        frames.push_back(timeline->getCurrentFrame());
    }
    EXPECT_EQ(frames[19], 20);
    EXPECT_EQ(frames[20], 0);
    EXPECT_EQ(frames[40], 20);
    EXPECT_EQ(frames[41], 0);
    EXPECT_EQ(frames[43], 2);
    EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(Timeline, OneLargeStepLandsWhereManySmallOnesWould) {
    timeline->gotoFrameAndPlay(0, 20, true);
    harness.step(1, 150.0f / 60);  // 150 frames: 7 rounds of 21, then 3 more
    EXPECT_EQ(timeline->getCurrentFrame(), 3);
    // A new range replaces the looped one without a stop in between. The 5 seconds are 300 frames
    // at 60 a second, far more than the 30 left, so the frame has to be held at 40.
    timeline->gotoFrameAndPlay(10, 40, false);
    harness.step(1, 5.0f);
    EXPECT_EQ(timeline->getCurrentFrame(), 40);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(Timeline, LinearTracksMeetInTheMiddle) {
    // Frame 30 is halfway along 0 to 60, so the arm is midway between (0, 0) and (120, -60). The
    // values are read without a step, which shows that the jump itself applies the frame.
    timeline->gotoFrameAndPause(30);
    EXPECT_EQ(arm->getPosition(), Vec2(60, -30));
    EXPECT_FLOAT_EQ(arm->getRotation(), 45);
    EXPECT_FLOAT_EQ(arm->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(arm->getScaleY(), 2);
    EXPECT_EQ(arm->getOpacity(), 128);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(Timeline, VisibilityAndFramesStep) {
    struct Row {
        int frame;
        bool visible;
        const char* shows;
    };
    // The rows take the last frame before a change and the frame of the change itself: 9 and 10,
    // 19 and 20, 29 and 30, 44 and 45. A stepped track holds its value up to the next key, so
    // nothing may change early or blend.
    for (Row r : {Row{0, true, "eye_1.png"}, Row{9, true, "eye_1.png"}, Row{10, true, "eye_2.png"},
                  Row{19, true, "eye_2.png"}, Row{20, true, "eye_1.png"}, Row{29, true, "eye_1.png"},
                  Row{30, false, "eye_1.png"}, Row{44, false, "eye_1.png"}, Row{45, true, "eye_1.png"}}) {
        timeline->gotoFrameAndPause(r.frame);
        EXPECT_EQ(eye->isVisible(), r.visible) << "frame " << r.frame;
        // The picture is checked on hidden frames too: at 30 and 44 the eye is invisible yet still
        // has eye_1.png, as visibility and picture are separate tracks.
        EXPECT_TRUE(eyeShows(r.shows)) << "frame " << r.frame;
    }
}

TEST_F(Timeline, NamedAnimationsPlayTheirRange) {
    EXPECT_TRUE(timeline->isAnimationInfoExists("wave"));
    AnimationInfo wave = timeline->getAnimationInfo("wave");
    EXPECT_EQ(wave.startIndex, 30);
    EXPECT_EQ(wave.endIndex, 60);
    timeline->play("wave", false);
    EXPECT_EQ(timeline->getStartFrame(), 30);
    EXPECT_EQ(timeline->getEndFrame(), 60);
    EXPECT_EQ(arm->getPosition(), Vec2(60, -30));
    // The range 30 to 60 needs 30 steps: 29 bring it to frame 59, still playing, and one more ends
    // it.
    harness.step(29);
    EXPECT_TRUE(timeline->isPlaying());
    harness.step();
    EXPECT_FALSE(timeline->isPlaying());

    timeline->play("blink", true);
    harness.step(10);
    EXPECT_TRUE(eyeShows("eye_2.png"));
    // With the earlier 10 this makes 60 steps in a loop of 21 frames, so blink has wrapped twice.
    // The checks ask just that the frame stays inside 0 to 20.
    harness.step(50);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_GE(timeline->getCurrentFrame(), 0);
    EXPECT_LE(timeline->getCurrentFrame(), 20);
}

TEST_F(Timeline, TheSameObjectPlaysAgainAndAgain) {
    for (int round = 0; round < 3; ++round) {
        timeline->play("blink", false);
        EXPECT_TRUE(timeline->isPlaying());
        harness.step(20);
        EXPECT_FALSE(timeline->isPlaying()) << "round " << round;
        EXPECT_EQ(timeline->getCurrentFrame(), 20);
        // Extra steps after the end leave the finished timeline idle for a while, so the next
        // round starts from a rested state and not straight after the last frame.
        harness.step(5);
    }
}

// Blink is looping when the two refused calls arrive, so there is a state to lose. The end frame
// of 20 afterwards is blink's, which shows that neither call stored part of its range before
// giving up.
TEST_F(Timeline, UnknownNamesAndBadRangesAreLoggedAndChangeNothing) {
    timeline->play("blink", true);
    harness.step(3);
    timeline->play("dance", false);
    EXPECT_TRUE(harness.logged("ActionTimeline 'mascot.csb': no animation named 'dance'"));
    timeline->gotoFrameAndPlay(30, 10, false);
    EXPECT_TRUE(harness.logged("ActionTimeline 'mascot.csb': cannot play frames 30 to 10"));
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getEndFrame(), 20);
    EXPECT_EQ(timeline->getAnimationInfo("dance").name, "");
}

TEST_F(Timeline, PlayFromAFrameRunsToTheLastFrame) {
    // Given one frame, the call takes the timeline's last frame, 60, as the end, so 10 steps
    // finish it.
    timeline->gotoFrameAndPlay(50, false);
    EXPECT_EQ(timeline->getEndFrame(), 60);
    harness.step(10);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(arm->getPosition(), Vec2(120, -60));
}

TEST_F(Timeline, PauseHoldsAndResumeGoesOn) {
    timeline->gotoFrameAndPlay(0, 60, false);
    harness.step(10);
    timeline->pause();
    harness.step(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    EXPECT_FALSE(timeline->isPlaying());
    timeline->resume();
    harness.step(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 15);
    // The 10 steps spent paused do not count: 10 + 5 + 45 = 60 reaches the end.
    harness.step(45);
    EXPECT_FALSE(timeline->isPlaying());
    timeline->resume();  // a finished range stays finished
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(Timeline, FramesOfAPausedTreeWait) {
    timeline->gotoFrameAndPlay(0, 60, false);
    harness.step(5);
    // This pauses the node, not the timeline, so the action gets no time and the frame stays at 5
    // for 20 steps. After resume it goes on from there to 10, without catching up.
    root->pause();
    harness.step(20);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    root->resume();
    harness.step(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
}

TEST_F(Timeline, PlayedBeforeItRunsShowsItsFrameOnceItRuns) {
    Node* other = SceneFile::createNode("mascot.csb");
    ASSERT_NE(other, nullptr);
    scene->addChild(other);
    ActionTimeline* tl = SceneFile::createTimeline("mascot.csb");
    ASSERT_NE(tl, nullptr);
    // The timeline has no node yet, so the wanted frame must be remembered. There is no step
    // between runAction and the check, so runAction itself has to apply it.
    tl->gotoFrameAndPause(60);
    other->runAction(tl);
    EXPECT_EQ(other->getChildByName("arm")->getPosition(), Vec2(120, -60));
    EXPECT_EQ(arm->getPosition(), Vec2(5, 5));  // the first tree is not touched
}

TEST_F(Timeline, OnAForeignNodeItAnimatesNothingAndSaysSo) {
    Node* stranger = SceneFile::createNode("lookup.csb");
    ASSERT_NE(stranger, nullptr);
    scene->addChild(stranger);
    ActionTimeline* tl = SceneFile::createTimeline("mascot.csb");
    ASSERT_NE(tl, nullptr);
    stranger->runAction(tl);
    EXPECT_TRUE(harness.logged("ActionTimeline 'mascot.csb': runs on a node that is not the root"));
    // Even without nodes to move, the timeline keeps counting and stops at its end, so code that
    // waits for the end is not left hanging.
    tl->gotoFrameAndPlay(0, 10, false);
    harness.step(10);
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_EQ(arm->getPosition(), Vec2(5, 5));
}

TEST_F(Timeline, CloneSharesTheFramesButNotThePlace) {
    auto* copy = timeline->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 60);
    EXPECT_FALSE(copy->isPlaying());
    // The two entries are the file's named ranges, wave and blink, so the copy can play by name as
    // the source does.
    EXPECT_EQ(copy->getAnimationInfos().size(), 2u);
}

TEST_F(Timeline, FileWithoutTracksStillCountsFrames) {
    std::string path = writeFile("still.csb", R"({ "root": {}, "duration": 80 })");
    Node* still = SceneFile::createNode(path);
    ASSERT_NE(still, nullptr);
    scene->addChild(still);
    ActionTimeline* tl = SceneFile::createTimeline(path);
    ASSERT_NE(tl, nullptr);
    still->runAction(tl);
    tl->gotoFrameAndPlay(0, 80, true);
    // Frames 0 to 80 make a round of 81, and 85 % 81 = 4. The length comes from the file's
    // duration, as there are no keys to take it from.
    harness.step(85);
    EXPECT_EQ(tl->getCurrentFrame(), 4);
    EXPECT_TRUE(tl->isPlaying());
}

TEST_F(Timeline, RootTracksMoveTheRootItself) {
    std::string path = writeFile("pop.csb", R"({ "root": { "timeline": { "scale": [[0, 0.1], [10, 1]] } } })");
    {
        Node* pop = SceneFile::createNode(path);
        ASSERT_NE(pop, nullptr);
        // The extra reference keeps the node alive past removeFromParent, so its count can still
        // be read.
        RefPtr<Node> watch(pop);
        scene->addChild(pop);
        ActionTimeline* tl = SceneFile::createTimeline(path);
        ASSERT_NE(tl, nullptr);
        pop->runAction(tl);
        tl->gotoFrameAndPlay(0, 10, false);
        // The first key shows before any step; the second, 1 at frame 10, is reached after ten.
        EXPECT_FLOAT_EQ(pop->getScale(), 0.1f);
        harness.step(10);
        EXPECT_FLOAT_EQ(pop->getScale(), 1);
        pop->removeFromParent();
        harness.step();
        EXPECT_EQ(watch->getReferenceCount(), 1u);  // nothing but us keeps it: no cycle through its own timeline
    }
}

}  // namespace
