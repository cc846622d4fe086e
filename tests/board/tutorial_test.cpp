// The tutorial hand: the walk over the map's tutorial objects, the cells a step lifts
// above its dark layer (the only ones the player may touch), the finger's path, the tips.
#include <fstream>

#include "BaseData.h"
#include "ClearFixture.h"
#include "NodeTags.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"

using namespace engine;
using namespace board_test;

namespace {

class TutorialTest : public PlayTest {
protected:
    // A tutorial file of our own, found before the shipped one.
    void writeTips(const std::string& json) {
        std::string encoded = BaseData::saveData(json.data(), static_cast<unsigned int>(json.size()));
        std::ofstream(harness->writablePath() + "maps/e_t.json") << encoded;
    }
    std::string tipsFor(int level, const std::string& tips) {
        return "{\"level" + std::to_string(level - 1) + "\": {" + tips + "}}";
    }
    // Pieces above the dark layer: the ones the play screen lets the player touch.
    std::string touchable() const {
        std::string out;
        int z = board->getH1BgZorder();
        for (int r = static_cast<int>(board->getRow()) - 1; r >= 0; --r) {
            for (int c = 0; c < board->getCol(); ++c) out += at(r, c) && at(r, c)->getLocalZOrder() > z ? 'o' : '.';
            if (r) out += '\n';
        }
        return out;
    }
    Vec2 onScreen(int row, int col) const {
        return screen->convertToNodeSpace(board->convertToWorldSpace(board->getPoint(row, col) + Vec2(38, -38)));
    }
    Node* holder() const { return screen->getChildByTag(tags::kTutorialHolder); }
    Label* tipLabel() const {
        Node* h = holder();
        if (!h) return nullptr;
        for (Node* n : h->getChildren())
            if (n->getLocalZOrder() == zorder::kTutorialText) return dynamic_cast<Label*>(n);
        return nullptr;
    }
    Node* mascot() const {
        Node* h = holder();
        if (!h) return nullptr;
        for (Node* n : h->getChildren())
            if (n->getLocalZOrder() == zorder::kTutorialMascot) return n;
        return nullptr;
    }
};

}  // namespace

TEST_F(TutorialTest, StepsFollowTheMapAndLiftTheirCells) {
    BoardSketch plan;
    // step 6 (codes 11x) at the bottom, step 8 (13x) on top; no step 7
    plan.rows = {"g y A y", "y g y g", "S T U y", "g y g y"};
    plan.legend = {{'S', {35, 110}}, {'T', {36, 112}}, {'U', {26, 35, 110}}, {'A', {35, 134}}};
    plan.targets = {{3, 5}};
    open(plan);
    writeTips(tipsFor(TopGame::m_level,
                      "\"tip_110\": {\"role_pos\": \"{100,200}\", \"tip_pos\": \"{300,400}\", "
                      "\"txt\": \"Swap them!\"}"));
    settleRound();
    EXPECT_EQ(board->getH1BgZorder(), -1);
    advance(2.45f);  // the target overview ends and starts the tutorial
    EXPECT_EQ(board->m_help_step, 6);
    // the first object of the group in map order names the tip: 110 at (1, 0)
    ASSERT_NE(tipLabel(), nullptr);
    EXPECT_EQ(tipLabel()->getString(), "Swap them!");
    EXPECT_EQ(tipLabel()->getPosition(), Vec2(300, 400));
    ASSERT_NE(mascot(), nullptr);
    EXPECT_EQ(mascot()->getPosition(), Vec2(100, 400));
    EXPECT_EQ(touchable(), "....\n....\nooo.\n....");
    EXPECT_GT(cell(1, 2)->getIce()->getLocalZOrder(), board->getH1BgZorder());  // the ice is lifted too
    auto* layer = dynamic_cast<LayerColor*>(board->m_help_layer.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getOpacity(), 190);
    EXPECT_EQ(hud("top_group")->getColor(), Color3B(166, 166, 166));
    // the finger starts on the cell of 112 and moves down, there and back
    RefPtr<Node> finger = board->m_help_finger;
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->getLocalZOrder(), 10001);
    Vec2 start = onScreen(1, 1);
    EXPECT_NEAR(finger->getPositionX(), start.x, 0.01);
    EXPECT_NEAR(finger->getPositionY(), start.y, 0.01);
    advance(1.3f);
    EXPECT_NEAR(finger->getPositionY(), start.y - 100, 1);
    advance(1.5f);
    EXPECT_NEAR(finger->getPositionY(), start.y, 1);

    // the next cascade removes the step at its first step; its end shows the next one
    board->clearHelp();
    EXPECT_EQ(board->getH1BgZorder(), -1);
    EXPECT_EQ(holder(), nullptr);
    EXPECT_EQ(finger->getParent(), nullptr);
    EXPECT_EQ(hud("top_group")->getColor(), Color3B(255, 255, 255));
    board->help();
    EXPECT_EQ(board->m_help_step, 8);
    EXPECT_EQ(tipLabel(), nullptr);  // no tip for 134: the step shows without mascot and text
    EXPECT_EQ(touchable(), "..o.\n....\n....\n....");
    Vec2 top = onScreen(3, 2);
    advance(1.3f);
    EXPECT_NEAR(board->m_help_finger->getPositionX(), top.x + 100, 1);  // 4: to the right
    board->clearHelp();
    board->help();
    EXPECT_EQ(board->m_help_step, 9);
    EXPECT_EQ(board->getH1BgZorder(), -1);
    board->help();
    EXPECT_EQ(board->m_help_step, 10);
}

