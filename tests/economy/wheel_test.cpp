// The lucky wheel: its weighted pick, the even spin, the fixed-frame turn, the bounce
// and the rest angles, and the facade's use of it.
#include <cstdlib>
#include <set>

#include "EconomyFixture.h"
#include "SpinWheel.h"
#include "engine/Scene.h"
#include "engine/testing/Random.h"

using economytest::EconomyTest;

namespace {

// A 4 x 4 red picture.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                              0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9,
                              0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
                              0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x3c, 0x40, 0x1f, 0xe1, 0xe0,
                              0x81, 0x77, 0xb4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The position in this list is the sector number. With eight names a sector spans 360 / 8 = 45
// degrees, so SCISSOR at index 3 rests at 135. Reordering the names changes the winners that the
// tests expect.
const std::vector<std::string> kSectors = {"empty", "SHOVEL", "NEST",         "SCISSOR",
                                           "STAR",  "KETTLE", "ADD_TWO_MOVE", "coin"};

// Gives each test a real picture file, because SpinWheel::create() takes a path and fails when the
// file is missing.
class WheelTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        picture = writable() + "corona_items.png";
        // The length is passed explicitly because the picture contains zero bytes; a string built
        // from the pointer alone would end at the first one.
        economytest::writeText(picture, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    }

    // The RefPtr keeps its own reference. Without it the wheel would be released with the
    // autorelease pool at the next frame, in the middle of a test.
    engine::RefPtr<SpinWheel> makeWheel(const std::vector<std::string>& names = kSectors) {
        return engine::RefPtr<SpinWheel>(SpinWheel::create(picture, names));
    }

    // Steps frames until the result arrives; the number of frames it took, or -1.
    int spinToEnd(SpinWheel* wheel, std::string& won, int limit = 2000) {
        bool done = false;
        wheel->startSpin(
            [&](std::string name) {
                won = name;
                done = true;
            },
            true);
        for (int frame = 1; frame <= limit; ++frame) {
            harness->step();
            if (done) return frame;
        }
        return -1;
    }

    std::string picture;
};

// The expected pick, worked out apart from the wheel. Sector k wins when the running sum first
// exceeds the draw: with {10, 20, 30, 40} a draw of 9 gives sector 0 and a draw of 10 gives sector
// 1, since 10 is not above 10 but 30 is.
int sectorOfDraw(const std::vector<int>& percentages, long r, int n) {
    int sum = 0;
    for (size_t k = 0; k < percentages.size(); ++k) {
        sum += percentages[k];
        // The comparison is strict so that a percentage of 10 covers exactly the ten draws 0 to 9,
        // and an entry of 0, which leaves the sum as it was, can never be the one that passes the
        // draw.
        if (sum > r) return static_cast<int>(k) % n;
    }
    // Reached when the sum stays at or below the draw: {50, 30} with a draw of 85 gives sector 2.
    // The modulo brings a full table back round to sector 0.
    return static_cast<int>(percentages.size()) % n;
}

TEST_F(WheelTest, WeightedPicksFollowTheRunningSums) {
    const std::vector<std::vector<int>> tables = {
        {10, 20, 30, 40, 0, 0, 0, 0},
        {0, 50, 0, 50, 0, 0, 0, 0},
        {50, 30},  // the rest of the draw goes to the sector after the last one
        {30, 15, 10, 10, 10, 5, 10, 10},
        {60, 60, 60},  // more than 100: sector 2 never wins
    };
    for (const auto& table : tables) {
        std::set<int> seen;
        for (long seed = 0; seed < 300; ++seed) {
            // A new wheel for each seed starts from rest 0. A wheel that had already turned would
            // count its pick from where it stopped.
            auto wheel = makeWheel();
            wheel->setProbFromAnchorage(table);
            // The generator is seeded twice with the same value: once to look at the draw, and
            // once more so that startSpin() gets that same draw.
            srand48(seed);
            const long r = lrand48() % 100;
            srand48(seed);
            wheel->startSpin([](std::string) {}, true);
            const int expected = sectorOfDraw(table, r, 8);
            ASSERT_EQ(wheel->getPicked(), expected) << "draw " << r;  // from rest 0 the pick is the sector
            // Ten full turns, 3600 degrees, come before the 45 degrees for each sector.
            EXPECT_FLOAT_EQ(wheel->getTargetAngle(), 3600.0f + expected * 45.0f);
            seen.insert(expected);
        }
        for (size_t k = 0; k < table.size(); ++k) {
            if (table[k] == 0) {
                EXPECT_EQ(seen.count(static_cast<int>(k)), 0u) << "a 0 never wins";
            }
        }
    }
}

