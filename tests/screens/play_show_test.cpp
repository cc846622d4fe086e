// What the play screen shows around the board: the level background and sky, the target
// overview and its fly-in, badges and stars, the mascot, the battle pet, the clouds, the
// buttons, the bonus bubbles, and the statics that must not outlive the screen.
#include "play_fixture.h"

#include <sys/stat.h>

#include <fstream>

#include "BuyGoldScene.h"
#include "DialogKit.h"
#include "NodeTags.h"
#include "PauseScene.h"
#include "RoundState.h"
#include "StageFileUtils.h"
#include "Utils.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Widget.h"
#include "purchase/purchaseAPI.h"

using namespace engine;
using namespace playtest;

namespace {

class PlayShowTest : public PlayScreenTest {
protected:
    Node* overview() const { return screen->getChildByTag(-1) ? nullptr : screen->m_target_layer; }
    Node* childAtZ(int z) const {
        for (Node* c : screen->getChildren())
            if (c->getLocalZOrder() == z) return c;
        return nullptr;
    }
    int effects(const std::string& name) const {
        // Counts exact file names since the recording was last cleared.
        int n = 0;
        for (const std::string& e : harness->audio().effectsPlayed()) n += e == name;
        return n;
    }
};

}  // namespace

TEST(PlayPictures, BackgroundByLevelAndSkyByHour) {
    // The pairs include the edges where the picture changes (20 to 21, 50 to 51, 85 to 86); out of
    // range, level 0 takes the first picture and 250 the last.
    const std::pair<int, const char*> levels[] = {
        {1, "bg_m1.jpg"},  {20, "bg_m1.jpg"}, {21, "bg_m2.jpg"},  {50, "bg_m2.jpg"}, {51, "bg_m3.jpg"},
        {85, "bg_m4.jpg"}, {86, "bg_m5.jpg"}, {100, "bg_m5.jpg"}, {0, "bg_m1.jpg"},  {250, "bg_m5.jpg"}};
    for (auto [level, picture] : levels) EXPECT_STREQ(GameScene::levelBackground(level), picture) << level;
    // Hour 0 has no picture and yields an empty string; the other pairs include the changes from 6
    // to 7 and 18 to 19.
    const std::pair<int, const char*> hours[] = {{0, ""},
                                                 {1, "game_bg_1.jpg"},
                                                 {6, "game_bg_1.jpg"},
                                                 {7, "game_bg_2.jpg"},
                                                 {13, "game_bg_3.jpg"},
                                                 {18, "game_bg_3.jpg"},
                                                 {19, "game_bg_4.jpg"},
                                                 {23, "game_bg_4.jpg"}};
    for (auto [hour, picture] : hours) EXPECT_STREQ(GameScene::skyPicture(hour), picture) << hour;
}

TEST_F(PlayShowTest, TheScreenStacksBackgroundBoardDisplayAndController) {
    openLevel(2);
    const auto& children = screen->getChildren();
    // Guards the indexing below; the order of the children is the order in which they are drawn,
    // from back to front.
    ASSERT_GE(children.size(), 4u);
    EXPECT_NE(dynamic_cast<Sprite*>(children[0]), nullptr);
    EXPECT_EQ(children[1], board);
    EXPECT_EQ(children[2], GameScene::rootNode);
    EXPECT_EQ(children[3], top);
    EXPECT_EQ(effects("start1.mp3"), 1);
    EXPECT_EQ(harness->audio().currentMusic(), "bgm.mp3");
    // the display covers the screen above the board, where new pieces drop in
    Node* topGroup = hud("top_group");
    Rect cover = topGroup->getBoundingBox();
    // 39 is half of a 78-unit cell, which takes the top row's centre to the board's edge; it holds
    // while the board is unscaled.
    float boardTop = cellPoint(static_cast<int>(board->getRow()) - 1, 0).y + 39;
    // The bounding box is in the coordinates of the display's root, so its lower edge is converted
    // before the comparison.
    EXPECT_NEAR(GameScene::rootNode->convertToWorldSpace(cover.origin).y, boardTop, 0.5);
    EXPECT_EQ(screen->m_coin_label->getString(), std::to_string(purchaseAPI::getCoinsCounts("coins")));
    purchaseAPI::rewardCoins("coins", 25);
    step();
    EXPECT_EQ(screen->m_coin_label->getString(), std::to_string(purchaseAPI::getCoinsCounts("coins")));
}

