// The result dialog: stars and their sounds, the score count-up, the failure panel's
// targets, battle sums, the best value, replay given a life, and the advert every third time.
#include "DialogKit.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "OverScene.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"
#include "screens/dialogs_fixture.h"

using namespace engine;
using dialogs_test::DialogsTest;
using dialogs_test::text;

namespace {

// Puts a finished round into TopGame's static fields, opens the result dialog on it and checks the
// nodes, sounds, stored values and host calls that follow. The state has to be complete before
// createScene, so won and lost fill it first and show the dialog last. After that a stepped clock
// drives everything: won stops one frame in, so delays can be measured from the opening, while
// lost lets half a second pass. Host calls add up over all dialogs of one test, which is why
// several checks count totals or differences.
class OverTest : public DialogsTest {
protected:
    void won(int level, int stars, int score) {
        setRound(level, {{3, 10}}, {10});
        TopGame::win = true;
        TopGame::m_star = stars;
        TopGame::m_game_score_sum = score;
        show(OverScene::createScene(), 1.0f / 60);
    }
    void lost(int level, std::vector<_Target> list, std::vector<int> collected) {
        setRound(level, std::move(list), std::move(collected));
        TopGame::win = false;
        show(OverScene::createScene(), 0.5f);
    }
    // Searches below failed_group only, so a node of the same name elsewhere in the dialog is not
    // picked up.
    Node* panel(const std::string& name) const { return Utils::seekNodeByName(find("failed_group"), name); }
    // A node that is not found counts as hidden.
    bool panelShows(const std::string& name) const {
        Node* node = panel(name);
        return node && node->isVisible();
    }
    // Seconds from now until the star shows (the limit when it never does).
    float untilShown(const std::string& star, float limit = 3.0f) {
        // The test comes before the step, so a star that already shows gives 0. The result is a
        // whole number of frames, up to one frame later than the exact moment.
        float t = 0;
        for (; t < limit && !shown(star); t += 1.0f / 60) step();
        return t;
    }
};

}  // namespace

TEST_F(OverTest, AWonRoundBringsInItsStarsOneByOneWithTheirSounds) {
    for (int stars = 1; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        won(4, stars, 500);
        // Cleared in each pass so the counts of s_1 to s_3 start from zero. Only one frame has run
        // by now and the first star is due at 0.3 s, so no star sound is lost.
        harness->audio().clear();
        EXPECT_TRUE(shown("success_group"));
        EXPECT_FALSE(shown("failed_group"));
        // Seconds from the opening of the dialog. The tolerance of one and a half frames below
        // covers the frame already run in won and the rounding up to a whole frame.
        const float delays[3] = {0.3f, 1.3f, 2.3f};
        float now = 0;
        for (int k = 1; k <= 3; ++k) {
            std::string star = "star" + std::to_string(k);
            if (k > stars) {
                // Waits past the moment at which the unearned star would have come. With one star,
                // the clock goes from 0.3 to 1.5 s (star 2 would be due at 1.3) and then to 2.7 s
                // (star 3 at 2.3).
                advance(1.2f);
                EXPECT_FALSE(shown(star));
                continue;
            }
            float t = now + untilShown(star);
            EXPECT_NEAR(t, delays[k - 1], 1.5f / 60) << star;
            now = t;
            EXPECT_EQ(effects("s_" + std::to_string(k) + ".mp3"), 1);
        }
        advance(0.5f);
        // The sum also catches a sound for an unearned star: with two stars it has to be 2,
        // although s_3.mp3 is never checked by itself in that pass.
        EXPECT_EQ(effects("s_1.mp3") + effects("s_2.mp3") + effects("s_3.mp3"), stars);
        // every earned star stands upright at its own size, with its sparkle gone again
        EXPECT_FLOAT_EQ(find("star1")->getRotation(), 0);
        EXPECT_FLOAT_EQ(find("star1")->getScale(), 1.0f);
    }
    // The host's record is not cleared between passes, so it holds one call for each of the three
    // dialogs. The arguments are the level and 1 for a won round; a lost one sends 0.
    EXPECT_EQ(count("gameLevelEnd"), 3);
    EXPECT_EQ(calls("gameLevelEnd").at(0).args, (std::vector<HostValue>{4, 1}));
    EXPECT_EQ(calls("updateScore").at(0).args, (std::vector<HostValue>{4, 500}));
}

