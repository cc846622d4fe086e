// The level-start dialog: what it shows of the round, play with and without a life, the
// extra-moves booster, close and the share buttons, all through taps on a stepped clock.
#include "DialogKit.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "StageFileUtils.h"
#include "TipScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"
#include "screens/dialogs_fixture.h"

using namespace engine;
using dialogs_test::DialogsTest;
using dialogs_test::text;

namespace {

// Opens the level-start dialog on prepared rounds, taps its nodes by name and checks the screen,
// TopGame's static state, the coins and lives, and the recorded host calls. Tests that need
// special targets call setRound and then show; the others go through openStartDialog. Pictures are
// compared through the shared frame and texture caches, where a node that is no sprite or a frame
// that is not found counts as a mismatch. What a tap does at once is checked right after it, while
// scene changes need the clock to be advanced first.
bool showsFrame(Node* node, const std::string& frame) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && f && sprite->isFrameDisplayed(f);
}

// Compares texture pointers. This works because the texture cache hands out the same object for a
// path it has already loaded.
bool showsPicture(Node* node, const std::string& file) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    return sprite && sprite->getTexture() &&
           sprite->getTexture() == Director::getInstance()->getTextureCache()->addImage(path);
}

class TipTest : public DialogsTest {
protected:
    // The dialog is the last child of the running scene. The cast gives null while another screen
    // runs, so use the result only when the start dialog is in front.
    TipScene* dialog() const { return dynamic_cast<TipScene*>(running()->getChildren().back()); }
    // The panels repeat the same child names, such as num_1 and target_icon_1, so the search has
    // to start inside the wanted panel.
    Node* inPanel(int panel, const std::string& name) const {
        return Utils::seekNodeByName(find("target_group_" + std::to_string(panel)), name);
    }
};

}  // namespace

TEST_F(TipTest, ShowsTheLevelItsTargetsInThePanelForTheirNumberAndTheStars) {
    struct Case {
        std::vector<_Target> targets;
        int stars;
    };
    // One case for each of the four panels, with star counts from 0 to 3 mixed in.
    const Case cases[] = {
        {{{3, 12}}, 0},
        {{{1, 20}, {7, 5}}, 2},
        {{{2, 9}, {15, 4}, {29, 6}}, 3},
        {{{1, 1}, {2, 2}, {3, 3}, {31, 14}}, 1},
    };
    for (const Case& c : cases) {
        setRound(7, c.targets);
        // Set before createScene, like the targets, because the dialog is built from this state.
        TopGame::m_star = c.stars;
        show(TipScene::createScene());
        int n = static_cast<int>(c.targets.size());
        SCOPED_TRACE(n);
        EXPECT_EQ(text(find("lab_level")), "7");
        // Exactly one panel may show: the one whose number equals the count of targets.
        for (int panel = 1; panel <= 4; ++panel) EXPECT_EQ(shown("target_group_" + std::to_string(panel)), panel == n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(text(inPanel(n, "num_" + std::to_string(i + 1))), std::to_string(c.targets[i].count));
            // ice (29) has no piece frame: it shows the play screen's ice icon
            const std::string frame = DialogKit::targetIconFrame(c.targets[i].type);
            EXPECT_NE(frame, "");
            // Without this, a dialog that really showed null.png would pass the frame comparison
            // below.
            EXPECT_NE(frame, "null.png");
            EXPECT_TRUE(showsFrame(inPanel(n, "target_icon_" + std::to_string(i + 1)), frame))
                << "target " << i + 1 << " type " << c.targets[i].type;
        }
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(shown("star" + std::to_string(k)), k <= c.stars);
    }
    EXPECT_FALSE(harness->logged("has no icon"));
    EXPECT_TRUE(harness->logged("Target icon name:little_chick.png"));
    EXPECT_TRUE(harness->logged("Target icon name:target_ice.png"));
}