TEST_F(PlayShowTest, TheOverviewShowsTheTargetsThenTheyFlyToTheDisplay) {
    openLevel(12);  // two targets
    ASSERT_EQ(TopGame::m_target_num, 2);
    advance(0.6f);
    // The panel opens between 0.6 and 0.8 seconds after the start; checking both sides catches a
    // delay that changes either way.
    EXPECT_EQ(screen->m_target_layer, nullptr);
    advance(0.2f);
    Node* layer = screen->m_target_layer;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 1000000);
    ASSERT_NE(childAtZ(999999), nullptr);
    for (int g = 1; g <= 4; ++g) {
        Node* group = Utils::seekNodeByName(layer, "target_group_" + std::to_string(g));
        ASSERT_NE(group, nullptr);
        // The layer has a group for each number of targets from 1 to 4, and here group 2 alone may
        // show.
        EXPECT_EQ(group->isVisible(), g == 2) << g;
    }
    Node* group = Utils::seekNodeByName(layer, "target_group_2");
    for (int i = 0; i < 2; ++i) {
        auto* num = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(group, "num_" + std::to_string(i + 1)));
        ASSERT_NE(num, nullptr);
        EXPECT_EQ(num->getString(), std::to_string(TopGame::m_targets[i].count));
        auto* icon = dynamic_cast<Sprite*>(Utils::seekNodeByName(group, "target_icon_" + std::to_string(i + 1)));
        // The icon is compared by its displayed sprite frame, so a right number beside a wrong
        // picture still fails.
        EXPECT_TRUE(icon->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(
            DialogKit::targetIconFrame(TopGame::m_targets[i].type))));
    }
    EXPECT_FALSE(Utils::seekNodeByName(layer, "battle_num")->isVisible());
    // The display's own icons wait for the flyers: they are still hidden at 3.8 seconds and must
    // show by 4.3.
    EXPECT_FALSE(TopGame::m_target_sp[0]->isVisible());
    // touches are taken during the overview, once the board has settled
    advance(1.2f);
    int row = 0, col = 0;
    ASSERT_TRUE(findInnerCell(&row, &col));
    harness->touchDown(cellPoint(row, col));
    EXPECT_TRUE(screen->m_select_cell.has_value());
    harness->touchUp(cellPoint(row, col));
    advance(1.8f);  // 3.8 s: gone, the flyers are on their way
    EXPECT_EQ(screen->m_target_layer, nullptr);
    EXPECT_EQ(childAtZ(999999), nullptr);
    EXPECT_FALSE(TopGame::m_target_sp[0]->isVisible());
    advance(0.5f);
    EXPECT_TRUE(TopGame::m_target_sp[0]->isVisible());
    EXPECT_TRUE(TopGame::m_target_sp[1]->isVisible());
    EXPECT_TRUE(TopGame::m_target_lab[1]->isVisible());
    advance(0.5f);  // each landing closes the panel over its icon
    EXPECT_EQ(animationShown(screen->m_scene_timeline.get()), "close_frame");
}

TEST_F(PlayShowTest, ABattleOverviewShowsTheTotalOnly) {
    openLevel(10);
    advance(0.8f);
    Node* layer = screen->m_target_layer;
    ASSERT_NE(layer, nullptr);
    int total = 0;
    // Battle levels replace the single counts by their sum: targets of 20 and 15 would read 35.
    for (int i = 0; i < TopGame::m_target_num; ++i) total += TopGame::m_targets[i].count;
    auto* battle = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(layer, "battle_num"));
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->isVisible());
    EXPECT_EQ(battle->getString(), std::to_string(total));
    Node* group = Utils::seekNodeByName(layer, "target_group_" + std::to_string(TopGame::m_target_num));
    EXPECT_FALSE(Utils::seekNodeByName(group, "num_1")->isVisible());
    advance(3.5f);
    EXPECT_NE(animationShown(screen->m_scene_timeline.get()), "close_frame");
}

