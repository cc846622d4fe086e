// The end of a round: harvest banner, the five-moves offer, the failure title, stored progress.
#include <fstream>
#include <iterator>
#include <mutex>

#include "BaseData.h"
#include "BoardFixture.h"
#include "StageFileUtils.h"
#include "Utils.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"

using namespace engine;
using namespace board_test;

namespace {

// The host's side: every call is written down.
class Recorder : public HostPlatform {
public:
    // Says yes for every class, method and signature, so a caller that checks first goes on to
    // make its call.
    bool hasStaticMethod(const std::string&, const std::string&, const std::string&) override { return true; }
    // Keeps the method name and the arguments and drops the class and signature, so methods of the
    // same name in two classes would be counted together.
    void callStaticVoidMethod(const HostMethodInfo& m, const std::vector<HostValue>& args) override {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({m.methodName, args});
    }
    // The whole argument list must match in order and value: {"ADD_FIVE_LIVES", 1, 90} does not
    // count a call made with 1 and 0. An expected count of 1 therefore checks the amounts as well.
    int count(const std::string& method, const std::vector<HostValue>& args) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& c : calls) n += c.first == method && c.second == args;
        return n;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, std::vector<HostValue>>> calls;
};

// A play screen with an economy and a recording host. The host goes in after the base set-up and
// comes out before the base tear-down, so calls made during either are not in the list.
class EndRoundTest : public EconomyPlayTest {
protected:
    void SetUp() override {
        EconomyPlayTest::SetUp();
        host_ = std::make_shared<Recorder>();
        HostBridge::setHost(host_);
    }
    void TearDown() override {
        HostBridge::setHost(nullptr);
        EconomyPlayTest::TearDown();
    }
    // Greens and yellows alternate, so no three stand in line and nothing clears by itself. The
    // single target asks for 4, the count reachTargets writes.
    BoardSketch small() {
        BoardSketch plan;
        plan.rows = {"g y g", "y g y", "g y g"};
        plan.targets = {{3, 4}};
        return plan;
    }
    // Wins without clearing a piece: the count is written straight into the round state, then
    // updateScore brings the stars up to date, which a bare write to scores does not do.
    void reachTargets() {
        scores[0] = 4;
        top->updateScore();
    }
    // First direct child at that z order, or null. The harvest banner and the offer's panel both
    // use 1000, so the tests tell the panel by m_buy_panel instead.
    Node* child(Node* parent, int z) {
        for (Node* n : parent->getChildren())
            if (n->getLocalZOrder() == z) return n;
        return nullptr;
    }
    // Name of the child added or sorted last in the running scene, "" when there is no scene or it
    // is empty. A scene change needs some frames first, hence the steps before each use.
    std::string runningLayer() {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return "";
        return scene->getChildren().back()->getName();
    }
    // Taps the widget at its anchor point in world coordinates, so a panel must have finished
    // sliding in before its buttons are tapped. A failed ASSERT here leaves this helper, not the
    // calling test.
    void tapWidget(Node* root, const char* name) {
        Node* w = Utils::seekNodeByName(root, name);
        ASSERT_NE(w, nullptr) << name;
        harness->tap(w->convertToWorldSpaceAR(Vec2::ZERO));
    }
    int coins() { return purchaseAPI::getCoinsCounts("coins"); }
    // The default tells a missing key from a stored zero: the tests of lost rounds pass -1 and
    // expect it back.
    int stored(const char* key, int def) { return StageFileUtils::getIntegerDataFromSD(key, def); }
    // Built from the current m_level, so it has to be read after the round is open.
    std::string levelKey() { return "SD_LEVEL_SCORE_1_" + std::to_string(TopGame::m_level); }
    std::shared_ptr<Recorder> host_;
};

}  // namespace