TEST_F(OverTest, TheScoreCountsUpOnePointAFrameAndStopsAtTheRoundsScore) {
    won(4, 1, 150);  // one frame in
    EXPECT_EQ(text(find("lab_score")), "1");
    step(59);
    EXPECT_EQ(text(find("lab_score")), "60");
    // 60 + 200 frames would reach 260, so a label at 150 shows that counting stops at the score.
    step(200);
    EXPECT_EQ(text(find("lab_score")), "150");
    // The dialog is the last child of the running scene. Its count-up timer has to be gone, not
    // just idle, once the score is reached.
    EXPECT_FALSE(running()->getChildren().back()->isScheduled("OverScene::updateScore"));
}

TEST_F(OverTest, ALostRoundSpendsALifeAndListsItsTargetsWithTicksAndCrosses) {
    struct Case {
        std::vector<_Target> targets;
        std::vector<int> collected;
        Vec2 place;
    };
    // One case for each possible number of targets. The group's x falls from 410 to 260 as targets
    // are added, while y stays at 570. The third case also has an overshoot, 11 of 10, which is
    // ticked and printed uncapped as 11/10.
    const Case cases[] = {
        {{{3, 10}}, {4}, Vec2(410, 570)},
        {{{3, 10}, {1, 5}}, {10, 2}, Vec2(380, 570)},
        {{{3, 10}, {1, 5}, {7, 3}}, {11, 5, 0}, Vec2(310, 570)},
        {{{3, 10}, {1, 5}, {7, 3}, {29, 4}}, {1, 2, 3, 4}, Vec2(260, 570)},
    };
    int lives = purchaseAPI::getCurLives();
    for (const Case& c : cases) {
        int n = static_cast<int>(c.targets.size());
        SCOPED_TRACE(n);
        lost(5, c.targets, c.collected);
        // Each dialog for a lost round takes exactly one life, so the expected number drops by one
        // in each pass. The four passes need at least four lives at the start.
        EXPECT_EQ(purchaseAPI::getCurLives(), --lives);
        EXPECT_TRUE(shown("failed_group"));
        EXPECT_FALSE(shown("success_group"));
        EXPECT_EQ(text(panel("lab_level")), "5");
        EXPECT_EQ(panel("target_group")->getPosition(), c.place);
        EXPECT_FALSE(panelShows("battle_target_num"));
        for (int k = 1; k <= 4; ++k) {
            std::string id = std::to_string(k);
            // Slots beyond the number of targets must hide all four parts, or a round with fewer
            // targets would show leftovers of the panel's layout.
            if (k > n) {
                for (const char* part : {"target_icon_", "target_tick_", "target_cross_", "target_num_"})
                    EXPECT_FALSE(panelShows(part + id)) << part << id;
                continue;
            }
            // Reaching the count is enough: 5 of 5 gets a tick, 4 of 10 a cross.
            bool done = c.collected[k - 1] >= c.targets[k - 1].count;
            EXPECT_EQ(text(panel("target_num_" + id)),
                      std::to_string(c.collected[k - 1]) + "/" + std::to_string(c.targets[k - 1].count));
            EXPECT_EQ(panelShows("target_tick_" + id), done) << k;
            EXPECT_EQ(panelShows("target_cross_" + id), !done) << k;
            // every target shows its own picture, the ice (29) too
            auto* icon = dynamic_cast<Sprite*>(panel("target_icon_" + id));
            ASSERT_NE(icon, nullptr);
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(
                DialogKit::targetIconFrame(c.targets[k - 1].type));
            ASSERT_NE(frame, nullptr) << k;
            EXPECT_TRUE(icon->isFrameDisplayed(frame)) << k;
        }
    }
    EXPECT_EQ(calls("gameLevelEnd").at(0).args, (std::vector<HostValue>{5, 0}));
    EXPECT_FALSE(harness->logged("has no icon"));
}

