// The level map: its buttons, numbers, stars and marker from the stored progress, the
// marker's walk after a won round, the level tap and the back keys.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KernelGame.h"
#include "Level.h"
#include "LevelsScene.h"
#include "MainScene.h"
#include "StageFileUtils.h"
#include "TipScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "front_fixture.h"

using namespace engine;
using front_test::FrontTest;

namespace {

// Rows start at 0, so row(1) is the table's first entry. There is no range check: the level must
// be at least 1 and within the table.
Level* row(int level) { return Level::getLevels()[level - 1]; }

// Frames are compared by pointer, which relies on the cache handing out the same object for a
// name. A node that is not a sprite counts as not showing the frame.
bool showsFrame(Node* node, const char* frame) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    return sprite && sprite->getSpriteFrame() == SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
}

// The number label on a button, "" when it has none.
std::string numberOn(Node* button) {
    for (Node* child : button->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) return label->getString();
    }
    return "";
}

// Each child that shows the star frame adds 1, so other children such as the number label do not
// disturb the count.
int starsOn(Node* button) {
    int n = 0;
    for (Node* child : button->getChildren()) n += showsFrame(child, "level_star.png");
    return n;
}

// The marker is a child of the island its level belongs to, so all islands are searched. Null
// means that no island carries it.
Node* marker(LevelsScene* map) {
    for (Node* island : map->m_islands) {
        for (Node* child : island->getChildren()) {
            if (child->getName() == "level_marker") return child;
        }
    }
    return nullptr;
}

// The marker stands 100 above a button, bouncing up to 10 higher.
void expectAbove(Node* marker, Node* button) {
    // Both positions are relative to the parent, so the comparison holds only when marker and
    // button hang on the same island. The 0.01 at either end allows for rounding.
    Vec2 base = button->getPosition() + Vec2(0, 100);
    EXPECT_FLOAT_EQ(marker->getPositionX(), base.x);
    EXPECT_GE(marker->getPositionY(), base.y - 0.01f);
    EXPECT_LE(marker->getPositionY(), base.y + 10.01f);
}

struct FrontMapTest : FrontTest {
    // Keeps the order in which the calls were made. An empty path matches any file, which suits
    // stopEffect, where a call is told apart by its id and not by its path.
    std::vector<RecordingAudioBackend::Call> calls(const std::string& name, const std::string& path = "") {
        std::vector<RecordingAudioBackend::Call> out;
        for (const auto& c : harness->audio().calls()) {
            if (c.name == name && (path.empty() || c.path == path)) out.push_back(c);
        }
        return out;
    }
};

TEST_F(FrontMapTest, AFreshStoreShowsLevelOneOpenWithTheMarkerAboveIt) {
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_cur_island, 0);
    EXPECT_EQ(numberOn(row(1)->button), "1");
    EXPECT_TRUE(showsFrame(row(1)->button, "level_map_btn2.png"));
    for (int level = 2; level <= 100; ++level) {
        EXPECT_EQ(numberOn(row(level)->button), "") << level;
        EXPECT_EQ(starsOn(row(level)->button), 0) << level;
        // Level 5 has a locked picture of its own; the other locked levels share one.
        EXPECT_TRUE(showsFrame(row(level)->button, level == 5 ? "level_map_5btn1.png" : "level_map_btn1.png")) << level;
        EXPECT_EQ(row(level)->button->getParent(), map->m_islands[(level - 1) / 20]) << level;
    }
    Node* m = marker(map);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getParent(), map->m_islands[0]);
    expectAbove(m, row(1)->button);
    // the buttons pop up to 1.3 in half a second
    advance(0.6f);
    EXPECT_FLOAT_EQ(row(1)->button->getScale(), 1.3f);
}

TEST_F(FrontMapTest, MidGameShowsNumbersAndStarsUpToTheCurrentLevel) {
    storeProgress(25, 25);
    // The remainder spreads the counts: level 1 gets 2 stars, level 2 gets 3 and level 3 gets 1,
    // then it repeats, so a fixed number of stars on the map would fail.
    for (int level = 1; level < 25; ++level) storeStars(level, level % 3 + 1);
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_cur_island, 1) << "the marker's island comes to the front";
    for (int level = 1; level <= 100; ++level) {
        // Level 25 is the boundary: as the current level it has its number but no stars yet, while
        // level 24 has both.
        EXPECT_EQ(numberOn(row(level)->button), level <= 25 ? std::to_string(level) : "") << level;
        EXPECT_EQ(starsOn(row(level)->button), level < 25 ? level % 3 + 1 : 0) << level;
    }
    Node* m = marker(map);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getParent(), map->m_islands[1]);
    expectAbove(m, row(25)->button);
}