TEST_F(WheelTest, ASpinTakes360FramesAndAnEightTenthsBounce) {
    auto wheel = makeWheel();
    // The whole 100 is on sector 3, so the draw does not matter and the target is 3600 + 3 * 45 =
    // 3735.
    wheel->setProbFromAnchorage({0, 0, 0, 100});
    std::string won;
    bool done = false;
    wheel->startSpin(
        [&](std::string name) {
            won = name;
            done = true;
        },
        true);
    EXPECT_FLOAT_EQ(wheel->getTargetAngle(), 3735.0f);
    harness->step(359);
    EXPECT_TRUE(wheel->isSpinning());
    // The last turning frame leaves it a little short of the target.
    EXPECT_GT(wheel->getRotation(), 3735.0f - 3.0f);
    EXPECT_LT(wheel->getRotation(), 3735.0f);
    harness->step();  // the end frame: the bounce starts
    // The rest angle is the target without its full turns, 3735 - 3600 = 135, and it is already
    // set while the bounce is still running.
    EXPECT_FLOAT_EQ(wheel->getRestAngle(), 135.0f);
    int bounceFrames = 0;
    // The limit makes a bounce that never ends fail the test instead of hanging it.
    while (!done && bounceFrames < 200) {
        harness->step();
        ++bounceFrames;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(bounceFrames, 48) << "0.8 s at 60 frames a second";
    EXPECT_EQ(won, "SCISSOR");
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_FLOAT_EQ(wheel->getRotation(), 135.0f);

    // From rest 135 to sector 1.
    wheel->setProbFromAnchorage({0, 100});
    wheel->startSpin([&](std::string name) { won = name; }, true);
    // The pick counts sectors onward from the resting place: from sector 3, six steps reach 9,
    // which is sector 1 after one round of eight.
    EXPECT_EQ(wheel->getPicked(), 6);
    // The target is a turn added to the rest angle: 3600 + 6 * 45 = 3870, and 135 + 3870 = 4005,
    // which is eleven full turns and 45 degrees.
    EXPECT_FLOAT_EQ(wheel->getTargetAngle(), 3870.0f);
    // A whole spin at 60 frames a second: 360 frames of turning and 48 of bounce.
    harness->step(408);
    EXPECT_EQ(won, "SHOVEL");
    EXPECT_FLOAT_EQ(wheel->getRestAngle(), 45.0f);
}

TEST_F(WheelTest, ASpinIsAFixedNumberOfFramesAtAnyFrameRate) {
    auto wheel = makeWheel();
    std::string won;
    bool done = false;
    wheel->startSpin(
        [&](std::string name) {
            won = name;
            done = true;
        },
        true);
    // Frames twice as long must not shorten the turn: after 359 of them it is still running.
    harness->step(359, 1.0f / 30);
    EXPECT_TRUE(wheel->isSpinning());
    harness->step(1, 1.0f / 30);
    // After 23 bounce frames 23 / 30 = 0.77 s have passed, which is short of 0.8.
    harness->step(23, 1.0f / 30);
    EXPECT_FALSE(done);
    // Two frames and not one, since 24 steps of 1/30 may add up to slightly less than 0.8 in
    // floating point.
    harness->step(2, 1.0f / 30);
    EXPECT_TRUE(done) << "the bounce is timed: 0.8 s is 24 frames at 30 a second";
}

TEST_F(WheelTest, EvenSpinsWithoutPercentages) {
    std::set<int> seen;
    for (long seed = 0; seed < 200; ++seed) {
        auto wheel = makeWheel();
        srand48(seed);
        // The same peek at the draw as in the weighted test, but an even spin scales random01() by
        // the number of sectors.
        const int j = static_cast<int>(engine::random01() * 8.0f);
        srand48(seed);
        wheel->startSpin([](std::string) {}, true);
        EXPECT_FLOAT_EQ(wheel->getTargetAngle(), 3600.0f + j * 45.0f);
        seen.insert(j % 8);
    }
    EXPECT_EQ(seen.size(), 8u) << "every sector can win";
}

TEST_F(WheelTest, TheLargestEvenDrawPicksTheLastSector) {
    auto wheel = makeWheel();
    // This is the largest value lrand48() can return. Scaled by eight it gives exactly 8, one past
    // the last sector, so the pick has to be held at 7.
    engine::testkit::setNextLrand48(2147483647L);  // random01() is exactly 1
    wheel->startSpin([](std::string) {}, true);
    EXPECT_FLOAT_EQ(wheel->getTargetAngle(), 3600.0f + 7 * 45.0f) << "not a ninth sector, one turn further";
}

TEST_F(WheelTest, StartsDuringASpinAreIgnoredAndTheCallbackMayStartTheNext) {
    auto wheel = makeWheel();
    wheel->setProbFromAnchorage({0, 0, 100});
    int first = 0, second = 0, third = 0;
    wheel->startSpin(
        [&](std::string) {
            ++first;
            // For this start to count, the wheel must have stopped spinning before it calls the
            // callback; otherwise it would be ignored like the one made during the bounce.
            wheel->startSpin([&](std::string) { ++third; }, true);
        },
        true);
    harness->step(370);  // in the bounce
    wheel->startSpin([&](std::string) { ++second; }, true);
    // Frame 430 in total: the first spin ended at frame 408, so the one started by its callback is
    // now under way.
    harness->step(60);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(wheel->isSpinning()) << "started again from inside the callback";
    // That makes 850 frames, past the 816 that two spins need. The odds set before the first spin
    // still hold for the second.
    harness->step(420);
    EXPECT_EQ(third, 1);
    EXPECT_FLOAT_EQ(wheel->getRestAngle(), 90.0f) << "sector 2 again";
}

TEST_F(WheelTest, TheInstanceNeverOutlivesItsWheel) {
    start();
    SpinWheel* kept = nullptr;
    {
        auto wheel = makeWheel();
        // A plain pointer that holds no reference. Once the wheel is gone it is only good for
        // comparing addresses.
        kept = wheel.get();
        EXPECT_EQ(SpinWheel::getInstance(), kept);
        EXPECT_EQ(SpinWheel::create(writable() + "missing.png", kSectors), nullptr);
        EXPECT_EQ(SpinWheel::getInstance(), kept) << "a failed creation keeps the last wheel";
    }
    harness->step();  // the autorelease pool lets it go
    EXPECT_EQ(SpinWheel::getInstance(), nullptr);
    bool called = false;
    // With no wheel alive, the facade calls must do nothing but log, and the callback must not run
    // in 500 frames, longer than a whole spin.
    purchaseAPI::setProbFromAnchorage({100});
    purchaseAPI::startSpin([&](std::string) { called = true; }, true);
    purchaseAPI::setSpinParams(1, 1, 1, 1);
    harness->step(500);
    EXPECT_FALSE(called);
    EXPECT_TRUE(harness->logged("no lucky wheel for startSpin"));
}

TEST_F(WheelTest, AWheelWithoutSectorsDoesNotSpin) {
    // An empty list still makes a wheel, but there is no sector to pick, so startSpin() returns
    // without spinning or keeping the callback for later.
    auto wheel = makeWheel({});
    ASSERT_TRUE(wheel);
    bool called = false;
    wheel->startSpin([&](std::string) { called = true; }, true);
    EXPECT_FALSE(wheel->isSpinning());
    harness->step(500);
    EXPECT_FALSE(called);
}

TEST_F(WheelTest, TheFacadeGivesTheConfiguredOddsAndEndsTheFreeSpin) {
    set(config, "/cfg_purchase/SpinWheel/probability", R"({"a":0,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":100})");
    storeStampAt(2024, 3, 14, 9, 0, 0);
    set(config, "/cfg_purchase/LifeSystem/active", "false");
    start();
    EXPECT_TRUE(purchaseAPI::isFirstTimeLoginedToday());
    // The wheel made through the facade gets its odds from the configuration: the eighth entry, h,
    // holds all 100, which is sector 7, "coin".
    engine::RefPtr<SpinWheel> wheel(purchaseAPI::SpinWheelCreate(picture.c_str(), kSectors));
    ASSERT_TRUE(wheel);
    std::string won;
    purchaseAPI::startSpin([&](std::string name) { won = name; }, true);
    // The facade's startSpin() ends the free spin as soon as it is called, without waiting for the
    // result.
    EXPECT_FALSE(purchaseAPI::isFirstTimeLoginedToday());
    harness->step(408);
    EXPECT_EQ(won, "coin");

    // With the wheel section off the odds are even.
    purchase::resetEconomyState();
    set(config, "/cfg_purchase/SpinWheel/active", "false");
    start();
    // The first wheel is still held here, so this also shows that the facade spins the wheel
    // created last.
    engine::RefPtr<SpinWheel> even(purchaseAPI::SpinWheelCreate(picture.c_str(), kSectors));
    srand48(3);
    const int j = static_cast<int>(engine::random01() * 8.0f);
    srand48(3);
    purchaseAPI::startSpin([](std::string) {}, true);
    EXPECT_FLOAT_EQ(even->getTargetAngle(), 3600.0f + j * 45.0f);
}

}  // namespace
