// The round controller and its heads-up display: targets, counters, badges, stars, moves.
#include "BoardFixture.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

// Opens the play screen on a 3 by 3 board with chosen targets, writes collected counts straight
// into scores and lets updateScore carry them to the display, which is read back by node name.
// Icons, star count and moves are static members of the round controller, so they are set and read
// without its object and can carry values from before open into a round. scores and the icons
// count from 0 but the display names from 1: scores[0] belongs to target_num_1.
class TopGameTest : public PlayTest {
protected:
    std::string text(const std::string& name) {
        auto* label = dynamic_cast<ui::TextBMFont*>(hud(name));
        // A missing node or one of another type gives a text that no counter shows, so the
        // comparison fails instead of a null pointer being read.
        return label ? label->getString() : "<none>";
    }
    void collect(int target, int count) {
        scores[target] = count;
        top->updateScore();
    }
    BoardSketch small(std::vector<_Target> t) {
        BoardSketch plan;
        plan.rows = {"g y g", "y g y", "g y g"};
        plan.targets = std::move(t);
        return plan;
    }
    SpriteFrame* frame(const char* name) { return SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }
};

}  // namespace

TEST_F(TopGameTest, OrdinaryLevelShowsItsTargets) {
    open(small({{3, 12}, {15, 4}}), 17);
    EXPECT_TRUE(harness->logged("........................init top"));
    EXPECT_FALSE(shown("battle_targets"));
    EXPECT_TRUE(shown("targets_objs"));
    EXPECT_EQ(text("lab_moves"), "17");
    EXPECT_EQ(text("lab_level"), std::to_string(TopGame::m_level));
    EXPECT_EQ(text("lab_score"), "0");
    // the creation step zeroes what the round collected
    scores[0] = 7;
    scores[1] = 7;
    // A second controller is made just to run its creation step over the dirtied scores; the
    // screen's own one is made current again below.
    RefPtr<TopGame> again = TopGame::create();
    EXPECT_EQ(scores[0], 0);
    EXPECT_EQ(scores[1], 0);
    TopGame::setTopGame(top);
    // two targets: icons at (18.26, -20) and (81.95, -20), counters and ticks 25 below
    EXPECT_EQ(TopGame::m_target_sp[0]->getPosition(), Vec2(18.26f, -20));
    EXPECT_EQ(TopGame::m_target_sp[1]->getPosition(), Vec2(81.95f, -20));
    EXPECT_EQ(hud("target_num_2")->getPosition(), Vec2(81.95f, -45));
    EXPECT_EQ(hud("target_tick_1")->getPosition(), Vec2(18.26f, -45));
    EXPECT_TRUE(TopGame::m_target_sp[0]->isFrameDisplayed(frame("red_0.png")));
    EXPECT_TRUE(TopGame::m_target_sp[1]->isFrameDisplayed(frame("little_chick.png")));
    EXPECT_EQ(text("target_num_1"), "12");
    EXPECT_EQ(text("target_num_2"), "4");
    EXPECT_FALSE(shown("target_tick_1"));
    EXPECT_FALSE(shown("target_icon_3"));
    EXPECT_FALSE(shown("target_num_3"));
    auto* bar = dynamic_cast<ui::LoadingBar*>(hud("pet_target_bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
}

TEST_F(TopGameTest, IconLayoutByNumberOfTargets) {
    const std::vector<std::vector<Vec2>> layout = {
        {Vec2(48, -20)},
        {Vec2(18.26f, -20), Vec2(81.95f, -20)},
        {Vec2(18.26f, -1.58f), Vec2(81.95f, -1.58f), Vec2(50, -55)},
        {Vec2(18.26f, -1.58f), Vec2(81.95f, -1.58f), Vec2(18.26f, -55), Vec2(81.95f, -55)},
    };
    for (size_t n = 1; n <= 4; ++n) {
        std::vector<_Target> t;
        for (size_t i = 0; i < n; ++i) t.push_back({static_cast<int>(i + 1), 5});
        if (screen) screen->removeFromParent();
        open(small(t));
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(TopGame::m_target_sp[i]->getPosition(), layout[n - 1][i]) << n;
    }
}

TEST_F(TopGameTest, BattleLevelShowsTheRemainingTotal) {
    // Set before open, since the choice between the two target panels is made while the screen is
    // built.
    TopGame::m_battle = true;
    open(small({{1, 15}, {3, 15}, {5, 15}}));
    EXPECT_FALSE(shown("targets_objs"));
    EXPECT_TRUE(shown("battle_targets"));
    EXPECT_EQ(text("target_num"), "45");
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(TopGame::m_target_sp[i], nullptr);
        EXPECT_EQ(TopGame::m_target_sp[i]->getParent(), hud("battle_targets"));
    }
    // a battle level keeps the scene file's places
    EXPECT_EQ(TopGame::m_target_sp[0]->getPosition(), Vec2(20, 60));
    EXPECT_TRUE(TopGame::m_target_sp[2]->isFrameDisplayed(frame("yellow_0.png")));
    collect(0, 10);
    EXPECT_EQ(TopGame::m_target_lab[0]->getString(), "35");
    auto* bar = dynamic_cast<ui::LoadingBar*>(hud("pet_target_bar"));
    EXPECT_NEAR(bar->getPercent(), (1 - 10.f / 45) * 100, 1e-3);
    scores[1] = 30;
    scores[2] = 15;
    top->updateScore();  // 55 of 45: the counter keeps its text, the bar is empty
    EXPECT_EQ(TopGame::m_target_lab[0]->getString(), "35");
    EXPECT_FLOAT_EQ(bar->getPercent(), 0);
    // Won on the total of 55, although the first target has 10 of its 15: a battle does not ask
    // for each target to be met.
    EXPECT_TRUE(top->checkWin());
}

TEST_F(TopGameTest, StarsFollowTheCollectedShare) {
    open(small({{3, 20}}));
    struct Case {
        int collected;
        int stars;
    };
    // With 20 wanted, the stars come at shares of 1, 1.5 and 2, so at 20, 30 and 40 pieces; each
    // limit is also tried with the count just below it.
    const Case cases[] = {{19, 0}, {20, 1}, {29, 1}, {30, 2}, {39, 2}, {40, 3}, {55, 3}};
    for (const Case& c : cases) {
        collect(0, c.collected);
        EXPECT_EQ(TopGame::m_star, c.stars) << c.collected;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(shown("target_star_" + std::to_string(i)), i <= c.stars) << c.collected << " star " << i;
    }
}

TEST_F(TopGameTest, StarsOverwriteTheStoredBestAndJumpStraightToThree) {
    // Plays the part of an earlier best result; the lower count of this round has to replace it.
    TopGame::m_star = 3;
    open(small({{3, 10}}));
    collect(0, 10);
    EXPECT_EQ(TopGame::m_star, 1);
    collect(0, 25);
    EXPECT_EQ(TopGame::m_star, 3);
    EXPECT_EQ(top->m_stars_shown, 3);
}

TEST_F(TopGameTest, ChicksWeighDouble) {
    open(small({{15, 2}, {3, 2}}));
    // Unweighted this would be 4 of 4 and earn a star; with chicks doubled it is 5 of 6. The
    // badges take no weights and leave out the surplus red piece.
    scores[0] = 1;
    scores[1] = 3;
    top->updateScore();
    // (2 + 3) / (4 + 2) < 1: no star; badges at 3 of 4
    EXPECT_EQ(TopGame::m_star, 0);
    EXPECT_FALSE(shown("target_status_1"));
    EXPECT_FALSE(shown("target_status_2"));
    EXPECT_TRUE(shown("target_status_3"));
}

TEST_F(TopGameTest, BadgesStepWithProgressAndFinishOnce) {
    open(small({{3, 8}}));
    struct Case {
        int collected;
        int badge;
    };  // 0: none shown
    // Of 8 wanted, the badges change at a quarter, a half and three quarters, so at 2, 4 and 6; 7
    // stays with the third.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{6, 3}, Case{7, 3}}) {
        collect(0, c.collected);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(shown("target_status_" + std::to_string(i)), i == c.badge) << c.collected << " badge " << i;
    }
    collect(0, 8);
    EXPECT_TRUE(top->m_targets_done);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(shown("target_status_" + std::to_string(i)));
    EXPECT_TRUE(shown("targets_objs"));
    advance(0.55f);
    EXPECT_FALSE(shown("targets_objs"));  // hidden 0.5 s after the last badge
    // later refreshes send nothing more
    hud("target_status_2")->setVisible(true);
    // Badge 2 was just shown by hand, so its staying up proves that refreshes leave the badges
    // alone once the targets are done.
    collect(0, 9);
    EXPECT_TRUE(shown("target_status_2"));
}