TEST_F(EndRoundTest, WonWithMovesLeftShowsTheBannerThenTheResult) {
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 12;
    reachTargets();
    EXPECT_EQ(TopGame::m_star, 1);
    // Six frames are 0.1 s, enough for one tick of the round controller. The tests below count its
    // state changes in such steps.
    step(6);
    EXPECT_TRUE(TopGame::win);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_WAIT);
    Node* banner = child(top, 1000);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(animationShown(screen->m_girl_timeline.get()), "girl_happy");
    EXPECT_EQ(harness->audio().currentMusic(), "passbg.mp3");
    // 8 is the number of moves used: 20 given less the 12 left.
    EXPECT_EQ(host_->count("sendEvent", {"zfinish_moves_stage_" + std::to_string(TopGame::m_level), 8}), 1);
    // The status is still WAIT 2.9 s after the banner is found, and by 3.05 s the banner is gone.
    advance(2.9f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_WAIT);
    advance(0.15f);
    EXPECT_EQ(child(top, 1000), nullptr);
    // 21, then the sweep: one special a piece, 0.32 s each, for the nine pieces of the
    // board; then their firings and a last cascade; 22, 23 and the result dialog
    advance(9 * 0.32f - 0.1f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_WAIT);
    // The last cascade depends on how the random refill falls, so its length is polled in steps of
    // 0.05 s, for 10 s at most, instead of being fixed.
    float waited = 0;
    for (; waited < 10 && KernelGame::status != GAME_STATUS_RESULT_SHOWN; waited += 0.05f) advance(0.05f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    // The harvest has used up the 12 moves that were left.
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_EQ(stored(levelKey().c_str(), 0), 1);
    EXPECT_EQ(stored("SD_CURR_LEVEL_1.0", 1), TopGame::m_level + 1);
    advance(0.3f);
    EXPECT_EQ(runningLayer(), "OverScene");
}

// Broken ice is credited without a refresh; a round won that way still earns its stars.
TEST_F(EndRoundTest, AWinByCreditsWithoutRefreshStillEarnsItsStars) {
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 12;
    scores[0] = 4;  // as a broken ice credits: the count only
    EXPECT_EQ(TopGame::m_star, 0);
    step(6);
    EXPECT_TRUE(TopGame::win);
    // updateScore was not called by the test, so the star has to be worked out on the way to the
    // win; otherwise the round would be stored with 0.
    EXPECT_EQ(TopGame::m_star, 1);
    for (float waited = 0; waited < 20 && KernelGame::status != GAME_STATUS_RESULT_SHOWN; waited += 0.05f)
        advance(0.05f);
    EXPECT_EQ(stored(levelKey().c_str(), 0), 1);
}

TEST_F(EndRoundTest, WonOnTheLastMoveGoesStraightToTheResult) {
    open(small(), 20);
    settleRound();
    // Set before the targets are reached: with no move left there is nothing to harvest, so the
    // status goes to PLAY_OVER instead of WAIT, with no banner and no event to the host.
    TopGame::m_moves = 0;
    reachTargets();
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAY_OVER);
    EXPECT_TRUE(TopGame::win);
    EXPECT_EQ(child(top, 1000), nullptr);
    EXPECT_TRUE(host_->calls.empty());
    // One state a tick: PLAY_OVER, RESULT_NEXT, RESULT_SHOWN, so the result is up 18 frames after
    // the win.
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_NEXT);
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_EQ(stored(levelKey().c_str(), 0), 1);
}

TEST_F(EndRoundTest, OfferWaitsForAQuietBoard) {
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 0;
    // The delay moves nothing, but a running action on one piece is enough to hold the offer back.
    at(0, 0)->runAction(DelayTime::create(1.0f));
    advance(0.5f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAYING);
    EXPECT_EQ(top->m_buy_panel, nullptr);
    at(0, 0)->stopAllActions();
    at(0, 1)->setActionType(BOX_ACTION_CLEAR);  // something still marked: the offer waits
    step(6);
    EXPECT_EQ(top->m_buy_panel, nullptr);
    at(0, 1)->setActionType(BOX_ACTION_NONE);
    step(7);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_WAIT);
    ASSERT_NE(top->m_buy_panel, nullptr);
    EXPECT_FALSE(TopGame::win);
    EXPECT_EQ(top->m_buy_panel->getLocalZOrder(), 1000);
    // One below the panel's 1000, so the layer darkens the round but not the offer.
    EXPECT_EQ(top->m_dark_layer->getLocalZOrder(), 999);
    EXPECT_EQ(top->m_dark_layer->getOpacity(), 190);
}