// Level 101 (the game won) and 0 or below (a damaged store) show a level of the table,
// and the stored value stays as it was.
TEST_F(FrontMapTest, StoredLevelsOutsideTheTableAreShownClamped) {
    struct Case {
        int stored, click, shown, island;
    };
    // Level 101 is shown as 100, on island (100 - 1) / 20 = 4; both 0 and -3 are shown as level 1
    // on island 0. Each case opens a new map over the one before.
    for (const Case& c : {Case{101, 100, 100, 4}, Case{0, 1, 1, 0}, Case{-3, -3, 1, 0}}) {
        storeProgress(c.stored, c.click);
        LevelsScene* map = openMap();
        ASSERT_NE(map, nullptr) << c.stored;
        Node* m = marker(map);
        ASSERT_NE(m, nullptr) << c.stored;
        EXPECT_EQ(m->getParent(), map->m_islands[c.island]) << c.stored;
        expectAbove(m, row(c.shown)->button);
        EXPECT_EQ(numberOn(row(c.shown)->button), std::to_string(c.shown)) << c.stored;
        EXPECT_EQ(map->m_cur_island, c.island) << c.stored;
        EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_CURR_LEVEL_1.0", 1), c.stored);
    }
}

// After level 3 was won: stars of level 3 pop in, the marker walks to level 4 with its
// looping step sound, which stops on arrival, and the marker level is stored.
TEST_F(FrontMapTest, AWonRoundWalksTheMarkerToTheNewLevel) {
    // The current level is one ahead of the marker level, and the last played level is the one the
    // marker stands on. With both levels on the same island, this is the state that makes the
    // marker walk.
    storeProgress(4, 3);
    storeStars(3, 2);
    TopGame::m_level = 3;
    TopGame::m_last_play_level = 3;
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    // Recorded calls are timed on the director's clock, so they are measured from here. The map
    // has already run one frame by now, which the tolerance of 0.05 covers.
    double start = Director::getInstance()->getTotalTime();
    Node* m = marker(map);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getPosition(), row(3)->button->getPosition() + Vec2(0, 100));
    EXPECT_TRUE(showsFrame(row(4)->button, "level_map_btn1.png")) << "locked look until the marker arrives";

    // Long enough for the whole sequence: stars at 0.5 s and 0.7 s, the walk from 1.1 s to 2.0 s.
    advance(2.1f);
    auto stars1 = calls("playEffect", "WinStar1.mp3");
    auto stars2 = calls("playEffect", "WinStar2.mp3");
    ASSERT_EQ(stars1.size(), 1u);
    ASSERT_EQ(stars2.size(), 1u);
    EXPECT_TRUE(calls("playEffect", "WinStar3.mp3").empty()) << "two stars won";
    EXPECT_NEAR(stars1[0].time - start, 0.5, 0.05);
    EXPECT_NEAR(stars2[0].time - start, 0.7, 0.05);
    EXPECT_EQ(starsOn(row(3)->button), 2);

    auto steps = calls("playEffect", "level_step.mp3");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].loop);
    EXPECT_NEAR(steps[0].time - start, 1.1, 0.05);
    auto stops = calls("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    // A looping effect goes on until it is stopped by its id, so the stop has to name the very
    // call that started it.
    EXPECT_EQ(stops[0].id, steps[0].id);
    EXPECT_NEAR(stops[0].time - start, 2.0, 0.05);
    EXPECT_EQ(calls("playEffect", "level_light.mp3").size(), 1u);
    EXPECT_EQ(UserInfo::getClickLevel(), 4);
    // Only x is compared, because the marker is already bouncing and its height changes from frame
    // to frame.
    EXPECT_EQ(m->getPosition().x, (row(4)->button->getPosition() + Vec2(0, 100)).x);

    advance(2.0f);
    EXPECT_TRUE(showsFrame(row(4)->button, "level_map_btn2.png"));
}