TEST_F(TopGameTest, CountersTicksAndTheIconsPulse) {
    open(small({{3, 5}, {2, 5}}));
    Sprite* icon = TopGame::m_target_sp[0];
    Node* panel = icon->getParent();
    ssize_t before = panel->getChildrenCount();
    collect(0, 2);
    EXPECT_EQ(text("target_num_1"), "3");
    EXPECT_EQ(icon->getNumberOfRunningActions(), 1);
    step(1);
    EXPECT_EQ(panel->getChildrenCount(), before + 1);  // the star burst
    advance(0.25f);
    EXPECT_FLOAT_EQ(icon->getScale(), 0.6f);
    advance(1.0f);
    EXPECT_EQ(panel->getChildrenCount(), before);
    // no change, no pulse
    top->updateScore();
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0);
    // over-collected: the tick shows and the counter goes
    hud("target_num_2")->setVisible(true);
    // 7 of 5 still writes the counter text, as -2, but the tick takes its place. The label was
    // shown by hand before, so it is this refresh that hides it.
    collect(1, 7);
    EXPECT_TRUE(shown("target_tick_2"));
    EXPECT_FALSE(shown("target_num_2"));
    EXPECT_EQ(text("target_num_2"), "-2");
    EXPECT_FALSE(shown("target_tick_1"));
}