TEST_F(PlayShowTest, CatWormAndIceTargetsHaveTheirOwnIcons) {
    EXPECT_EQ(DialogKit::targetIconFrame(BOX_TYPE_CAT), "target_cat.png");
    EXPECT_EQ(DialogKit::targetIconFrame(BOX_TYPE_WORM), "target_worm.png");
    EXPECT_EQ(DialogKit::targetIconFrame(BOX_TYPE_ICE), "target_ice.png");
    EXPECT_EQ(DialogKit::targetIconFrame(3), "red_0.png");
    // A type without an icon gives an empty name instead of a frame that does not exist.
    EXPECT_EQ(DialogKit::targetIconFrame(99), "");
    // The names must also resolve in the sheets SetUp loaded, or the icons would be missing at run
    // time.
    for (int type : {BOX_TYPE_CAT, BOX_TYPE_WORM, BOX_TYPE_ICE})
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(DialogKit::targetIconFrame(type)), nullptr);
}

TEST_F(PlayShowTest, TargetCountsOutsideOneToFourAreLoggedAndSkipped) {
    // five targets: the overview has no group for them, the display shows the first four
    static _Target five[5] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
    // The arrays are static because the round keeps plain pointers to them, which must stay valid
    // as long as the screen reads them.
    static int scores[6] = {};
    ASSERT_TRUE(fillRoundState(2));
    // The targets are swapped in after fillRoundState and before openPrepared, since filling sets
    // its own and the screen is built from what it finds.
    TopGame::m_targets = five;
    TopGame::m_target_num = 5;
    TopGame::m_scores = scores;
    openPrepared();
    advance(0.8f);
    EXPECT_TRUE(harness->logged("level 2 has 5 targets; the overview shows none"));
    for (int g = 1; g <= 4; ++g)
        EXPECT_FALSE(Utils::seekNodeByName(screen->m_target_layer, "target_group_" + std::to_string(g))->isVisible());
    advance(3.0f);
    EXPECT_EQ(screen->m_target_layer, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(TopGame::m_target_sp[i]->isVisible()) << i;
        EXPECT_TRUE(TopGame::m_target_lab[i]->isVisible()) << i;
    }
    // Resetting comes first so that the next level does not start from the five targets.
    resetRoundState();
    openLevel(2);  // the next screen on a round state of its own
}

TEST_F(PlayShowTest, BadgesAndStarsFollowTheProgress) {
    openLevel(2);
    // Statuses 2, 3 and 4 light badges 1, 2 and 3, one at a time; status 1 clears them all.
    struct Case {
        int status;
        bool b1, b2, b3;
    } cases[] = {{2, true, false, false}, {3, false, true, false}, {4, false, false, true}, {1, false, false, false}};
    for (const Case& k : cases) {
        screen->showTargetsStatus(k.status);
        EXPECT_EQ(shown("target_status_1"), k.b1) << k.status;
        EXPECT_EQ(shown("target_status_2"), k.b2) << k.status;
        EXPECT_EQ(shown("target_status_3"), k.b3) << k.status;
    }
    screen->showTargetsStatus(3);
    screen->showTargetsStatus(7);  // unknown: unchanged
    EXPECT_TRUE(shown("target_status_2"));
    // Counting up to 4 includes a value past the last star: after 3 has lit them all, 4 must show
    // none.
    for (int n = 0; n <= 4; ++n) {
        screen->showTargetStars(n);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(shown("target_star_" + std::to_string(i)), n <= 3 && i <= n) << n << " " << i;
    }
    // the round controller drives them as the targets fill
    TopGame::m_scores[0] = TopGame::m_targets[0].count / 2;
    for (int i = 1; i < TopGame::m_target_num; ++i) TopGame::m_scores[i] = TopGame::m_targets[i].count / 2;
    // Scores at half of their counts put the round in the middle badge's range; updateScore() then
    // has to pass that on to the screen.
    top->updateScore();
    EXPECT_TRUE(shown("target_status_2"));
    for (int i = 0; i < TopGame::m_target_num; ++i) TopGame::m_scores[i] = TopGame::m_targets[i].count;
    top->updateScore();
    EXPECT_FALSE(shown("target_status_1") || shown("target_status_2") || shown("target_status_3"));
    EXPECT_TRUE(shown("target_star_1"));
    // The target objects are still up when the last target fills and go within 0.55 seconds, as
    // explode_frame takes over.
    EXPECT_TRUE(shown("targets_objs"));
    advance(0.55f);
    EXPECT_FALSE(shown("targets_objs"));
    EXPECT_EQ(animationShown(screen->m_scene_timeline.get()), "explode_frame");
}