TEST_F(OverTest, ALostBattleShowsTheSumsInsteadOfEachTarget) {
    // The second target is met (25 of 25) and the first is not (21 of 30). The label adds up both
    // sides, 21 + 25 = 46 and 30 + 25 = 55, and one cross stands for the whole round.
    lost(20, {{1, 30}, {2, 25}}, {21, 25});
    EXPECT_TRUE(panelShows("battle_target_cross"));
    EXPECT_TRUE(panelShows("battle_target_num"));
    EXPECT_EQ(text(panel("battle_target_num")), "46/55");
    for (int k = 1; k <= 4; ++k) {
        std::string id = std::to_string(k);
        EXPECT_FALSE(panelShows("target_tick_" + id));
        EXPECT_FALSE(panelShows("target_cross_" + id));
        EXPECT_FALSE(panelShows("target_num_" + id));
        // Only the numbers and marks of the single targets give way to the sums; the icons of the
        // two targets stay.
        EXPECT_EQ(panelShows("target_icon_" + id), k <= 2);
    }
}

TEST_F(OverTest, TheFailurePanelsMascotCriesWithHerOwnFrames) {
    setRound(5, {{3, 10}}, {4});
    TopGame::win = false;
    // Opened for one frame only, because the checks below depend on how far the animation has run.
    show(OverScene::createScene(), 1.0f / 60);
    auto* girl = dynamic_cast<Sprite*>(panel("cry_girl"));
    ASSERT_NE(girl, nullptr);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    advance(0.15f);  // 0.1 s a frame, looped
    EXPECT_TRUE(girl->isFrameDisplayed(cache->getSpriteFrameByName("girl_cry_02.png")));
    // The clock moves from about 0.17 s to 0.57 s. Seeing the same frame again means the animation
    // repeats with a length that divides 0.4 s.
    advance(0.4f);
    EXPECT_TRUE(girl->isFrameDisplayed(cache->getSpriteFrameByName("girl_cry_02.png")));
    // and the timeline rocks her
    EXPECT_NE(girl->getParent()->getRotation(), 0.0f);
}

TEST_F(OverTest, TheBestValueKeepsTheLargestFirstTargetCountOfAnyRound) {
    lost(5, {{3, 50}}, {17});
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_BASTSCORE_1.0", 0), 17);
    won(6, 3, 10);  // its first target: 10 collected
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_BASTSCORE_1.0", 0), 17);
    // 40 was collected for the second target, yet 23 is stored: only the first target's count
    // competes with the old best of 17.
    lost(7, {{1, 40}, {2, 1}}, {23, 40});
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_BASTSCORE_1.0", 0), 23);
}

