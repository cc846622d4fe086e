// MyAnimation: the frame-animation table, the action presets, the piece animations.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MyAnimation.h"
#include "VisibleRect.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/testing/Harness.h"

namespace {

using Names = std::vector<std::string>;

// Builds a run of frame names from a printf pattern with one int in it. Both ends are included:
// "worm_dizzy_0%d.png" from 1 to 6 gives six names, 01 to 06.
Names range(const char* pattern, int first, int last) {
    Names n;
    // Direction follows the ends: with first above last it counts down, so 3 to 1 gives 3, 2, 1.
    // Equal ends give one name.
    for (int i = first; first <= last ? i <= last : i >= last; i += first <= last ? 1 : -1) {
        char buf[96];
        std::snprintf(buf, sizeof buf, pattern, i);
        n.push_back(buf);
    }
    return n;
}

// Typed as unsigned to match the loops field and getLoops(), which it is compared with.
const unsigned kForever = engine::REPEAT_FOREVER;

struct AnimationTest : ::testing::Test {
    engine::testkit::Harness harness;
    // Declared after the harness on purpose: members are built in order and destroyed in reverse,
    // so the texture is made and released while the harness is there.
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::create(64, 64);

    // The visible rectangle is a static and outlives a test. It is cleared before, so no preset
    // works with a rectangle left by another frame size, and cleared after, so none is left for
    // the tests that follow.
    void SetUp() override { VisibleRect::s_visibleRect = engine::Rect(); }
    void TearDown() override { VisibleRect::s_visibleRect = engine::Rect(); }

    // A frame for every name, so names can be checked by identity.
    void provide(const Names& names) {
        auto* cache = engine::SpriteFrameCache::getInstance();
        for (const std::string& n : names) {
            // A name already in the cache keeps its frame, so calling this after loadFixtureSheet
            // only fills the gaps. All new frames show the same 8 by 8 corner of the texture; what
            // tells them apart is that each is an object of its own.
            if (!cache->getSpriteFrameByName(n))
                cache->addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 8, 8)), n);
        }
    }
    void loadFixtureSheet() {
        std::string plist = engine::testkit::Harness::sourceDir() + "tests/foundation/fixtures/effects.plist";
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture.get());
    }
    // Turns an animation back into names by way of a map from frame pointer to name. Call
    // provide(allNames()) first: names without a frame would all share the null key. Order and
    // repeats are kept, and a frame from outside the list comes out as "?".
    Names namesOf(engine::Animate* a) {
        std::map<const engine::SpriteFrame*, std::string> byFrame;
        auto* cache = engine::SpriteFrameCache::getInstance();
        for (const std::string& n : allNames()) byFrame[cache->getSpriteFrameByName(n)] = n;
        Names out;
        for (const auto& f : a->getAnimation()->getFrames()) {
            auto it = byFrame.find(f.get());
            out.push_back(it == byFrame.end() ? "?" : it->second);
        }
        return out;
    }
    // The game's own list of the frames its animations play.
    static const Names& allNames() {
        static const Names all = MyAnimation::frameNames();
        return all;
    }
};

