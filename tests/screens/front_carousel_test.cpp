// The island carousel: placement along its axis, fading and scaling, the sky's parallax,
// travel by swipes, drags that snap back, clamping at both ends and sideways.
#include <cmath>

#include "Level.h"
#include "LevelsScene.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "front_fixture.h"

using namespace engine;
using front_test::FrontTest;

namespace {

struct FrontCarouselTest : FrontTest {
    LevelsScene* map = nullptr;
    void SetUp() override {
        FrontTest::SetUp();
        map = openMap();
        ASSERT_NE(map, nullptr);
        advance(0.5f);
    }
    float y(int island) const { return map->m_islands[island]->getPositionY(); }
    // A vertical swipe from the middle of the screen.
    void swipe(float dy) {
        Vec2 from(400, 640);
        harness->touchDown(from);
        harness->touchMove(from + Vec2(0, dy / 2));
        harness->touchMove(from + Vec2(0, dy));
        harness->touchUp(from + Vec2(0, dy));
    }
    // Steps until no travel is left and the pop is over.
    void settle() { advance(2.0f); }
};

TEST_F(FrontCarouselTest, WithIslandZeroInFrontTheOthersStackAboveIt) {
    EXPECT_EQ(map->m_cur_island, 0);
    EXPECT_FLOAT_EQ(y(0), 1100);
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(y(i), 1100 + 20 * i, 0.01) << i;
    float side = map->m_max_scale;
    EXPECT_NEAR(map->m_islands[1]->getScale(), 0.6724f * side, 1e-3);
    EXPECT_NEAR(map->m_islands[5]->getScale(), 0.01f * side, 1e-4);
    EXPECT_NEAR(map->m_islands[0]->getScale(), VisibleRect::getScale(), 1e-4) << "the current island pops to full size";
    // the clouds of island 1 stand nearly parted, those of island 5 joined
    // (20 above the front: t = 0.2, so (1 - t)^3 = 0.512 of the way parted)
    EXPECT_NEAR(map->m_clouds[1][0]->getPositionX(), 1000 + (50 - 1000) * 0.512f, 0.5);
    EXPECT_NEAR(map->m_clouds[5][0]->getPositionX(), 1000, 1);
    EXPECT_FLOAT_EQ(map->m_map_bg->getPositionY(), 0);
}

TEST_F(FrontCarouselTest, WithIslandFourInFrontTheEarlierOnesHaveSlidDownAndFaded) {
    map->locateAtLevel(81);
    settle();
    EXPECT_EQ(map->m_cur_island, 4);
    const float expect[] = {-2900, -1900, -900, 100, 1100, 1120};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(y(i), expect[i], 0.01) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map->m_islands[i]->getOpacity(), 0) << i;
    EXPECT_EQ(map->m_islands[5]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(map->m_map_bg->getPositionY(), -2560);
    // the front island's clouds have parted
    EXPECT_FLOAT_EQ(map->m_clouds[4][0]->getPositionX(), 50);
    EXPECT_FLOAT_EQ(map->m_clouds[4][1]->getPositionX(), 1230);
}

TEST_F(FrontCarouselTest, LocatingALevelPutsItsIslandInFront) {
    struct Case {
        int level, island;
    };
    for (Case c : {Case{20, 0}, Case{21, 1}, Case{60, 2}, Case{100, 4}}) {
        map->locateAtLevel(c.level);
        settle();
        EXPECT_EQ(map->m_cur_island, c.island) << c.level;
        EXPECT_NEAR(y(c.island), 1100, 0.01) << c.level;
    }
}

// 121 units up brings the previous island forward; exactly 120 is a drag that snaps back.
TEST_F(FrontCarouselTest, SwipesTravelBetweenIslandsAndShortDragsSnapBack) {
    map->locateAtLevel(41);
    settle();
    ASSERT_EQ(map->m_cur_island, 2);

    swipe(120);
    settle();
    EXPECT_EQ(map->m_cur_island, 2) << "120 units is a drag";
    EXPECT_NEAR(y(2), 1100, 0.5);

    swipe(121);
    // 0.1 s shrink, then about 1/3 s of travel, then the pop
    advance(0.3f);
    EXPECT_EQ(map->m_cur_island, 2) << "still travelling";
    advance(0.3f);
    EXPECT_EQ(map->m_cur_island, 1);
    settle();
    EXPECT_NEAR(y(1), 1100, 0.5);
    EXPECT_NEAR(map->m_islands[1]->getScale(), VisibleRect::getScale(), 1e-4);

    swipe(-200);
    settle();
    EXPECT_EQ(map->m_cur_island, 2) << "a swipe down brings the next island";
}

TEST_F(FrontCarouselTest, SwipesPastTheEndsStayOnTheEndIslands) {
    swipe(300);
    settle();
    EXPECT_EQ(map->m_cur_island, 0);
    EXPECT_FLOAT_EQ(y(0), 1100);

    map->locateAtLevel(100);
    settle();
    swipe(-300);
    settle();
    EXPECT_EQ(map->m_cur_island, 4) << "island 5 never comes to the front";
    EXPECT_NEAR(y(4), 1100, 0.5);
}

TEST_F(FrontCarouselTest, SidewaysDragsAreClampedSoTheIslandCoversTheScreen) {
    Node* island = map->m_islands[0];
    float half = (island->getScale() * island->getContentSize().width - 100) / 2;
    harness->touchDown(Vec2(400, 640));
    harness->touchMove(Vec2(1400, 641));
    step();
    EXPECT_FLOAT_EQ(island->getPositionX(), half) << "left edge 50 beyond the screen";
    harness->touchMove(Vec2(-1400, 641));
    step();
    EXPECT_FLOAT_EQ(island->getPositionX(), map->m_visible_size.width - half);
    harness->touchUp(Vec2(-1400, 641));
    settle();
    EXPECT_NEAR(y(0), 1100, 0.5) << "snapped back to the front height";
    EXPECT_EQ(map->m_cur_island, 0);
}

TEST_F(FrontCarouselTest, ADragFarFromItsStartNoLongerMovesTheIsland) {
    map->locateAtLevel(41);
    settle();
    Node* island = map->m_islands[2];
    harness->touchDown(Vec2(400, 640));
    harness->touchMove(Vec2(400, 800));
    harness->touchMove(Vec2(400, 900));
    EXPECT_FLOAT_EQ(island->getPositionY(), 1360) << "the island follows the finger";
    harness->touchMove(Vec2(400, 960));
    harness->touchMove(Vec2(400, 1000));
    EXPECT_FLOAT_EQ(island->getPositionY(), 1360) << "more than 300 from the start";
    harness->touchUp(Vec2(400, 1000));
    settle();
    EXPECT_EQ(map->m_cur_island, 1) << "released 360 up: a swipe";
}

}  // namespace