TEST_F(TipTest, TargetCountsOutsideOneToFourAreLoggedAndShownAsFarAsThePanelsGo) {
    setRound(3, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    show(TipScene::createScene());
    EXPECT_TRUE(shown("target_group_4"));
    // The fifth target is dropped and the first four keep their places, so the last number is that
    // of target 4.
    EXPECT_EQ(text(inPanel(4, "num_4")), "4");
    EXPECT_TRUE(harness->logged("level 3 has 5 targets; the dialog shows the first 4"));

    setRound(3, {});
    show(TipScene::createScene());
    for (int panel = 1; panel <= 4; ++panel) EXPECT_FALSE(shown("target_group_" + std::to_string(panel)));
    EXPECT_TRUE(harness->logged("level 3 has 0 targets; the dialog shows none"));
}

TEST_F(TipTest, EveryLevelHasABackgroundAndLevelsOutsideTheTableTakeTheNearestIsland) {
    // Both sides of each change of island are listed: 20/21, 50/51, 70/71 and 85/86. Level 0 falls
    // back to the first picture and 150 to the last.
    const std::pair<int, const char*> cases[] = {{1, "bg_m1.jpg"},   {20, "bg_m1.jpg"}, {21, "bg_m2.jpg"},
                                                 {50, "bg_m2.jpg"},  {51, "bg_m3.jpg"}, {70, "bg_m3.jpg"},
                                                 {71, "bg_m4.jpg"},  {85, "bg_m4.jpg"}, {86, "bg_m5.jpg"},
                                                 {100, "bg_m5.jpg"}, {0, "bg_m1.jpg"},  {150, "bg_m5.jpg"}};
    for (const auto& c : cases) EXPECT_STREQ(DialogKit::levelBackgroundName(c.first), c.second) << c.first;
    // Level 150 once more through the dialog itself, so the fallback is checked on screen and not
    // only in the lookup.
    setRound(150, {{1, 3}});
    show(TipScene::createScene());
    EXPECT_TRUE(showsPicture(find("bg"), "bg_m5.jpg"));
}

TEST_F(TipTest, PlayWithALifeStartsTheRoundWithNoBoosterAndSpendsNothing) {
    openStartDialog(3);
    TopGame::m_init_tool[1] = INIT_TOOL_ADD_MOVES;  // left over from anywhere: play clears it
    int coins = purchaseAPI::getCoinsCounts("coins");
    tap("btn_play");
    ASSERT_EQ(count("gameLevelStart"), 1);
    EXPECT_EQ(calls("gameLevelStart")[0].args, std::vector<HostValue>{HostValue(3)});
    // The sum covers all three slots, so the code planted in slot 1 must be gone although no
    // booster was chosen in this dialog.
    EXPECT_EQ(TopGame::m_init_tool[0] + TopGame::m_init_tool[1] + TopGame::m_init_tool[2], 0);
    advance(0.5f);
    EXPECT_EQ(top(), "GameScene");
    EXPECT_EQ(scenes(), 1u);
    // Starting a round costs no life; it is the dialog of a lost round that takes one.
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), coins);
    EXPECT_EQ(effects("btn_click.mp3"), 1);
}

TEST_F(TipTest, PlayWithoutALifeOpensTheLivesShopOverTheDialog) {
    // Spent before the dialog opens, so it is built with no life left.
    spendAllLives();
    openStartDialog(3);
    tap("btn_play");
    tap("btn_play");  // twice before the shop shows: one shop
    advance(0.2f);
    EXPECT_EQ(top(), "GetLifeScene");
    // The shop lies over the dialog instead of replacing it, so closing it returns to the same
    // round.
    EXPECT_EQ(scenes(), 2u);
    EXPECT_EQ(count("gameLevelStart"), 0);
    tap("btn_close");  // the shop closes itself, 0.3 s after the tap
    advance(0.5f);
    EXPECT_EQ(top(), "TipScene");
    EXPECT_EQ(scenes(), 1u);
    // The lock that swallowed the second tap has to be released when the dialog comes back, or the
    // play button would stay dead.
    tap("btn_play");  // and opens again on the next tap
    advance(0.2f);
    EXPECT_EQ(top(), "GetLifeScene");
}