TEST_F(EndRoundTest, OfferBoughtGrantsFiveMovesOnce) {
    // Adds the difference, so the balance is 200 whatever the configuration starts with.
    purchaseAPI::rewardCoins("coins", 200 - coins());
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 0;
    int initMoves = TopGame::m_init_moves;
    step(6);
    ASSERT_NE(top->m_buy_panel, nullptr);
    auto* gold = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(top->m_buy_panel, "txt_gold"));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getString(), "200");
    // the play-on button says what the tap below takes
    auto* price = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(top->m_buy_panel, "txt_price"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "90");
    advance(0.5f);  // slid in
    Node* panel = top->m_buy_panel;
    tapWidget(panel, "bt_playon");
    tapWidget(panel, "bt_playon");  // a second press while it leaves
    // Two presses, one charge: 200 - 90 = 110, and one report to the host.
    EXPECT_EQ(coins(), 110);
    EXPECT_EQ(host_->count("gamePropUse", {"ADD_FIVE_LIVES", 1, 90}), 1);
    // Coins go at the press, but the moves come once the panel has left: still 0 here, 5 a tenth
    // of a second later.
    advance(0.45f);
    EXPECT_EQ(TopGame::m_moves, 0);
    advance(0.1f);
    EXPECT_EQ(TopGame::m_moves, 5);
    // The round's total grows with each purchase, by 5 now and by 10 after the second.
    EXPECT_EQ(TopGame::m_init_moves, initMoves + 5);
    EXPECT_EQ(TopGame::lab_moves_times->getString(), "5");
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAYING);
    EXPECT_EQ(top->m_buy_panel, nullptr);
    EXPECT_EQ(child(top, 999), nullptr);

    // running out again opens the offer again
    TopGame::m_moves = 0;
    step(7);
    ASSERT_NE(top->m_buy_panel, nullptr);
    advance(0.5f);
    tapWidget(top->m_buy_panel, "bt_playon");
    advance(0.6f);
    EXPECT_EQ(TopGame::m_moves, 5);
    EXPECT_EQ(TopGame::m_init_moves, initMoves + 10);
    // The second offer charges the same price again: 110 - 90 = 20.
    EXPECT_EQ(coins(), 20);
}

TEST_F(EndRoundTest, OfferDeclinedShowsTheFailureTitle) {
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 0;
    step(6);
    ASSERT_NE(top->m_buy_panel, nullptr);
    advance(0.5f);
    // Empties the log of sounds, so that the exact comparison after the tap sees the click alone.
    harness->audio().clear();
    tapWidget(top->m_buy_panel, "bt_endgame");
    EXPECT_EQ(harness->audio().effectsPlayed(), std::vector<std::string>{"btn_click.mp3"});
    advance(0.2f);
    EXPECT_EQ(top->m_buy_panel, nullptr);
    EXPECT_EQ(harness->audio().effectsPlayed().back(), "popup.mp3");
    // the mascot cries on the title: her own frames, 0.1 s each, over the timeline's rocking
    auto* girl = dynamic_cast<Sprite*>(Utils::seekNodeByName(top, "cry_girl"));
    ASSERT_NE(girl, nullptr);
    advance(0.25f);
    EXPECT_TRUE(girl->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("girl_cry_03.png")));
    // the panel's 0.2 s, then the title's 0.2 s in, 1.5 s still and 0.15 s out
    int frames = 12 + 15;
    // The count starts at 27 because 0.2 s and 0.25 s, 12 and 15 frames, have already passed since
    // the tap. The stages add up to 0.2 + 0.2 + 1.5 + 0.15 = 2.05 s, or 123 frames; the limit of
    // 400 ends the loop if the status stays at WAIT.
    while (KernelGame::status == GAME_STATUS_WAIT && frames < 400) {
        step();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 2.05, 1.5 / 60);
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_FALSE(TopGame::win);
    EXPECT_EQ(stored(levelKey().c_str(), -1), -1);
    EXPECT_EQ(stored("SD_CURR_LEVEL_1.0", -1), -1);
    advance(0.3f);
    EXPECT_EQ(runningLayer(), "OverScene");
}