TEST_F(OverTest, ReplayStartsTheRoundAgainGivenALifeAndOtherwiseOpensTheLivesShop) {
    lost(3, {{3, 10}}, {2});
    tap("btn_replay");
    tap("btn_replay");
    ASSERT_EQ(count("gameLevelStart"), 1) << "a double tap starts one round";
    EXPECT_EQ(calls("gameLevelStart").at(0).args, std::vector<HostValue>{HostValue(3)});
    advance(0.5f);
    EXPECT_EQ(top(), "GameScene");
    // One scene on the stack means the round replaced the dialog and was not pushed over it.
    EXPECT_EQ(scenes(), 1u);

    // From here no life is left, so the count of gameLevelStart must stay at the 1 from the first
    // half.
    spendAllLives();
    lost(3, {{3, 10}}, {2});
    tap("btn_replay");
    tap("btn_replay");
    advance(0.2f);
    EXPECT_EQ(top(), "GetLifeScene");
    // The shop is pushed over the dialog, and only once despite two taps, so closing it uncovers
    // the dialog again.
    EXPECT_EQ(scenes(), 2u);
    EXPECT_EQ(count("gameLevelStart"), 1);
    tap("btn_close");  // the shop closes itself, 0.3 s after the tap
    advance(0.5f);
    EXPECT_EQ(top(), "OverScene");

    // There is still no life left; the unlimited period alone lets the replay start.
    startUnlimitedPeriod();
    tap("btn_replay");
    advance(0.5f);
    EXPECT_EQ(top(), "GameScene");
}

TEST_F(OverTest, CloseAndNextGoToTheLevelMapOnce) {
    won(4, 2, 100);
    advance(0.5f);
    tap("bt_next_level");
    tap("bt_next_level");
    EXPECT_EQ(effects("btn_click.mp3"), 1);
    advance(0.5f);
    EXPECT_EQ(top(), "LevelsScene");
    EXPECT_EQ(scenes(), 1u);
    lost(4, {{1, 3}}, {0});
    tap("btn_close");
    advance(0.5f);
    EXPECT_EQ(top(), "LevelsScene");
}

TEST_F(OverTest, EveryThirdDialogShowsTheFullAdvertHalfASecondAfterItOpens) {
    int shows = 0;
    for (int i = 0; i < 6; ++i) {
        int loadsBefore = count("loadInterstitialJni");
        setRound(3, {{3, 10}}, {2});
        // Shown without letting time pass, so the half second before the advert is counted from
        // here.
        show(OverScene::createScene(), 0);
        // Asks the dialog's own counter instead of using i, so the test holds wherever the counter
        // starts. Six openings in a row always contain two multiples of three, hence the 2 at the
        // end.
        bool third = OverScene::dialogsOpened() % 3 == 0;
        // The dialogs in between load an advert for later; the one that shows it loads none.
        EXPECT_EQ(count("loadInterstitialJni") - loadsBefore, third ? 0 : 1);
        advance(0.45f);
        EXPECT_EQ(count("showInterstitial"), shows);
        // The checks at 0.45 s and 0.55 s enclose the half second. The further second afterwards
        // shows that the advert does not come twice.
        advance(0.1f);
        if (third) ++shows;
        EXPECT_EQ(count("showInterstitial"), shows);
        advance(1.0f);
        EXPECT_EQ(count("showInterstitial"), shows);
    }
    EXPECT_EQ(shows, 2);
}

TEST_F(OverTest, LevelTenWonAsksForARatingAfterItsStarsAndAThirdOfASecond) {
    won(10, 3, 50);
    // With the frame run in won this is about 3.27 s, and the next step ends at about 3.37 s, so
    // the request falls around three and a third seconds.
    advance(3.25f);
    EXPECT_EQ(count("showGameRateReq"), 0);
    advance(0.1f);
    EXPECT_EQ(count("showGameRateReq"), 1);
}

TEST_F(OverTest, TheButtonsOfTheSuccessPanelReachTheHost) {
    won(8, 2, 321);
    advance(0.5f);
    tap("bt_ranking");
    tap("bt_share");
    EXPECT_EQ(calls("rank").at(0).args, std::vector<HostValue>{HostValue(8)});
    // Sharing sends the score first and the level second, the reverse of updateScore.
    EXPECT_EQ(calls("shareScoreToFaceBook").at(0).args, (std::vector<HostValue>{321, 8}));
    EXPECT_EQ(calls("sendEvent").at(0).args, std::vector<HostValue>{HostValue("click_facebook")});
    EXPECT_EQ(purchaseAPI::getCurLives(), 5) << "a won round costs nothing";
}