TEST_F(TipTest, PlayWithoutALifeInAnUnlimitedPeriodStartsTheRound) {
    spendAllLives();
    // Lives stay at zero here; only the unlimited period allows the start.
    startUnlimitedPeriod();
    ASSERT_TRUE(purchaseAPI::isInUnlimitedTime());
    openStartDialog(3);
    tap("btn_play");
    advance(0.5f);
    EXPECT_EQ(top(), "GameScene");
    EXPECT_EQ(count("gameLevelStart"), 1);
}

TEST_F(TipTest, TheExtraMovesChosenAndBoughtGiveThreeMovesOnTheBoardAfterOneAndAHalfSeconds) {
    openStartDialog(3);
    setCoins(100);
    tap("glass_ball");
    EXPECT_TRUE(dialog()->m_prop_tick[0]->isVisible());
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), 100) << "choosing spends nothing";
    tap("btn_play");
    // the play screen's set-up took the code at once and the board keeps the extra moves for later
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), 80);
    // Read after the tap on play, since the new round sets its own number of moves by then.
    int moves = TopGame::m_init_moves;
    // the board starts with the play screen, under the fade
    advance(1.4f);
    ASSERT_EQ(top(), "GameScene");
    EXPECT_EQ(TopGame::m_moves, moves);
    advance(0.15f);
    EXPECT_EQ(TopGame::m_moves, moves + 3);
}

TEST_F(TipTest, TheExtraMovesChosenButNoLongerPaidForGiveNothingAndOpenTheCoinShop) {
    openStartDialog(3);
    // Exactly the price of the booster, so choosing it still works before the coins are lowered.
    setCoins(20);
    tap("glass_ball");
    ASSERT_TRUE(dialog()->m_prop_tick[0]->isVisible());
    // the coins go elsewhere while the dialog waits (the lives shop, say)
    setCoins(5);
    tap("btn_play");
    // An unpaid booster must leave no code behind, or the next round would hand out the extra
    // moves for free.
    EXPECT_EQ(TopGame::m_init_tool[0], 0);
    EXPECT_EQ(count("gameLevelStart"), 0);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), 5);
    advance(0.2f);
    EXPECT_EQ(top(), "BuyGoldScene");
    tap("btn_close");  // the shop closes itself, 0.3 s after the tap
    advance(0.5f);
    EXPECT_EQ(top(), "TipScene");
    EXPECT_FALSE(dialog()->m_prop_tick[0]->isVisible()) << "the unpaid choice is dropped";
    tap("btn_play");
    advance(0.5f);
    EXPECT_EQ(top(), "GameScene");
    // The second play starts without the booster, so the 5 coins stay.
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), 5);
    EXPECT_EQ(TopGame::m_moves, TopGame::m_init_moves);
}

TEST_F(TipTest, TheBoosterCanBeChosenWithExactlyItsPriceAndOpensTheCoinShopBelowIt) {
    openStartDialog(3);
    // The price is read from the shop, so the test follows a change of it. The key speaks of two
    // moves, but the booster gives three on the board.
    int price = static_cast<int>(purchaseAPI::getPropPrice("ADD_TWO_MOVE"));
    // One coin short: no tick appears and the coin shop opens at once, without waiting for play.
    setCoins(price - 1);
    tap("glass_ball");
    EXPECT_FALSE(dialog()->m_prop_tick[0]->isVisible());
    advance(0.2f);
    EXPECT_EQ(top(), "BuyGoldScene");
    tap("btn_close");  // the shop closes itself, 0.3 s after the tap
    advance(0.5f);
    // Equality is enough to choose the booster; the comparison must not ask for more than the
    // price.
    setCoins(price);
    tap("glass_ball");
    EXPECT_TRUE(dialog()->m_prop_tick[0]->isVisible());
    tap("glass_ball");  // a second tap drops it
    EXPECT_FALSE(dialog()->m_prop_tick[0]->isVisible());
    tap("btn_play");
    EXPECT_EQ(TopGame::m_init_tool[0], 0);
    // Choosing and dropping again costs nothing, even when a round is started afterwards.
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), price);
}