TEST_F(PlayShowTest, TheMascotReturnsToItsBirdAfterEveryOneShot) {
    openLevel(2);
    ASSERT_NE(screen->m_girl, nullptr);
    EXPECT_EQ(screen->m_girl->getTag(), 100000);
    EXPECT_EQ(screen->m_girl->getParent(), hud("counting_bg"));
    // Before the first tick the timeline's range matches no named animation, so the helper returns
    // an empty string.
    EXPECT_EQ(animationShown(screen->m_girl_timeline.get()), "");
    advance(3.05f);
    EXPECT_EQ(animationShown(screen->m_girl_timeline.get()), "girl_bird");
    const std::pair<GIRL_ANIM_TYPE, const char*> shots[] = {{GIRL_NICTATION, "girl_nictation"},
                                                            {GIRL_MOUTH, "girl_mouth"},
                                                            {GIRL_HAIR, "girl_hair"},
                                                            {GIRL_SHAKE, "girl_shake"}};
    for (auto [type, name] : shots) {
        screen->showGirlAnimation(type);
        EXPECT_EQ(animationShown(screen->m_girl_timeline.get()), name);
        EXPECT_TRUE(screen->m_girl_timeline->isPlaying());
        advance(1.0f);
        // played once: over, unless the mascot's tick has gone back to the bird already
        EXPECT_TRUE(!screen->m_girl_timeline->isPlaying() ||
                    animationShown(screen->m_girl_timeline.get()) == "girl_bird")
            << name;
        // In total four seconds have passed since the shot, by which time the bird must be back.
        advance(3.0f);
        EXPECT_EQ(animationShown(screen->m_girl_timeline.get()), "girl_bird") << name;
    }
    screen->showGirlAnimation(GIRL_HAPPY);
    // Seven seconds cover more than the four that brought the bird back after a single shot, so a
    // loop that is replaced would be noticed.
    advance(7.0f);
    EXPECT_EQ(animationShown(screen->m_girl_timeline.get()), "girl_happy");  // looped: it stays
}

TEST_F(PlayShowTest, TheBattlePetIsPigOrSnailAndReactsToTheBoard) {
    struct Case {
        int level;
        const char* file;
    } cases[] = {{10, "pig.csb"}, {20, "snail.csb"}, {30, "pig.csb"}};
    for (const Case& k : cases) {
        openLevel(k.level);
        Node* holder = hud("battle_pet");
        // One child exactly: reopening a level must not leave a second pet in the holder.
        ASSERT_EQ(holder->getChildren().size(), 1u) << k.level;
        ASSERT_NE(screen->m_pet_timeline, nullptr);
        EXPECT_NE(screen->m_pet_timeline->getFileName().find(k.file), std::string::npos) << k.level;
        EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "eat");
        EXPECT_EQ(harness->audio().currentMusic(), "boss_bgm.mp3");
        EXPECT_TRUE(screen->isScheduled("GameScene::updateBattlePet"));
    }
    // level 30: dazed with its sound, back to normal after 3 s; a second call restarts the wait
    harness->audio().clear();
    screen->showBattleAnimation(BATTLE_DAZY, false);
    EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "dazy");
    EXPECT_EQ(effects("pig.mp3"), 1);
    advance(2.0f);
    screen->showBattleAnimation(BATTLE_DAZY, false);
    advance(2.0f);
    // Four seconds after the first call but two after the second: had the second not restarted the
    // 3-second wait, the pet would be normal by now.
    EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "dazy");
    advance(1.1f);
    EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "normal");
    // sleep stays; the tick does not replace a looped animation
    screen->showBattleAnimation(BATTLE_SLEEP, true);
    // Eleven seconds give the pet's scheduled tick time to fire, so a tick that ignored the loop
    // would show.
    advance(11.0f);
    EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "sleep");
    // a won round leaves it dazed and stops the tick
    TopGame::win = true;
    // The win flag is set before the call, because with it the pet must stay dazed instead of
    // returning to normal.
    screen->showBattleAnimation(BATTLE_DAZY, true);
    advance(5.1f);
    EXPECT_FALSE(screen->isScheduled("GameScene::updateBattlePet"));
    advance(6.0f);
    EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "dazy");
}