TEST_F(TutorialTest, ALevelWithoutTutorialObjectsShowsNothing) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    open(plan);
    settleRound();
    board->help();
    EXPECT_EQ(board->m_help_step, 9);
    EXPECT_EQ(board->getH1BgZorder(), -1);
    EXPECT_EQ(holder(), nullptr);
    board->clearHelp();  // un-greys all the same
    EXPECT_EQ(hud("top_group")->getColor(), Color3B(255, 255, 255));
}

TEST_F(TutorialTest, BoosterStepsTakeTheirTurnAndShowNothing) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "B y T"};
    plan.legend = {{'B', {35, 102}}, {'T', {36, 121}}};
    open(plan);
    settleRound();
    board->help();
    EXPECT_EQ(board->m_help_step, 2);  // the prop help counts as shown already
    EXPECT_EQ(board->getH1BgZorder(), -1);
    board->help();
    EXPECT_EQ(board->m_help_step, 7);
    EXPECT_NE(board->getH1BgZorder(), -1);
    EXPECT_EQ(touchable(), "...\n...\n..o");
}

TEST_F(TutorialTest, BaseCodesAloneLeaveTheFingerStill) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "P P y"};
    plan.legend = {{'P', {35, 120}}};
    open(plan);
    settleRound();
    board->help();
    EXPECT_EQ(board->m_help_step, 7);
    EXPECT_EQ(touchable(), "...\n...\noo.");
    RefPtr<Node> finger = board->m_help_finger;
    Vec2 start = onScreen(-1, -1);
    advance(1.0f);
    EXPECT_NEAR(finger->getPositionX(), start.x, 0.01);
    EXPECT_NEAR(finger->getPositionY(), start.y, 0.01);
}

TEST_F(TutorialTest, AnIncompleteTipShowsTheStepAlone) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "S y g"};
    plan.legend = {{'S', {35, 113}}};
    open(plan);
    writeTips(tipsFor(TopGame::m_level, "\"tip_113\": {\"role_pos\": \"{100,200}\", \"txt\": \"No place\"}"));
    settleRound();
    board->help();
    EXPECT_NE(board->getH1BgZorder(), -1);
    EXPECT_NE(holder(), nullptr);
    EXPECT_EQ(tipLabel(), nullptr);
    EXPECT_EQ(mascot(), nullptr);
    EXPECT_TRUE(harness->logged("tutorial tip 113 is incomplete"));
    // a file that is not JSON at all goes to the host's error log
    board->clearHelp();
    board->m_help_step = 0;
    writeTips("{not json");
    board->help();
    EXPECT_TRUE(harness->logged("function:initHelpRole line:660"));
    EXPECT_EQ(tipLabel(), nullptr);
}

TEST_F(TutorialTest, ALongTipStaysInsideTheScreen) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "S y g"};
    plan.legend = {{'S', {35, 113}}};
    open(plan);
    const std::string cases[] = {"Clear bomb fruits before they pop!",
                                 "A tip far longer than any screen is wide, which has to wrap onto more lines"};
    for (const std::string& txt : cases) {
        writeTips(tipsFor(TopGame::m_level,
                          "\"tip_113\": {\"role_pos\": \"{100,200}\", \"tip_pos\": \"{470,1040}\", "
                          "\"txt\": \"" +
                              txt + "\"}"));
        board->clearHelp();
        board->m_help_step = 0;
        board->help();
        Label* label = tipLabel();
        ASSERT_NE(label, nullptr) << txt;
        Rect box = label->getBoundingBox();
        Vec2 low = label->getParent()->convertToWorldSpace(box.origin);
        Vec2 high = label->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
        EXPECT_GE(low.x, 0) << txt;
        EXPECT_LE(high.x, Director::getInstance()->getVisibleSize().width) << txt;
    }
}