// After the last level of an island the marker jumps to the next island's first level
// with no walk, the stored marker level stays, and stars show below it only.
TEST_F(FrontMapTest, WinningAnIslandsLastLevelPutsTheMarkerOnTheNextIslandWithoutAWalk) {
    // Level 20 lies on island (20 - 1) / 20 = 0 and level 21 on island (21 - 1) / 20 = 1, so the
    // two ends of the step are on different islands.
    storeProgress(21, 20);
    for (int level = 1; level <= 20; ++level) storeStars(level, 3);
    TopGame::m_level = 20;
    TopGame::m_last_play_level = 20;
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    Node* m = marker(map);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getParent(), map->m_islands[1]);
    expectAbove(m, row(21)->button);
    EXPECT_TRUE(showsFrame(row(21)->button, "level_map_btn2.png"));
    // Level 20 has three stars in the store as well, but the marker level is still 20 and stars
    // are shown only below it.
    for (int level = 1; level <= 20; ++level) EXPECT_EQ(starsOn(row(level)->button), level <= 19 ? 3 : 0) << level;
    advance(3.0f);
    EXPECT_TRUE(calls("playEffect", "level_step.mp3").empty());
    EXPECT_EQ(UserInfo::getClickLevel(), 20) << "only a walk moves the stored marker level";
    EXPECT_EQ(map->m_cur_island, 0) << "the island of the last played level comes to the front";
}

// The step sound loops: it must stop when the sound is switched off during the walk
// and when the map is left before the marker arrives.
TEST_F(FrontMapTest, TheStepSoundStopsWhateverHappensDuringTheWalk) {
    // The first pass switches the sound off in mid-walk, the second leaves by the back key. The
    // recorder is cleared each time so that a pass counts its own calls only.
    for (int leave = 0; leave < 2; ++leave) {
        harness->audio().clear();
        storeProgress(8, 7);
        TopGame::m_level = 7;
        TopGame::m_last_play_level = 7;
        KernelGame::sound_on = true;
        openMap();
        // At 1.4 s the walk is under way: the step sound began at about 1.1 s and the marker would
        // arrive at about 2.0 s.
        advance(1.4f);
        auto steps = calls("playEffect", "level_step.mp3");
        ASSERT_EQ(steps.size(), 1u);
        if (leave) {
            harness->key(EventKeyboard::KeyCode::KEY_BACK);
            advance(1.0f);
            EXPECT_EQ(runningName(), "MainScene");
        } else {
            KernelGame::sound_on = false;
            advance(1.0f);
        }
        auto stops = calls("stopEffect");
        ASSERT_EQ(stops.size(), 1u) << (leave ? "left the map" : "sound switched off");
        EXPECT_EQ(stops[0].id, steps[0].id);
        // Without a running scene the next pass starts its map as the first scene, not as a change
        // from the last one.
        Director::getInstance()->reset();
        MainScene::do_exit = false;
    }
}

// A tap within 20 units of an open button starts it: the round state is filled from the
// table and the start dialog opens; locked buttons and empty places do nothing.
TEST_F(FrontMapTest, TapsStartOpenLevelsOnly) {
    storeProgress(12, 12);
    storeStars(10, 2);
    LevelsScene* map = openMap();
    ASSERT_NE(map, nullptr);
    map->locateAtLevel(1);
    advance(0.6f);

    // The current level is 12, so 13 is the first locked one.
    harness->tap(buttonOnScreen(map, 13));
    step();
    EXPECT_EQ(runningName(), "LevelsScene") << "locked";
    EXPECT_TRUE(calls("playEffect", "btn_click.mp3").empty()) << "a locked tap is silent";

    harness->tap(buttonOnScreen(map, 10) + Vec2(0, -60));
    step();
    EXPECT_EQ(runningName(), "TipScene");
    EXPECT_EQ(TopGame::m_level, 10);
    EXPECT_EQ(TopGame::m_last_play_level, 10);
    EXPECT_TRUE(TopGame::m_battle) << "every tenth level is a battle";
    EXPECT_EQ(TopGame::m_star, 2);
    EXPECT_EQ(TopGame::m_moves, row(10)->moves);
    // The allowance is kept twice, as the moves left and as the number the round began with; at
    // the start both equal the table's value.
    EXPECT_EQ(TopGame::m_init_moves, row(10)->moves);
    EXPECT_EQ(TopGame::m_targets, row(10)->targets);
    EXPECT_EQ(TopGame::m_target_num, row(10)->targetNum);
    EXPECT_EQ(TopGame::m_show, row(10)->show);
    for (int t = 0; t < TopGame::m_target_num; ++t) EXPECT_EQ(TopGame::m_scores[t], 0);
    // The default of -1 tells a stored 0 from nothing stored.
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("MAP_Y", -1), 0);
    EXPECT_EQ(calls("playEffect", "btn_click.mp3").size(), 1u);
}