TEST_F(EndRoundTest, ShortOfCoinsOpensTheShopAndKeepsTheOffer) {
    // The amount may be negative; either way the balance ends at 10, below the price of 90.
    purchaseAPI::rewardCoins("coins", 10 - coins());
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 0;
    step(6);
    advance(0.5f);
    // Holds a reference while the shop is open, so the later comparison is with the same live
    // panel and not with a reused address.
    RefPtr<Node> panel = top->m_buy_panel;
    tapWidget(panel, "bt_playon");
    step(4);  // through the fade of 0 s
    EXPECT_EQ(runningLayer(), "BuyGoldScene");
    EXPECT_EQ(coins(), 10);
    purchaseAPI::rewardCoins("coins", 500);
    tapWidget(Director::getInstance()->getRunningScene(), "btn_close");  // the shop closes itself
    advance(0.5f);
    EXPECT_EQ(top->m_buy_panel, panel.get());
    auto* gold = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(panel, "txt_gold"));
    EXPECT_EQ(gold->getString(), "10");  // read once, when the offer opened
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_WAIT);
}

TEST_F(EndRoundTest, AddGoldButtonOpensTheShop) {
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 0;
    step(6);
    advance(0.5f);
    tapWidget(top->m_buy_panel, "btn_add_gold");
    step(4);
    EXPECT_EQ(runningLayer(), "BuyGoldScene");
}