TEST_F(TopGameTest, MovesLabelPulsesHarderAtTheEnd) {
    open(small({{3, 5}}), 6);
    // Each call spends one move. With 5 left the label swells to 1.4, with 4 left to 2.0, the peak
    // coming after six frames.
    top->updateWhere();
    EXPECT_EQ(TopGame::m_moves, 5);
    EXPECT_EQ(text("lab_moves"), "5");
    step(6);
    EXPECT_FLOAT_EQ(hud("lab_moves")->getScale(), 1.4f);
    step(6);
    EXPECT_FLOAT_EQ(hud("lab_moves")->getScale(), 1.0f);
    top->updateWhere();
    step(6);
    EXPECT_FLOAT_EQ(hud("lab_moves")->getScale(), 2.0f);
    step(6);
    // With no moves left the call changes nothing: the count does not go below zero, the label
    // keeps its 4 and no pulse starts.
    TopGame::m_moves = 0;
    hud("lab_moves")->setScale(1);
    top->updateWhere();
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_EQ(text("lab_moves"), "4");
    EXPECT_EQ(hud("lab_moves")->getNumberOfRunningActions(), 0);
}

TEST_F(TopGameTest, StartReadsTheLevelsMovesAndResetsTheRound) {
    open(small({{3, 5}}), 3);
    // start takes the moves from the level's row, not from the 3 the round was opened with.
    TopGame::m_level = 1;  // the table's level 1 grants 20
    TopGame::win = true;
    TopGame::m_last_scores[4] = 9;
    top->start();
    EXPECT_EQ(TopGame::m_moves, 20);
    EXPECT_EQ(text("lab_moves"), "20");
    EXPECT_FALSE(TopGame::win);
    EXPECT_EQ(TopGame::m_last_scores[4], 0);
    EXPECT_TRUE(top->isScheduled("TopGame::updateTimes"));
    TopGame::m_level = 250;  // no such row: the moves stay
    top->start();
    EXPECT_EQ(TopGame::m_moves, 20);
    EXPECT_TRUE(harness->logged("level 250 is not in the level table"));
}

TEST_F(TopGameTest, WinningNeedsEveryTarget) {
    open(small({{3, 5}, {2, 5}}));
    EXPECT_FALSE(top->checkWin());
    // scores is written without a refresh, so checkWin has to read it directly. The 4 pieces too
    // many do not make up for the other target's 5.
    scores[0] = 9;
    EXPECT_FALSE(top->checkWin());
    scores[1] = 5;
    EXPECT_TRUE(top->checkWin());
    TopGame::m_target_num = 0;
    EXPECT_TRUE(top->checkWin());  // no targets: reached at once
}

TEST_F(TopGameTest, MoreTargetsThanSlotsStayOffTheDisplay) {
    open(small({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {15, 1}}));
    EXPECT_TRUE(harness->logged("has 6 targets; the display shows the first 4"));
    for (int& s : scores) s = 1;
    // Five of six targets are met and the open one has no slot, so a check that looked at the
    // displayed four alone would report a win.
    scores[5] = 0;
    top->updateScore();
    EXPECT_FALSE(top->checkWin());  // the sixth still counts
    scores[5] = 1;
    EXPECT_TRUE(top->checkWin());
}

TEST_F(TopGameTest, DisplayPointersGoWithThePlayScreen) {
    open(small({{3, 5}}));
    // Holds the screen through its removal while the fixture's own pointers are emptied; setting
    // it to null then drops this reference at a known point.
    RefPtr<GameScene> leaving = screen;
    screen = nullptr;
    top = nullptr;
    board = nullptr;
    leaving->removeFromParent();
    leaving = nullptr;
    step();
    // These statics outlive the screen, so they have to be emptied with it, or later code could
    // reach nodes that are gone.
    EXPECT_EQ(TopGame::getTopGame(), nullptr);
    EXPECT_EQ(TopGame::lab_moves_times, nullptr);
    EXPECT_EQ(TopGame::m_target_sp[0], nullptr);
    EXPECT_EQ(GameScene::getGameScene(), nullptr);
    EXPECT_EQ(GameScene::rootNode, nullptr);
    EXPECT_EQ(KernelGame::getKernelGame(), nullptr);
}