TEST_F(AnimationTest, EveryRowPlaysFramesOfTheGamesFrameList) {
    provide(allNames());
    const std::set<std::string> named(allNames().begin(), allNames().end());
    // The set drops repeats, so a smaller size than the list's means that a name occurs twice.
    EXPECT_EQ(named.size(), allNames().size()) << "a frame is named twice";
    std::set<std::string> played;
    // The lambda gathers into played whatever it sees. An ASSERT that fails in it leaves only the
    // lambda, so the loops below go on with the other rows.
    auto check = [&](engine::Animate* a, const std::string& what) {
        ASSERT_NE(a, nullptr) << what;
        const Names frames = namesOf(a);
        EXPECT_FALSE(frames.empty()) << what;
        for (const std::string& f : frames) {
            EXPECT_TRUE(named.count(f)) << what << " plays a frame the list does not name";
            played.insert(f);
        }
        EXPECT_GT(a->getAnimation()->getDelayPerUnit(), 0.0f) << what;
        EXPECT_GE(a->getAnimation()->getLoops(), 1u) << what;
        EXPECT_FALSE(a->getAnimation()->getRestoreOriginalFrame()) << what;
    };
    // Rows are numbered without gaps from 0 to ANIM_BIRD_BLUE, which is 44, so this covers 45
    // rows. A row added at the end needs this bound moved.
    for (int i = 0; i <= ANIM_BIRD_BLUE; ++i)
        check(MyAnimation::getAnim(static_cast<ANIM_TYPE>(i)), "row " + std::to_string(i));
    // The colours and 33 give the same animation in any mode, so one mode is enough for them; 28
    // has a different one in each of the modes 1 to 3.
    for (auto [type, mode] : {std::pair{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {33, 0}, {28, 1}, {28, 2}, {28, 3}})
        check(MyAnimation::box_an(type, mode), "piece " + std::to_string(type) + "/" + std::to_string(mode));
    check(MyAnimation::girlCry(), "girl_cry");
    // the list names exactly what the animations play: the sheets are checked against it
    EXPECT_EQ(played, named);
    EXPECT_FALSE(harness.logged("no sprite frame"));
}

// Both getAnim and getAction pick by number, and numbers are cast to these types, so an entry
// slipped into the middle would silently give callers a different animation.
TEST_F(AnimationTest, NamedRowsSitAtTheirNumbers) {
    EXPECT_EQ(ANIM_PROP_NEST_EF, 1);
    EXPECT_EQ(ANIM_BOMB_EXPLOSING, 9);
    EXPECT_EQ(ANIM_BOMB_EXPLOSING_2, 22);
    EXPECT_EQ(ANIM_HT, 29);
    EXPECT_EQ(ANIM_LEVEL_TIP, 30);
    EXPECT_EQ(ANIM_PROP_1_BOX, 37);
    EXPECT_EQ(ANIM_BIRD_BLUE, 44);
    EXPECT_EQ(ACTION_PRESS, 5);
    EXPECT_EQ(ACTION_BREATHE, 7);
}

TEST_F(AnimationTest, NumbersOutsideTheTableGiveNothing) {
    provide(allNames());
    // One below the table, the first number past its end, and one far outside.
    for (int n : {-1, 45, 1000}) {
        engine::Animate* a = MyAnimation::getAnim(static_cast<ANIM_TYPE>(n));
        // An unknown number still gives an Animate, one without frames and with no duration, so a
        // caller can run it unchecked. getAction differs: it gives null for numbers outside 0 to
        // 7, and its callers have to look.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getAnimation()->getFrameCount(), 0u) << n;
        EXPECT_EQ(a->getDuration(), 0.0f) << n;
    }
    EXPECT_EQ(MyAnimation::getAction(static_cast<ACTION_TYPE>(8), 1.0f), nullptr);
    EXPECT_EQ(MyAnimation::getAction(static_cast<ACTION_TYPE>(-1), 1.0f), nullptr);
    EXPECT_EQ(MyAnimation::boxSelected()->getAnimation()->getFrameCount(), 0u);
}

TEST_F(AnimationTest, PlaysFramesFromASheet) {
    loadFixtureSheet();
    auto* cache = engine::SpriteFrameCache::getInstance();
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create();

    // 22 is 9 again: six frames of 0.1 s, once.
    engine::Animate* nine = MyAnimation::getAnim(ANIM_BOMB_EXPLOSING);
    engine::Animate* twentyTwo = MyAnimation::getAnim(ANIM_BOMB_EXPLOSING_2);
    // Must hold before the loop below reads frames 0 to 5 by index.
    ASSERT_EQ(nine->getAnimation()->getFrameCount(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(nine->getAnimation()->getFrames()[i].get(), twentyTwo->getAnimation()->getFrames()[i].get());
    sprite->runAction(twentyTwo);
    // 0.25 s at 0.1 s a frame is in the third frame, so 03 shows. The next step brings the total
    // to 0.6 s, exactly the length of the six frames, and the action ends there.
    harness.step(1, 0.25f);
    EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("bomb_explosing_03.png"));
    harness.step(1, 0.35f);
    EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("bomb_explosing_06.png"));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);  // ended, stays on its last frame

    // 11: three frames three times, 0.9 s in all.
    engine::Animate* kettle = MyAnimation::getAnim(ANIM_KETTLE_WATER);
    // 3 frames * 0.1 s * 3 rounds = 0.9 s: the duration covers all rounds, not one.
    EXPECT_FLOAT_EQ(kettle->getDuration(), 0.9f);
    sprite->runAction(kettle);
    harness.step(1, 0.45f);  // frame 4 of 9: the second round's first frame
    EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("kettle_water_02.png"));
    // 0.45 + 0.44 = 0.89 s, just short of the end, so the action must still be running. The 0.02 s
    // after that carry it past 0.9 s.
    harness.step(1, 0.44f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
    harness.step(1, 0.02f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("kettle_water_03.png"));
}

