/*
 * Runs the Director frame by frame and checks the order of scene changes, the parts of a frame,
 * the view's sizes and what a reset clears. A scene handed to the Director becomes the running one
 * in a later frame, so the tests step before they look at it. Journal scenes append each
 * life-cycle hook to a shared log, which makes the order of enter, exit and cleanup across several
 * scenes comparable as one list. Scenes are held by the Director, so plain pointers to them serve
 * while they are on its stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

struct DirectorTest : ::testing::Test {
    // Declared before the harness: scenes still write here while it resets.
    std::vector<std::string> log;
    bool oldGone = false;
    testkit::Harness h;
    // Set after the harness is built, because members are initialised in the order they are
    // declared.
    Director* d = Director::getInstance();
};

// A scene that writes down its life-cycle hooks.
struct Journal : Scene {
    // Borrowed, and written to by each hook without a check, so it must be set before the scene
    // enters and outlive the scene.
    std::vector<std::string>* out = nullptr;
    std::string name;
    // May be null; otherwise the flag it points to turns true when the scene is destroyed.
    bool* destroyed = nullptr;
    static Journal* make(std::vector<std::string>* out, const std::string& name, bool* destroyed = nullptr) {
        // The fields are filled in before the caller can hand the scene to the Director, so no
        // hook sees an empty out.
        Journal* j = createObject<Journal>();
        j->out = out;
        j->name = name;
        j->destroyed = destroyed;
        return j;
    }
    ~Journal() override {
        if (destroyed) *destroyed = true;
    }
    void onEnter() override {
        // The base class goes first, so an entry in the log means that step is already done.
        Scene::onEnter();
        out->push_back(name + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        out->push_back(name + ".ready");
    }
    void onExit() override {
        Scene::onExit();
        out->push_back(name + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        out->push_back(name + ".cleanup");
    }
};

TEST_F(DirectorTest, PushPausesTheCoveredSceneAndPopResumesIt) {
    Journal* game = Journal::make(&log, "game");
    d->runWithScene(game);
    h.step(1);
    int ticks = 0;
    // An interval of 0 fires once a frame: half a second gives 30 ticks, and the move of 60 a
    // second reaches 30.
    game->schedule([&](float) { ++ticks; }, 0, "tick");
    Node* piece = Node::create();
    game->addChild(piece);
    piece->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    h.advance(0.5f);
    EXPECT_EQ(ticks, 30);

    d->pushScene(Journal::make(&log, "pause"));
    h.step(1);
    EXPECT_EQ(d->getRunningScene()->getChildrenCount(), 0);
    // Two seconds pass under the cover scene; neither the timer nor the move may advance.
    h.advance(2.0f);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(piece->getPositionX(), 30, 0.01);

    d->popScene();
    // The move goes on from 30 and needs exactly the half second it had left.
    h.advance(0.5f);
    EXPECT_EQ(d->getRunningScene(), game);
    EXPECT_NEAR(piece->getPositionX(), 60, 0.01);
    // The covered scene gets an exit but no cleanup, which is why its timer and action survive.
    // The popped one gets both.
    EXPECT_EQ(log, (std::vector<std::string>{"game.enter", "game.ready", "game.exit", "pause.enter", "pause.ready",
                                             "pause.exit", "pause.cleanup", "game.enter", "game.ready"}));
}

TEST_F(DirectorTest, ReplaceThroughAFadeReleasesTheOldSceneAfterIt) {
    d->runWithScene(Journal::make(&log, "old", &oldGone));
    h.step(1);
    Journal* next = Journal::make(&log, "new");
    // The transition is a scene of its own that stands in for next until the fade is over.
    d->replaceScene(TransitionFade::create(0.2f, next));
    // Two of the fade's twelve frames: the new scene already runs while the old one is still
    // alive.
    h.step(2);
    EXPECT_TRUE(d->getEventDispatcher()->isBlocked());
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(oldGone);
    h.advance(0.25f);
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(d->getEventDispatcher()->isBlocked());
    // The transition gave up its place on the stack instead of adding one.
    EXPECT_EQ(d->getSceneCount(), 1u);
    // The two scenes overlap: the new one enters before the old one exits, and the old one is
    // cleaned up last of all.
    EXPECT_EQ(
        log, (std::vector<std::string>{"old.enter", "old.ready", "new.enter", "old.exit", "new.ready", "old.cleanup"}));
}

TEST_F(DirectorTest, AZeroSecondFadeAlsoCompletes) {
    Journal* first = Journal::make(&log, "first");
    d->runWithScene(first);
    h.step(1);
    Journal* shop = Journal::make(&log, "shop");
    d->pushScene(TransitionFade::create(0, shop));
    // Even without a length the fade needs frames to come in and hand over to shop.
    h.step(3);
    EXPECT_EQ(d->getRunningScene(), shop);
    // first below and shop on top; the transition itself is gone.
    EXPECT_EQ(d->getSceneCount(), 2u);
    EXPECT_FALSE(first->isRunning());  // covered, kept, paused
    d->popScene();
    h.step(1);
    EXPECT_EQ(d->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());
}

TEST_F(DirectorTest, InputIsBlockedWhileATransitionRuns) {
    Scene* a = Scene::create();
    d->runWithScene(a);
    h.step(1);
    Scene* b = Scene::create();
    int touches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return false;
    };
    // A fixed priority ties the listener to no node, so the change of scenes cannot silence it;
    // only the block can.
    d->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    d->replaceScene(TransitionFade::create(1.0f, b));
    // Two frames into a one-second fade, so the tap falls while it runs.
    h.step(2);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(touches, 0);
    h.advance(1.1f);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheProgram) {
    d->runWithScene(Journal::make(&log, "only"));
    h.step(1);
    EXPECT_FALSE(d->isEnded());
    d->popScene();
    // The end is known at once, before another frame; the scene itself goes in the next one.
    EXPECT_TRUE(d->isEnded());
    h.step(1);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "only.cleanup");
}

TEST_F(DirectorTest, StoppedAnimationRunsNothing) {
    RefPtr<Node> n(Node::create());
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0, "t");
    d->stopAnimation();
    h.step(10);
    EXPECT_EQ(ticks, 0);
    d->startAnimation();
    h.step(2);
    // Two frames, two ticks: the ten frames run while stopped are not made up for.
    EXPECT_EQ(ticks, 2);
    d->setAnimationInterval(1.0 / 60);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
}

TEST_F(DirectorTest, OneFrameRunsItsPartsInOrder) {
    std::vector<std::string> order;
    struct Updater : Node {
        std::vector<std::string>* out = nullptr;
        void update(float) override { out->push_back("update"); }
    };
    RefPtr<Updater> u(createObject<Updater>());
    u->out = &order;
    u->scheduleUpdate();
    u->schedule([&](float) { order.push_back("timer"); }, 0, "t");
    u->runAction(CallFunc::create([&] {
        order.push_back("action");
        // Checked inside the action, so it proves the scene change comes before the actions of the
        // same frame.
        EXPECT_NE(d->getRunningScene(), nullptr);  // the pending scene is already in
    }));
    // Tasks come first, while the scene asked for below is still pending; hence no running scene
    // inside it.
    d->getScheduler()->performFunctionInMainThread([&] {
        order.push_back("task");
        EXPECT_EQ(d->getRunningScene(), nullptr);
    });
    d->runWithScene(Scene::create());
    h.step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "action", "update", "timer"}));
}

// A window size and policy, with the visible size and origin expected in design units for an 800 x
// 1280 design.
struct ViewCase {
    const char* what;
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    Vec2 origin;
};

TEST_F(DirectorTest, DesignResolutionPolicies) {
    // Fixed height scales by frame height / 1280: 640 gives 0.5, so a 480 wide frame shows 480 /
    // 0.5 = 960. No border takes the larger of 480 / 800 = 0.6 and 640 / 1280 = 0.5, so 640 / 0.6
    // = 1066.67 of the height is seen and (1280 - 1066.67) / 2 = 106.67 is cut off below.
    const ViewCase cases[] = {
        {"fixed height, phone", {400, 640}, ResolutionPolicy::FIXED_HEIGHT, {800, 1280}, {0, 0}},
        {"fixed height, 720p", {720, 1280}, ResolutionPolicy::FIXED_HEIGHT, {720, 1280}, {0, 0}},
        {"fixed height, wide", {480, 640}, ResolutionPolicy::FIXED_HEIGHT, {960, 1280}, {0, 0}},
        {"fixed width", {400, 1000}, ResolutionPolicy::FIXED_WIDTH, {800, 2000}, {0, 0}},
        {"show all", {400, 1000}, ResolutionPolicy::SHOW_ALL, {800, 1280}, {0, 0}},
        {"exact fit", {400, 1000}, ResolutionPolicy::EXACT_FIT, {800, 1280}, {0, 0}},
        {"no border", {480, 640}, ResolutionPolicy::NO_BORDER, {800, 1066.6667f}, {0, 106.66667f}},
    };
    for (const ViewCase& c : cases) {
        GLView* view = GLView::create("t");
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(800, 1280, c.policy);
        d->setOpenGLView(view);
        EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 1e-3) << c.what;
        EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 1e-3) << c.what;
        EXPECT_NEAR(d->getVisibleOrigin().x, c.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(d->getVisibleOrigin().y, c.origin.y, 1e-3) << c.what;
    }
}

TEST_F(DirectorTest, FramePixelsMapToDesignPoints) {
    GLView* view = d->getOpenGLView();  // 400 x 640 frame, 800 x 1280 design
    // Frame y runs down from the top and design y up from the bottom. At two design points per
    // pixel, (100, 640) becomes (200, 1280 - 1280).
    Vec2 p = view->convertFrameToDesign(100, 640);
    EXPECT_EQ(p, Vec2(200, 0));
    EXPECT_EQ(view->convertFrameToDesign(0, 0), Vec2(0, 1280));
}

TEST_F(DirectorTest, ResetLeavesNothingBehind) {
    d->runWithScene(Scene::create());
    h.step(1);
    // Held here so that it can still be questioned after the reset.
    RefPtr<Node> n(Node::create());
    n->schedule([](float) {}, 1, "t");
    n->runAction(DelayTime::create(5));
    d->getScheduler()->performFunctionInMainThread([] { FAIL() << "a task survived the reset"; });
    d->reset();
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_FALSE(n->isScheduled("t"));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    EXPECT_EQ(d->getScheduler()->getFunctionsToBePerformedCount(), 0u);
    // A task left in the queue would run in this frame and fail the test.
    d->mainLoop(1 / 60.f);
}

}  // namespace

// Between the games of a batch: the round's scenes, timers and actions go, the loaded
// content stays; a full reset drops that too.
TEST_F(DirectorTest, AResetKeepingContentKeepsTexturesAndFramesOnly) {
    Director* d = Director::getInstance();
    RefPtr<Texture2D> texture(Texture2D::create(4, 4));
    d->getTextureCache()->addTexture(texture.get(), "/kept.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 4, 4)),
                                                    "kept_frame.png");
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    h.step(1);
    Node* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveBy::create(1, Vec2(10, 0)));
    // mover goes with its scene, so from here on only the manager is asked about its action.
    d->resetKeepingContent();
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getActionManager()->getNumberOfRunningActions(), 0);
    // The same object must come back, not a fresh copy under the same key.
    EXPECT_EQ(d->getTextureCache()->getTextureForKey("/kept.png"), texture.get());
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("kept_frame.png"), nullptr);
    d->reset();
    EXPECT_EQ(d->getTextureCache()->getTextureForKey("/kept.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("kept_frame.png"), nullptr);
}
