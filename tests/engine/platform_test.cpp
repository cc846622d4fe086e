/*
 * Exercises the engine's audio, clock, random number, log and file services through a harness that
 * records or replaces what would otherwise depend on the machine. Each test has its own harness,
 * but the lrand48 state, the time zone and the wall clock are set by the tests that need them,
 * before the first value is read.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Random.h"

using namespace engine;

namespace {

struct PlatformTest : ::testing::Test {
    testkit::Harness h;
};

TEST_F(PlatformTest, AudioCallsAreRecordedWithTheEngineTime) {
    Audio* audio = Audio::getInstance();
    audio->playBackgroundMusic("bgm.mp3", true);
    h.advance(1.0f);
    unsigned int id = audio->playEffect("btn_click.mp3");
    unsigned int id2 = audio->playEffect("swap_ok.mp3", true);
    audio->stopEffect(id);
    EXPECT_NE(id, id2);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    auto calls = h.audio().calls();
    // The five calls are the music, two effects, the stop and the pause. The two questions whether
    // music is playing leave no entry, and the volume is set only after this list was taken.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "playBackgroundMusic");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_DOUBLE_EQ(calls[0].time, 0);
    EXPECT_EQ(calls[1].path, "btn_click.mp3");
    EXPECT_NEAR(calls[1].time, 1.0, 1e-5);
    EXPECT_EQ(calls[3].name, "stopEffect");
    EXPECT_EQ(calls[3].id, id);
    EXPECT_EQ(h.audio().effectsPlayed(), (std::vector<std::string>{"btn_click.mp3", "swap_ok.mp3"}));
    // A volume above the range is cut to 1.0 rather than refused.
    audio->setEffectsVolume(2.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
}

TEST_F(PlatformTest, TheWallClockCanBeFixed) {
    // The hour checked below is a local one, so the zone is fixed first and tzset makes the C
    // library take it up. Otherwise the result would depend on where the test runs.
    setenv("TZ", "UTC", 1);
    tzset();
    setWallClock([] { return static_cast<time_t>(1706943909); });  // 2024-02-03 07:05:09 UTC
    struct tm t = localTimeNow();
    // The C calendar counts years from 1900 and months from 0, so 124 is 2024 and 1 is February.
    EXPECT_EQ(t.tm_year, 124);
    EXPECT_EQ(t.tm_mon, 1);
    EXPECT_EQ(t.tm_mday, 3);
    EXPECT_EQ(t.tm_hour, 7);
    EXPECT_EQ(wallTimeSeconds(), 1706943909);
    // Null puts the real clock back, which has to be later than the fixed moment.
    setWallClock(nullptr);
    EXPECT_GT(wallTimeSeconds(), 1706943909);
}

TEST_F(PlatformTest, RandomNumbersRepeatWithTheSeed) {
    srand48(42);
    float a[5];
    for (float& v : a) {
        v = random01();
        EXPECT_GE(v, 0.f);
        EXPECT_LE(v, 1.f);
    }
    srand48(42);
    for (float v : a) EXPECT_EQ(random01(), v);
}

TEST_F(PlatformTest, TheLargestDrawIsExactlyOneAndTakesTheLastSlot) {
    for (long v : {0L, 12345L, 1073741824L, 2147483646L, 2147483647L}) {
        testkit::setNextLrand48(v);
        EXPECT_EQ(lrand48(), v) << "the state is set for the next number";
    }
    // 2147483647 is the largest number lrand48 can return, and random01 turns it into exactly 1.0.
    // A plain product would then give 1.0 * 2 = 2, one past the last of two slots, so randomSlot
    // must answer 1. With no slots or a negative count it answers 0.
    testkit::setNextLrand48(2147483647L);
    const float top = random01();
    EXPECT_EQ(top, 1.0f);
    struct Case {
        float draw;
        int n, slot;
    };
    const Case cases[] = {{0.0f, 2, 0}, {0.49f, 2, 0}, {0.5f, 2, 1}, {0.999f, 2, 1}, {top, 2, 1},     {top, 8, 7},
                          {0.3f, 8, 2}, {top, 1, 0},   {0.7f, 0, 0}, {top, -3, 0},   {0.2f, 100, 20}, {top, 100, 99}};
    for (const Case& c : cases) EXPECT_EQ(randomSlot(c.draw, c.n), c.slot) << c.draw << " of " << c.n;
    // the slot is the product the game always took, wherever it is below n
    srand48(5);
    for (int i = 0; i < 1000; ++i) {
        float d = random01();
        EXPECT_EQ(randomSlot(d, 7), static_cast<int>(d * 7.0f));
    }
}

TEST_F(PlatformTest, LogLinesAreFormattedAndCaptured) {
    log("################## currentNum=%d", 7);
    // A long line must arrive whole, with no cut at a fixed buffer size.
    log("%s", std::string(2000, 'x').c_str());
    EXPECT_TRUE(h.logged("################## currentNum=7"));
    EXPECT_EQ(h.logs().back().size(), 2000u);
}

TEST_F(PlatformTest, HarnessGivesAFreshWritableFolderAndView) {
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), h.writablePath());
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(800, 1280));
    EXPECT_TRUE(FileUtils::getInstance()->writeStringToFile("x", h.writablePath() + "scratch"));
}

}  // namespace