TEST_F(AnimationTest, TheHeartbeatLoopsTenFramesForever) {
    provide(allNames());
    engine::Animate* ht = MyAnimation::getAnim(ANIM_HT);
    EXPECT_EQ(ht->getAnimation()->getFrameCount(), 10u);
    EXPECT_EQ(ht->getAnimation()->getLoops(), engine::REPEAT_FOREVER);
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create();
    sprite->runAction(ht);
    // A whole minute goes through ten frames many times over; the action must still be there
    // afterwards, as nothing but a stop ends it.
    harness.advance(60.0f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
}

TEST_F(AnimationTest, MissingFramesAreLoggedAndLeftOut) {
    loadFixtureSheet();  // has no worm frames and only some of the bombs' neighbours
    engine::Animate* a = MyAnimation::getAnim(ANIM_WORM_DIZZY);
    EXPECT_EQ(a->getAnimation()->getFrameCount(), 0u);
    // The single call above logs this name twice, so what is reported is each use of a missing
    // frame and not each distinct name.
    EXPECT_EQ(harness.countLogged("MyAnimation: no sprite frame \"worm_dizzy_02.png\""), 2u);
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create();
    sprite->runAction(a);
    harness.step();  // an empty forever loop must not hang or crash
    EXPECT_TRUE(harness.logged("MyAnimation: no sprite frame \"worm_dizzy_01.png\""));
}

TEST_F(AnimationTest, PieceAnimations) {
    loadFixtureSheet();
    auto* cache = engine::SpriteFrameCache::getInstance();
    engine::Animate* yellow = MyAnimation::box_an(5, 0);
    ASSERT_EQ(yellow->getAnimation()->getFrameCount(), 1u);
    EXPECT_EQ(yellow->getAnimation()->getFrames()[0].get(), cache->getSpriteFrameByName("yellow_0.png"));
    EXPECT_FLOAT_EQ(yellow->getAnimation()->getDelayPerUnit(), 0.075f);
    EXPECT_EQ(MyAnimation::box_an(5, 7)->getAnimation()->getFrameCount(), 1u);  // any mode
    // Types 9, 0 and 34 have no animation, the last two lying just outside known ones. For 28 the
    // modes 0 and 4 lie on either side of its range 1 to 3. Each gives an empty animation and not
    // null.
    for (auto [type, mode] : {std::pair<int, int>{9, 0}, {28, 0}, {28, 4}, {0, 1}, {34, 1}})
        EXPECT_EQ(MyAnimation::box_an(type, mode)->getAnimation()->getFrameCount(), 0u) << type << "/" << mode;

    provide(allNames());
    struct Case {
        int type, mode;
        Names frames;
        // Seconds for each frame; frames * delay * loops is the playing time.
        float delay;
        unsigned loops;
    };
    // Repeated names are meant: worm_eat holds 03 for three frames, goes back to 01 and jumps to
    // 08, which makes 15 frames or 1.5 s. worm_die lasts 3 * 0.1 * 2 = 0.6 s.
    const Case cases[] = {
        {1, 0, {"blue_0.png"}, 0.075f, 1},
        {2, 3, {"green_0.png"}, 0.075f, 1},
        {3, 1, {"red_0.png"}, 0.075f, 1},
        {4, 2, {"purple_0.png"}, 0.075f, 1},
        {33, 0, {"rabbit_ear_1_3.png"}, 0.075f, 1},
        {28,
         1,
         {"worm_eat_01.png", "worm_eat_02.png", "worm_eat_03.png", "worm_eat_03.png", "worm_eat_03.png",
          "worm_eat_02.png", "worm_eat_01.png", "worm_eat_08.png", "worm_eat_09.png", "worm_eat_10.png",
          "worm_eat_11.png", "worm_eat_12.png", "worm_eat_13.png", "worm_eat_14.png", "worm_eat_15.png"},
         0.1f,
         1},
        {28, 2, range("worm_dizzy_0%d.png", 1, 6), 0.1f, kForever},
        {28, 3, {"worm_die_01.png", "worm_die_02.png", "worm_die_03.png"}, 0.1f, 2},
    };
    for (const Case& c : cases) {
        engine::Animate* a = MyAnimation::box_an(c.type, c.mode);
        EXPECT_EQ(namesOf(a), c.frames) << c.type << "/" << c.mode;
        EXPECT_FLOAT_EQ(a->getAnimation()->getDelayPerUnit(), c.delay) << c.type << "/" << c.mode;
        EXPECT_EQ(a->getAnimation()->getLoops(), c.loops) << c.type << "/" << c.mode;
    }
}

// Scale (x, y) or rotation of a node after each step of a preset.
struct Stop {
    // Seconds since the stop before, not since the start.
    float dt;
    // For a scale a is x and b is y. For a rotation a is the angle in degrees and b is not looked
    // at.
    float a, b;
};

// Runs the action on a new node, at scale 1 and rotation 0, and compares after each stop. The
// steps must add up to the action's full length, because at the end nothing may be running any
// more; four stops of 0.1 s thus also pin a length of 0.4 s.
void runStops(engine::testkit::Harness& harness, engine::ActionInterval* action, const std::vector<Stop>& stops,
              bool rotation, const char* name) {
    ASSERT_NE(action, nullptr) << name;
    engine::RefPtr<engine::Node> node = engine::Node::create();
    node->runAction(action);
    for (size_t i = 0; i < stops.size(); ++i) {
        harness.step(1, stops[i].dt);
        if (rotation) {
            // A fixed tolerance, because the shake ends at 0: EXPECT_FLOAT_EQ allows only a few
            // units in the last place, which near zero is next to nothing.
            EXPECT_NEAR(node->getRotation(), stops[i].a, 1e-4) << name << " step " << i;
        } else {
            EXPECT_FLOAT_EQ(node->getScaleX(), stops[i].a) << name << " step " << i;
            EXPECT_FLOAT_EQ(node->getScaleY(), stops[i].b) << name << " step " << i;
        }
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0) << name;
}

TEST_F(AnimationTest, PresetsAtTheirResting800Scale) {
    // The popup presets pass over the scale they are given: 3 goes in here, 1 in the width test
    // below, and both expect the same values for a width of 800.
    runStops(harness, MyAnimation::getAction(ACTION_POPUP_OPEN, 3.0f),
             {{0.1f, 1.2f, 1.2f}, {0.1f, 1, 1}, {0.1f, 1.05f, 1.05f}, {0.1f, 1, 1}}, false, "popup open");
    runStops(harness, MyAnimation::getAction(ACTION_POPUP_CLOSE, 3.0f), {{0.1f, 1.2f, 1.2f}, {0.2f, 0.1f, 0.1f}}, false,
             "popup close");
    // Here the stops are multiples of the given 2: 0.7 and 1.3 make 1.4 and 2.6, then the smaller
    // swing of 0.85 and 1.15 makes 1.7 and 2.3. One axis shrinks as the other grows.
    runStops(harness, MyAnimation::getAction(ACTION_JELLY, 2.0f),
             {{0.04f, 1.4f, 2.6f},
              {0.08f, 2.6f, 1.4f},
              {0.04f, 2, 2},
              {0.04f, 1.7f, 2.3f},
              {0.08f, 2.3f, 1.7f},
              {0.04f, 2, 2}},
             false, "jelly");
    runStops(harness, MyAnimation::getAction(ACTION_SHAKE, 2.0f),
             {{0.15f, 10, 0}, {0.3f, -10, 0}, {0.3f, 10, 0}, {0.3f, -10, 0}, {0.15f, 0, 0}}, true, "shake");
    // Comes to rest at 1 although 2 is passed in, so unlike the jelly it does not return a node to
    // the given scale.
    runStops(harness, MyAnimation::getAction(ACTION_SQUASH, 2.0f),
             {{0.08f, 0.9f, 1.1f},
              {0.16f, 1.1f, 0.9f},
              {0.08f, 1, 1},
              {0.08f, 0.97f, 1.03f},
              {0.16f, 1.03f, 0.97f},
              {0.08f, 1, 1}},
             false, "squash");
    runStops(harness, MyAnimation::getAction(ACTION_PRESS, 2.0f), {{0.05f, 1.8f, 1.8f}, {0.05f, 2, 2}}, false, "press");
    // Ends at 0.55 and not at the given 2, after a swing of 0.11 to either side.
    runStops(harness, MyAnimation::getAction(ACTION_SHRINK_WOBBLE, 2.0f),
             {{0.1f, 0.66f, 0.44f}, {0.2f, 0.44f, 0.66f}, {0.1f, 0.55f, 0.55f}}, false, "shrink wobble");
    // One breath of two seconds, up by a twentieth (0.5 * 1.05 = 0.525) and back. It ends by
    // itself, so a caller who wants it to go on has to repeat it.
    runStops(harness, MyAnimation::getAction(ACTION_BREATHE, 0.5f), {{1, 0.525f, 0.525f}, {1, 0.5f, 0.5f}}, false,
             "breathe");
}

// A plain TEST, because every width needs a harness of its own and the AnimationTest fixture would
// already hold one of the default size.
TEST(AnimationPresets, PopInFollowsTheVisibleWidth) {
    struct Case {
        float width;
        std::vector<Stop> open, close;
    };
    // The scale is the visible width over 800. At 720 that is 0.9, so 1.2 becomes 1.08, 1.05
    // becomes 0.945, and the closing 0.1 becomes 0.09.
    const Case cases[] = {
        {720,
         {{0.1f, 1.08f, 1.08f}, {0.1f, 0.9f, 0.9f}, {0.1f, 0.945f, 0.945f}, {0.1f, 0.9f, 0.9f}},
         {{0.1f, 1.08f, 1.08f}, {0.2f, 0.09f, 0.09f}}},
        {800,
         {{0.1f, 1.2f, 1.2f}, {0.1f, 1, 1}, {0.1f, 1.05f, 1.05f}, {0.1f, 1, 1}},
         {{0.1f, 1.2f, 1.2f}, {0.2f, 0.1f, 0.1f}}},
    };
    for (const Case& c : cases) {
        engine::testkit::HarnessOptions o;
        o.frameSize = engine::Size(c.width, 1280);
        engine::testkit::Harness harness(o);
        // Without this the second round would go on using the rectangle of the first width.
        VisibleRect::s_visibleRect = engine::Rect();
        runStops(harness, MyAnimation::getAction(ACTION_POPUP_OPEN, 1.0f), c.open, false, "open");
        runStops(harness, MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f), c.close, false, "close");
    }
    // There is no TearDown here to do it, and the static would carry the last width into other
    // tests.
    VisibleRect::s_visibleRect = engine::Rect();
}

}  // namespace