TEST_F(PlayShowTest, APlainLevelHasNoPet) {
    openLevel(2);
    EXPECT_TRUE(hud("battle_pet")->getChildren().empty());
    EXPECT_EQ(screen->m_pet_timeline, nullptr);
    EXPECT_FALSE(screen->isScheduled("GameScene::updateBattlePet"));
}

TEST_F(PlayShowTest, CloudsDriftAcrossAndWrapAround) {
    openLevel(2);
    Node* cloud = hud("cloud_2");
    ASSERT_NE(cloud, nullptr);
    Vec2 start = cloud->getPosition();
    // Clouds move 10 units a second: from x 300 the right edge at 800 is 50 seconds away.
    float toEdge = (800 - start.x) / 10;
    // Stopping 0.05 seconds early leaves the cloud half a unit short, within the tolerance of 1.5.
    advance(toEdge - 0.05f);
    EXPECT_NEAR(cloud->getPositionX(), 800, 1.5);
    // Crosses the edge: the cloud reappears near -800, so a position below -700 proves the wrap.
    advance(0.1f);
    EXPECT_LT(cloud->getPositionX(), -700);
    // The way back from -800 to x 300 takes 110 seconds; the 0.05 seconds passed since the wrap
    // add half a unit.
    advance((start.x + 800) / 10);
    EXPECT_NEAR(cloud->getPositionX(), start.x, 1.5);
    EXPECT_NEAR(cloud->getPositionY(), start.y, 1e-3);
}