TEST_F(FrontMapTest, ASecondTapOrBackKeyDuringTheChangeIsIgnored) {
    storeProgress(12, 12);
    LevelsScene* map = openMap();
    map->locateAtLevel(1);
    advance(0.6f);
    int* scores = nullptr;
    harness->tap(buttonOnScreen(map, 9));
    // The address is noted after the first tap so that it can be compared with the one after the
    // next visit.
    scores = TopGame::m_scores;
    harness->tap(buttonOnScreen(map, 2));
    // The second tap and the back key arrive before step() brings up the dialog, while the change
    // is still pending. Had the key counted, do_exit would be set and the game would end at the
    // home screen.
    harness->key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(TopGame::m_level, 9) << "the first tap holds";
    EXPECT_FALSE(TopGame::m_battle);
    EXPECT_FALSE(MainScene::do_exit);
    step();
    EXPECT_EQ(runningName(), "TipScene");
    EXPECT_EQ(calls("playEffect", "btn_click.mp3").size(), 1u);

    // the next visit's tap reuses the one score buffer
    openMap()->locateAtLevel(1);
    advance(0.6f);
    harness->tap(buttonOnScreen(runningLayer<LevelsScene>(), 3));
    EXPECT_EQ(TopGame::m_level, 3);
    EXPECT_EQ(TopGame::m_scores, scores);
}

TEST_F(FrontMapTest, BothBackKeysLeadHomeAndThenOutOfTheGame) {
    for (auto code : {EventKeyboard::KeyCode::KEY_BACK, EventKeyboard::KeyCode::KEY_BACKSPACE}) {
        // The pass before left the flag set, and the check after the key press would then prove
        // nothing.
        MainScene::do_exit = false;
        openMap();
        harness->key(code);
        EXPECT_TRUE(MainScene::do_exit);
        advance(0.6f);
        EXPECT_EQ(runningName(), "MainScene");
        EXPECT_FALSE(Director::getInstance()->isEnded());
        // More than the home screen's 2 s, after which the flag makes it end the game and not open
        // the map again.
        advance(2.1f);
        EXPECT_TRUE(Director::getInstance()->isEnded()) << static_cast<int>(code);
        Director::getInstance()->reset();
    }
}

TEST_F(FrontMapTest, ABirdFliesEveryFiveSeconds) {
    LevelsScene* map = openMap();
    advance(1.0f);  // the daily-reward window has opened by then on a day not yet taken
    size_t before = map->getChildrenCount();
    // A snapshot of the children, so that the bird can be picked out as the one pointer that is
    // not in it.
    std::vector<Node*> earlier(map->getChildren().begin(), map->getChildren().end());
    // With the second above this is just past 5 s, when the first bird sets out.
    advance(4.05f);
    ASSERT_EQ(map->getChildrenCount(), before + 1);
    Node* bird = nullptr;
    for (Node* child : map->getChildren())
        if (std::find(earlier.begin(), earlier.end(), child) == earlier.end()) bird = child;
    ASSERT_NE(bird, nullptr);
    EXPECT_GE(bird->getPositionY(), 800);
    EXPECT_LE(bird->getPositionY(), 1300);
    float x = bird->getPositionX();
    advance(1.0f);
    // The bird flies left at 900 units in 5.5 s, about 164 in this one second.
    EXPECT_NEAR(bird->getPositionX(), x - 900 / 5.5f, 5);
    // The clock is now past 11 s. The first bird left at 5 s and needs 5.5 s, so it is gone by
    // about 10.5 s; the second left at 10 s, which keeps the count at one more than before.
    advance(5.0f);
    EXPECT_EQ(map->getChildrenCount(), before + 1) << "the first bird removed itself, a second flies";
}

}  // namespace