TEST_F(TutorialTest, AnObjectOutsideTheBoardIsLeftOut) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "S y g"};
    plan.legend = {{'S', {35, 111}}};
    // one more object of the group, two columns to the right of the board
    std::string text = mapText(plan.rows, plan.legend);
    std::string extra = "  <object id=\"99\" name=\"112\" x=\"429\" y=\"351\">\n   <point/>\n  </object>\n";
    size_t group = text.find("<objectgroup");
    text.insert(text.find('\n', group) + 1, extra);  // first in map order
    openMap(plan, text);
    settleRound();
    board->help();
    EXPECT_EQ(board->m_help_step, 6);
    EXPECT_TRUE(harness->logged("tutorial object 112 lies outside the board"));
    EXPECT_EQ(touchable(), "...\n...\no..");
    // the finger follows the object on the board
    Vec2 start = onScreen(0, 0);
    EXPECT_NEAR(board->m_help_finger->getPositionX(), start.x, 0.01);
}

TEST_F(TutorialTest, TheFirstLevelTeachesItsTwoSwaps) {
    // the shipped level 1 and the shipped tips
    openLevel(1);
    settleRound();
    board->help();
    ASSERT_NE(tipLabel(), nullptr);
    EXPECT_EQ(tipLabel()->getString(), "Swap two fruits to line up 3!");
    EXPECT_EQ(touchable(),
              ".......\n"
              "....o..\n"
              "..ooo..\n"
              ".......\n"
              ".......\n"
              ".......\n"
              ".......");
    // the finger shows the red above moving down into the row
    Vec2 start = onScreen(5, 4);
    EXPECT_NEAR(board->m_help_finger->getPositionX(), start.x, 0.01);
    EXPECT_NEAR(board->m_help_finger->getPositionY(), start.y, 0.01);
    // the move it teaches stands; its cascade lifts the step and its end shows the next
    ASSERT_TRUE(board->swapBoxPos(at(5, 4), at(4, 4)));
    top->updateWhere();
    float t = until([&] { return board->getH1BgZorder() == -1; }, 2);
    EXPECT_LT(t, 0.5f);
    until([&] { return board->getH1BgZorder() != -1; }, 10);
    EXPECT_EQ(board->m_help_step, 7);
    ASSERT_NE(tipLabel(), nullptr);
    EXPECT_EQ(tipLabel()->getString(), "Lines can stand upright too!");
}

TEST_F(TutorialTest, EveryTaughtSwapOfTheFirstIslandStands) {
    // each board step's finger shows a swap of two lifted cells that makes a match
    int taught = 0;
    for (int n = 1; n <= 20; ++n) {
        for (long seed : {1L, 2L, 3L}) {
            srand48(seed * 100 + n);
            openLevel(n);
            settleRound();
            board->help();
            while (board->getH1BgZorder() != -1) {
                int helpStep = board->m_help_step;
                // the finger's cell and direction, as the step placed them
                Node* finger = board->m_help_finger;
                ASSERT_NE(finger, nullptr);
                int fr = -1, fc = -1;
                for (int r = 0; r < board->getRow(); ++r)
                    for (int c = 0; c < board->getCol(); ++c) {
                        Vec2 p = onScreen(r, c);
                        if (p.distance(finger->getPosition()) < 1) fr = r, fc = c;
                    }
                ASSERT_GE(fr, 0) << "level " << n << " step " << helpStep << ": the finger is off the board";
                advance(1.3f);  // the finger has moved by its offset
                Vec2 d = finger->getPosition() - onScreen(fr, fc);
                int tr = fr + (d.y > 50 ? 1 : d.y < -50 ? -1 : 0);
                int tc = fc + (d.x > 50 ? 1 : d.x < -50 ? -1 : 0);
                ASSERT_FALSE(tr == fr && tc == fc) << "level " << n << " step " << helpStep << ": the finger stays";
                std::string lifted = touchable();
                int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
                auto liftedAt = [&](int r, int c) { return lifted[(rows - 1 - r) * (cols + 1) + c] == 'o'; };
                EXPECT_TRUE(liftedAt(fr, fc) && liftedAt(tr, tc)) << "level " << n << " step " << helpStep;
                for (int i = 0; i < 60 * 5 && !(KernelGame::do_clear_status == 0 && !board->isBusy()); ++i) step();
                ASSERT_TRUE(board->swapBoxPos(at(fr, fc), at(tr, tc)))
                    << "level " << n << " seed " << seed << " step " << helpStep << " swap " << fr << "," << fc
                    << " to " << tr << "," << tc;
                top->updateWhere();
                ++taught;
                // the cascade lifts the step; its end shows the next one, if any
                until([&] { return board->getH1BgZorder() == -1; }, 2);
                until(
                    [&] {
                        return board->getH1BgZorder() != -1 ||
                               (KernelGame::do_clear_status == 0 && !cascadeScheduled() && !board->isBusy());
                    },
                    15);
                if (board->m_help_step > 8) break;
            }
        }
    }
    // fourteen levels teach, the first two of them twice; three rounds of each
    EXPECT_EQ(taught, 16 * 3);
}