TEST_F(PlayShowTest, TheTutorialGreysTheBarAndTheCoinButtonWaits) {
    openLevel(1);
    advance(3.8f);
    // A value of -1 would mean no tutorial is up, and the colour checks below would then test
    // nothing.
    ASSERT_NE(board->getH1BgZorder(), -1);  // the round start showed the tutorial
    EXPECT_EQ(hud("top_group")->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(screen->m_prop_icon[0]->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(hud("bottom_group")->getColor(), Color3B(255, 255, 255));
    // The callback is called directly, so the refusal is tested in the handler and not in the
    // button.
    screen->menuAddGoldCallback(nullptr);
    step(2);
    EXPECT_EQ(runningLayer<BuyGoldScene>(), nullptr);
    screen->setSceneSpriteGray(false);
    EXPECT_EQ(screen->m_prop_icon[0]->getColor(), Color3B(255, 255, 255));
}

TEST_F(PlayShowTest, CoinAndPauseButtonsOpenTheirScreens) {
    openLevel(9);
    advance(4.0f);
    auto* coins = dynamic_cast<ui::Widget*>(hud("btn_add_coin_add"));
    ASSERT_NE(coins, nullptr);
    harness->tap(coins->getParent()->convertToWorldSpace(coins->getPosition()));
    step(3);
    EXPECT_NE(runningLayer<BuyGoldScene>(), nullptr);
    EXPECT_GE(effects("btn_click.mp3"), 1);
    Director::getInstance()->popScene();
    step(3);
    auto* stop = dynamic_cast<ui::Widget*>(hud("btn_stop"));
    ASSERT_NE(stop, nullptr);
    // Kept to show that the tap on the pause button was not also taken as a move on the board.
    int moves = TopGame::m_moves;
    harness->tap(stop->getParent()->convertToWorldSpace(stop->getPosition()));
    step(2);
    EXPECT_NE(runningLayer<PauseScene>(), nullptr);
    EXPECT_EQ(TopGame::m_moves, moves);
    // the back key does nothing during a round
    Director::getInstance()->popScene();
    step(2);
    harness->key(EventKeyboard::KeyCode::KEY_BACK);
    step(2);
    // The screen's parent is its scene; being still the running one shows that the key opened and
    // closed nothing.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), screen->getParent());
}

TEST_F(PlayShowTest, TheStaticsGoWithTheScreen) {
    openLevel(2);
    EXPECT_EQ(GameScene::getGameScene(), screen);
    Director::getInstance()->replaceScene(Scene::create());
    // The old scene is let go over the next frames; after that screen points to nothing live, so
    // the checks read the statics alone.
    step(3);
    EXPECT_EQ(GameScene::getGameScene(), nullptr);
    EXPECT_EQ(GameScene::rootNode, nullptr);
}

TEST_F(PlayShowTest, TheBonusBubblesPayTheirBoosterAndRestartTheCount) {
    openLevel(2);
    Node* panel = SceneFile::createNode("OnlineBonus.csb");
    ASSERT_NE(panel, nullptr);
    panel->setPosition(Vec2(400, 640));
    screen->addChild(panel, 2000);
    // The panel is built and assigned by hand, because the callback finds its bubble and booster
    // nodes through m_online_panel.
    screen->m_online_panel = panel;
    int butterflies = purchaseAPI::getPropsNub("BUTTERFLY");
    Node* button = Utils::seekNodeByName(panel, "bubble_bt4");
    // The digit at the end of the button's name picks the slot: bubble_bt4 hides bubble_4, pays
    // the butterfly and hides prop_4.
    screen->menuClickPropCallback(button);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(Utils::seekNodeByName(panel, "bubble_4")->isVisible());
    advance(1.0f);
    EXPECT_EQ(purchaseAPI::getPropsNub("BUTTERFLY"), butterflies + 1);
    EXPECT_TRUE(harness->logged("click gamePropBuy"));
    EXPECT_FALSE(Utils::seekNodeByName(panel, "prop_4")->isVisible());
    int halos = 0;
    for (Node* c : panel->getChildren()) halos += c->getLocalZOrder() == 99;
    EXPECT_EQ(halos, 1);
    // a widget with a short name, and a tap with no panel, are refused
    Node* shortName = Node::create();
    shortName->setName("bub");
    screen->menuClickPropCallback(shortName);
    screen->menuOnlineCloseCallback(nullptr);
    EXPECT_EQ(screen->m_online_panel, nullptr);
    Node* late = Node::create();
    late->setName("bubble_bt2");
    // The name is well formed here, so it is the missing panel that refuses the tap.
    screen->menuClickPropCallback(late);
    EXPECT_TRUE(harness->logged("has no bonus to give"));
}

TEST_F(PlayShowTest, ThePopUpBuyButtonStoresTheHeldSlot) {
    openLevel(2);
    Node* popup = Node::create();
    screen->addChild(popup, 5000, tags::kPopup);
    // Slot 2 is put in hand; buying stores its count under p_tool_num_2 and then empties the hand.
    GameScene::m_tool_index = 2;
    screen->menuBuyCallback(nullptr);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("p_tool_num_2", 0), 3);
    EXPECT_EQ(GameScene::m_tool_index, 0);
    advance(0.4f);
    EXPECT_EQ(screen->getChildByTag(tags::kPopup), nullptr);
}

TEST_F(PlayShowTest, ADisplayWithoutItsNodesIsLoggedAndTheRoundStillPlays) {
    // a scene file of our own, found before the shipped one: nothing but an empty root
    std::string dir = harness->writablePath() + "override/";
    ::mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "GameScene.csb") << R"({"version": 1, "root": {"name": "GameScene", "size": [800, 1280]}})";
    // Paths are searched in order, so the empty scene wins while the other files still come from
    // the resources; it must be set before the level loads.
    FileUtils::getInstance()->setSearchPaths({dir, engine::testkit::Harness::resourcesDir()});
    openLevel(12);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(harness->logged("\"GameScene.csb\" has no node \"lab_game_coin\""));
    EXPECT_TRUE(harness->logged("\"GameScene.csb\" has no node \"prop1\""));
    EXPECT_EQ(screen->m_coin_label, nullptr);
    advance(5.0f);  // overview, fly-in, slot openings, mascot tick: nothing to find, nothing crashes
    // These calls work on display nodes that the empty scene lacks and have to return without
    // them.
    screen->showTargetsStatus(5);
    screen->showTargetStars(2);
    screen->ShakeBottle();
    screen->setSceneSpriteGray(true);
    screen->showGirlAnimation(GIRL_SHAKE);
    screen->menuPauseCallback(nullptr);
    step(2);
    // Pausing still opens its scene over the round, so it is popped before play goes on.
    Director::getInstance()->popScene();
    step(2);
    // Reaching a turn shows that the round start did not hang on a missing node.
    ASSERT_TRUE(waitForTurn());
    int row = 0, col = 0;
    ASSERT_TRUE(findInnerCell(&row, &col));
    harness->touchDown(cellPoint(row, col));
    EXPECT_TRUE(screen->m_select_cell.has_value());
    harness->touchUp(cellPoint(row, col));
}