TEST_F(EndRoundTest, RefusedPurchaseGrantsNothing) {
    // an economy without props takes nothing, so it must give nothing
    purchase::resetEconomyState();
    std::string source;
    {
        std::ifstream in(testkit::Harness::sourceDir() + "content/economy/e_c.json");
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t at = source.find("\"PropSystem\"");
    ASSERT_NE(at, std::string::npos);
    // Searching from "PropSystem" switches off that system and not an earlier one. The 14 below is
    // the length of the text "active": true with its quotes.
    size_t active = source.find("\"active\": true", at);
    source.replace(active, 14, "\"active\": false");
    std::string path = harness->writablePath() + "maps/e_c_noprops.json";
    std::ofstream(path) << BaseData::saveData(source.data(), static_cast<unsigned>(source.size()));
    purchaseAPI::initPurchaseSystem(path, "default1.png");
    open(small(), 20);
    settleRound();
    TopGame::m_moves = 0;
    step(6);
    advance(0.5f);
    tapWidget(top->m_buy_panel, "bt_playon");
    advance(1.0f);
    EXPECT_EQ(TopGame::m_moves, 0);
    EXPECT_TRUE(harness->logged("the five extra moves could not be bought"));
    EXPECT_EQ(host_->count("gamePropUse", {"ADD_FIVE_LIVES", 1, 0}), 0);
}

TEST_F(EndRoundTest, ThePlayOnButtonShowsThePriceTheEconomyCharges) {
    // a price with a fraction is truncated; the dearest a configuration may set is out of reach
    const struct {
        const char* price;
        const char* shown;
        int coinsLeft;
    } cases[] = {{"35.9", "35", 200 - 35}, {"1000000000", "1000000000", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        // gtest runs SetUp before the body and TearDown after it, so each pass closes the round
        // before it and opens a fresh one, and the pairs stay balanced.
        TearDown();
        SetUp();
        purchase::resetEconomyState();
        std::string source;
        {
            std::ifstream in(testkit::Harness::sourceDir() + "content/economy/e_c.json");
            source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        size_t at = source.find("\"ADD_FIVE_MOVE\"");
        ASSERT_NE(at, std::string::npos);
        // Starts at the entry of the five moves, so another item with the same price is left
        // alone. The 13 replaced characters are "price": "90" with its quotes.
        size_t price = source.find("\"price\": \"90\"", at);
        ASSERT_NE(price, std::string::npos);
        source.replace(price, 13, std::string("\"price\": \"") + c.price + "\"");
        std::string path = harness->writablePath() + "maps/e_c_price.json";
        std::ofstream(path) << BaseData::saveData(source.data(), static_cast<unsigned>(source.size()));
        purchaseAPI::initPurchaseSystem(path, "default1.png");
        purchaseAPI::rewardCoins("coins", 200 - coins());
        open(small(), 20);
        settleRound();
        TopGame::m_moves = 0;
        step(6);
        ASSERT_NE(top->m_buy_panel, nullptr);
        auto* label = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(top->m_buy_panel, "txt_price"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.shown);
        advance(0.5f);
        tapWidget(top->m_buy_panel, "bt_playon");
        advance(1.0f);
        // The label and the charge have to agree: 35.9 shows 35 and leaves 165, while 1000000000
        // is more than the 200 held and takes nothing.
        EXPECT_EQ(coins(), c.coinsLeft);
    }
}

TEST_F(EndRoundTest, StoredProgressOnlyRises) {
    open(small(), 20);
    settleRound();
    // Both stored values lie above what this win would write, one star and the level after
    // m_level, so a plain overwrite would show.
    StageFileUtils::saveIntegerDataToSD(levelKey().c_str(), 3);
    StageFileUtils::saveIntegerDataToSD("SD_CURR_LEVEL_1.0", 5000);
    TopGame::m_moves = 0;
    reachTargets();
    // Covers the three ticks of 0.1 s from the win to the result, with one to spare.
    advance(0.4f);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_EQ(stored(levelKey().c_str(), 0), 3);
    EXPECT_EQ(stored("SD_CURR_LEVEL_1.0", 1), 5000);
}

TEST_F(EndRoundTest, WinningTheLastLevelUnlocksOneMore) {
    open(small(), 20);
    settleRound();
    // Changed after the round is open, so no map of level 100 has to be loaded; toOverScene is
    // then called directly, without the ticks that lead to it.
    TopGame::m_level = 100;
    TopGame::win = true;
    TopGame::m_star = 2;
    top->toOverScene();
    EXPECT_EQ(stored("SD_LEVEL_SCORE_1_100", 0), 2);
    EXPECT_EQ(stored("SD_CURR_LEVEL_1.0", 1), 101);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
}

TEST_F(EndRoundTest, LostRoundStoresNothing) {
    open(small(), 20);
    settleRound();
    // as a bomb fruit's explosion leaves it: lost, the result next
    TopGame::win = false;
    // Stars are left over on purpose: win decides whether anything is stored, not the star count.
    TopGame::m_star = 2;
    KernelGame::status = GAME_STATUS_RESULT_NEXT;
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_SHOWN);
    EXPECT_EQ(stored(levelKey().c_str(), -1), -1);
    // The controller's timer has stopped with the result, so no later tick can handle the end of
    // the round again.
    EXPECT_FALSE(top->isScheduled("TopGame::updateTimes"));
}

TEST_F(EndRoundTest, PlayOverLeadsToTheResultWhateverTheOutcome) {
    open(small(), 20);
    settleRound();
    TopGame::win = false;
    // A lost round in the state a win on the last move passes through; the tick moves on without
    // regard to win.
    KernelGame::status = GAME_STATUS_PLAY_OVER;
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_NEXT);
}

TEST_F(EndRoundTest, NothingHappensWhileTheBoardIsBusy) {
    open(small(), 20);
    settleRound();
    KernelGame::status = GAME_STATUS_PLAY_OVER;
    KernelGame::do_clear_status = 2;
    // Two ticks pass and the status stays, as a cascade step is still set. Once it is back at 0, a
    // single tick moves on.
    step(12);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_PLAY_OVER);
    KernelGame::do_clear_status = 0;
    step(6);
    EXPECT_EQ(KernelGame::status, GAME_STATUS_RESULT_NEXT);
}