TEST_F(AnimationTest, AFrameReplacedUnderItsNameIsPlayedFromThenOn) {
    provide(allNames());
    auto* cache = engine::SpriteFrameCache::getInstance();
    engine::Animate* before = MyAnimation::getAnim(ANIM_FLOWER_DISMISS_EF);
    // Guards the index 2 below, the third frame, which is the one that gets replaced.
    ASSERT_EQ(before->getAnimation()->getFrameCount(), 6u);
    EXPECT_EQ(before->getAnimation()->getFrames()[2].get(), cache->getSpriteFrameByName("flower_dismiss_ef_03.png"));

    // a new sheet brings its own frame under the same name
    engine::RefPtr<engine::SpriteFrame> fresh =
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(8, 8, 8, 8));
    cache->addSpriteFrame(fresh.get(), "flower_dismiss_ef_03.png");
    // Frames are looked up by name on every call, so a sheet loaded later takes effect without any
    // reset. Keeping finished animations between calls would break this.
    engine::Animate* after = MyAnimation::getAnim(ANIM_FLOWER_DISMISS_EF);
    ASSERT_EQ(after->getAnimation()->getFrameCount(), 6u);
    EXPECT_EQ(after->getAnimation()->getFrames()[2].get(), fresh.get());
    // the one made before plays what it was made with
    EXPECT_NE(before->getAnimation()->getFrames()[2].get(), fresh.get());

    cache->removeSpriteFrameByName("flower_dismiss_ef_05.png");
    // The missing frame is left out and the other five still play. The same call is made twice
    // because each must report the gap, which the count of 2 below relies on.
    EXPECT_EQ(MyAnimation::getAnim(ANIM_FLOWER_DISMISS_EF)->getAnimation()->getFrameCount(), 5u);
    EXPECT_EQ(MyAnimation::getAnim(ANIM_FLOWER_DISMISS_EF)->getAnimation()->getFrameCount(), 5u);
    // a frame missing is told on every call, not once
    EXPECT_EQ(harness.countLogged("MyAnimation: no sprite frame \"flower_dismiss_ef_05.png\""), 2u);
}