TEST_F(TipTest, OnlyTheFirstSlotTakesABooster) {
    openStartDialog(3);
    EXPECT_FALSE(shown("tick"));
    Node* second = find("prop2");
    EXPECT_TRUE(Utils::seekNodeByName(second, "prop_locked")->isVisible());
    EXPECT_FALSE(Utils::seekNodeByName(second, "prop_unlock")->isVisible());
    Node* first = find("prop1");
    EXPECT_FALSE(Utils::seekNodeByName(first, "prop_locked")->isVisible());
    // Calls the handler directly for slot 2, with no sender. The handler must refuse the slot by
    // itself and not rely on the lock drawn over it.
    dialog()->menuToolCallback(nullptr, 2);
    for (Node* tick : dialog()->m_prop_tick) EXPECT_FALSE(tick->isVisible());
}

TEST_F(TipTest, ADoubleTapOnPlayOrCloseActsOnce) {
    openStartDialog(3);
    tap("btn_play");
    tap("btn_play");
    EXPECT_EQ(count("gameLevelStart"), 1);
    EXPECT_EQ(effects("btn_click.mp3"), 1);

    // A new dialog has its own lock, so close works although play was already tapped on the
    // earlier one.
    show(TipScene::createScene());
    // Drops the click of the play button and the dialog's opening sound, so the count below is
    // that of close alone.
    harness->audio().clear();
    tap("btn_close");
    tap("btn_close");
    EXPECT_EQ(effects("btn_click.mp3"), 1);
    advance(0.5f);
    EXPECT_EQ(top(), "LevelsScene");
    EXPECT_EQ(scenes(), 1u);
}

TEST_F(TipTest, TheShareButtonPromisesTenCoinsOnlyWhileABonusIsDueToday) {
    openStartDialog(3);
    EXPECT_TRUE(shown("bg_btn_bg_0_0"));
    tap("btn_share_f");
    // Called for its side effect, not its answer: it uses up today's bonus, so the next share
    // sends 0 instead of 10.
    UserInfo::hasShareBonusToday();
    tap("btn_share_f");
    std::vector<RecordedCall> shares = calls("shareGameToFaceBook");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].args, std::vector<HostValue>{HostValue(10)});
    EXPECT_EQ(shares[1].args, std::vector<HostValue>{HostValue(0)});
    EXPECT_EQ(count("sendEvent"), 2);
    EXPECT_EQ(calls("sendEvent")[0].args, std::vector<HostValue>{HostValue("click_facebook_bonus")});

    show(TipScene::createScene());
    EXPECT_FALSE(shown("bg_btn_bg_0_0"));
    // The whole number of host calls is compared, because this button may play its click but must
    // not reach the host in any way. The 3 clicks below are two from btn_share_f and one from
    // here.
    size_t before = host->calls().size();
    tap("btn_share_g");
    EXPECT_EQ(host->calls().size(), before);
    EXPECT_EQ(effects("btn_click.mp3"), 3);
}

TEST_F(TipTest, ThePlayButtonWobblesOnTheTimelineOfTheDialog) {
    openStartDialog(3);
    Node* play = find("btn_play");
    EXPECT_GT(play->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(find("bg_group")->getScale(), 1.0f);
    // The sound and the advert banner call belong to opening the dialog, so one opening gives one
    // of each.
    EXPECT_EQ(effects("popup.mp3"), 1);
    EXPECT_EQ(count("showAd"), 1);
}
