// The hits that marked cells take: sunflowers, seedlings with their harvest, ice,
// cats with the green land they open, and worms.
#include <algorithm>

#include "ClearFixture.h"
#include "NodeTags.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

// Marks cells by hand and runs single clearing passes, then checks what each layer does: how many
// hits it takes, which sprite it shows, and what becomes of the piece in the cell. Sketch rows are
// written top first while board rows count from the bottom, so the last string is row 0. Most
// tests settle the board, reset the score or the sound record, hit, and compare at once, then
// advance the clock for whatever ends later. The play fixture repeats the bloom with the whole
// screen open, so that the HUD counter and the flying copy can be followed too.
class ObstacleTest : public ClearTest {
protected:
    // One cell pass with the cell marked, as step 2 of the cascade makes it.
    void hit(int row, int col) {
        cell(row, col)->setActionType(BOX_ACTION_CLEAR);
        board->clearAllBox();
    }
    // A null sprite gives false, so an expected frame also proves that the layer still exists.
    static bool shows(Sprite* sp, const char* frame) {
        return sp && sp->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    // Reads the piece types of the model, which can change before the sprites do; empty cells are
    // skipped.
    int count(int type) const {
        int n = 0;
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c)
                if (at(r, c) && at(r, c)->getBoxType() == type) ++n;
        return n;
    }
};

class ObstaclePlayTest : public PlayTest {};

}  // namespace

// The status climbs 0, 1, 2 over two hits and the third removes the flower. Until then the cell
// holds a piece of the null type; afterwards it holds no piece at all, which is what lets the
// refill use it.
TEST_F(ObstacleTest, SunflowerGrowsTwiceThenBlooms) {
    BoardSketch plan;
    plan.rows = {"g y g", "y s y", "g y g"};
    // The same type stands twice, so that one bloom must credit both counters and not just the
    // first match.
    plan.targets = {{BOX_TYPE_SUNFLOWER, 2}, {BOX_TYPE_SUNFLOWER, 1}};
    load(plan);
    settle();
    const char* frames[] = {"seed_status_2.png", "seed_status_3.png"};
    for (int i = 0; i < 2; ++i) {
        hit(1, 1);
        EXPECT_EQ(cell(1, 1)->getSunFlowerStatus(), i + 1);
        EXPECT_TRUE(shows(cell(1, 1)->getSunFlower(), frames[i])) << i;
        EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_NULL);
    }
    // The reference keeps the sprite alive after the cell drops it, so its parent can still be
    // asked for.
    RefPtr<Sprite> flower = cell(1, 1)->getSunFlower();
    TopGame::m_game_score_sum = 0;
    hit(1, 1);
    EXPECT_EQ(cell(1, 1)->getSunFlower(), nullptr);
    EXPECT_EQ(flower->getParent(), nullptr);
    EXPECT_EQ(at(1, 1), nullptr);  // free for the refill
    EXPECT_TRUE(cell(1, 1)->canExist());
    EXPECT_EQ(TopGame::m_game_score_sum, 10);
    EXPECT_EQ(scores[0], 1);  // every sunflower target, at once
    EXPECT_EQ(scores[1], 1);
}

// Two hits ripen the seedling and the third harvests it, putting it back to status 0 instead of
// removing it. The model and the sprites are counted apart, because the pieces change type at once
// but change picture only when the fruits land.
TEST_F(ObstacleTest, SeedlingHarvestRecoloursThreePieces) {
    srand48(11);
    // seedling 3 bears purple (colour 4), a colour the spawn never draws
    load({"g y g y", "y f y g", "g y g y", "y g y g"}, {{'f', {23}}});
    settle();
    hit(2, 1);
    hit(2, 1);
    EXPECT_TRUE(shows(cell(2, 1)->getSeedLing(), "fruit_3_status_3.png"));
    EXPECT_EQ(count(BOX_TYPE_PURPLE), 0);
    hit(2, 1);
    EXPECT_EQ(cell(2, 1)->getSeedLingStatus(), 0);
    EXPECT_TRUE(shows(cell(2, 1)->getSeedLing(), "fruit_3_status_1.png"));
    // three pieces are purple in the model at once, on screen when their fruits land
    EXPECT_EQ(count(BOX_TYPE_PURPLE), 3);
    EXPECT_EQ(board->m_flying_fruit, 3);
    EXPECT_TRUE(board->isBusy());
    SpriteFrame* purple = SpriteFrameCache::getInstance()->getSpriteFrameByName("purple_0.png");
    // Compares the displayed frame, not the type, so it stays at 0 while the three fruits are in
    // the air.
    auto shown = [&] {
        int n = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (at(r, c) && at(r, c)->isFrameDisplayed(purple)) ++n;
        return n;
    };
    EXPECT_EQ(shown(), 0);
    float t = until([&] { return board->m_flying_fruit == 0; });
    EXPECT_NEAR(t, 0.7f, 0.02f);
    EXPECT_EQ(shown(), 3);
    EXPECT_FALSE(board->isBusy());
    EXPECT_EQ(TopGame::m_game_score_sum, 0);  // a harvest scores nothing
}

// The bottom row is \"p r p\", so the red piece at (0,1) is the only one a purple harvest can
// recolour. The pass must settle for that one fruit instead of searching on for three.
TEST_F(ObstacleTest, HarvestWithTooFewPiecesEnds) {
    // only one piece of the board is of another colour than the fruit's
    load({"p p p", "p f p", "p r p"}, {{'f', {23}}});
    settle();
    // Status 2 is the ripe state, so the next hit is already the harvest.
    cell(1, 1)->setSeedLingStatus(2);
    hit(1, 1);
    EXPECT_EQ(board->m_flying_fruit, 1);
    EXPECT_EQ(at(0, 1)->getBoxType(), BOX_TYPE_PURPLE);
    EXPECT_TRUE(harness->logged("a harvest finds only 1 pieces"));
}

TEST_F(ObstacleTest, ManyHarvestsInOnePassAllLand) {
    srand48(3);
    load({"g y g y g", "f y f y f", "y g y g y", "f g y g f", "g y g y g"}, {{'f', {21}}});
    settle();
    // The count guards the sketch: three seedlings in one row and two in another leave 20 of the
    // 25 cells as pieces, enough for 5 x 3 = 15 fruits.
    int seedlings = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            if (cell(r, c)->getSeedLing()) {
                cell(r, c)->setSeedLingStatus(2);
                cell(r, c)->setActionType(BOX_ACTION_CLEAR);
                ++seedlings;
            }
    ASSERT_EQ(seedlings, 5);
    // All five cells are marked before this single call, so the harvests share one pass and must
    // not pick a piece that another has taken. A piece picked twice would leave fewer than 15 blue
    // ones at the end.
    board->clearAllBox();
    // five harvests, fifteen fruits: more than three harvests' worth in one pass
    EXPECT_EQ(board->m_flying_fruit, 15);
    until([&] { return board->m_flying_fruit == 0; });
    // Waiting can also end at its time limit, so the landing is checked again here.
    EXPECT_EQ(board->m_flying_fruit, 0);
    EXPECT_EQ(count(BOX_TYPE_BLUE), 15);  // fifteen distinct pieces of the twenty turned blue
}

// The cell forgets its ice within the pass, while the sprite stays on the board until its breaking
// frames have run. Code that looks at the cell therefore sees no ice although it is still drawn.
TEST_F(ObstacleTest, IceBreaksOnOneHit) {
    BoardSketch plan;
    plan.rows = {"g y g", "y i y", "g y g"};
    plan.legend = {{'i', {26, 38}}};
    plan.targets = {{BOX_TYPE_ICE, 3}};
    load(plan);
    settle();
    RefPtr<Sprite> ice = cell(1, 1)->getIce();
    harness->audio().clear();
    TopGame::m_game_score_sum = 0;
    hit(1, 1);
    EXPECT_EQ(cell(1, 1)->getIce(), nullptr);
    EXPECT_EQ(harness->audio().effectsPlayed(), std::vector<std::string>{"ice_break.mp3"});
    EXPECT_EQ(TopGame::m_game_score_sum, 1);
    EXPECT_EQ(scores[0], 1);
    EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_RED);  // the piece stays
    EXPECT_NE(ice->getParent(), nullptr);
    advance(0.72f);  // the breaking frames
    EXPECT_EQ(ice->getParent(), nullptr);
}

// Three hits take the cat through statuses 1, 2 and back to 0, and after the full round up to two
// closed lands are open. The cases offer three, one and no closed lands, so the expected number is
// the smaller of 2 and what is there.
TEST_F(ObstacleTest, CatCyclesAndOpensTwoGreenLands) {
    struct Case {
        int closed;
        int opened;
    };
    for (const Case& k : {Case{3, 2}, Case{1, 1}, Case{0, 0}}) {
        std::vector<std::string> rows = {"g y g y", "y C y g", "g y g y"};
        std::string lands = "lll";
        // With closed = 1 the string becomes \"lyy\" and the top row \"g l y y\", which leaves one
        // land, at cell (2,1).
        for (int i = 0; i < 3; ++i)
            if (i >= k.closed) lands[i] = 'y';
        rows[0] = "g " + std::string(1, lands[0]) + " " + std::string(1, lands[1]) + " " + std::string(1, lands[2]);
        load(rows, {{'l', {27, 35}}});
        settle();
        const char* frames[] = {"dog_status2_01.png", "dog_status3_03.png", "dog_status1_01.png"};
        for (int i = 0; i < 3; ++i) {
            hit(1, 1);
            EXPECT_EQ(cell(1, 1)->getCatStatus(), (i + 1) % 3);
            EXPECT_TRUE(shows(cell(1, 1)->getCat(), frames[i])) << i;
            EXPECT_GT(cell(1, 1)->getCatAnim()->getNumberOfRunningActions(), 0);
        }
        int open = 0;
        for (int c = 1; c < 4; ++c) {
            // The lands were written into the first string, which is row 2 of this three-row
            // board.
            BoxContainer* land = cell(2, c);
            if (land->getGreenLand() && land->getGreenlandStatus() == GREENLAND_OPEN) {
                ++open;
                EXPECT_TRUE(land->getGreenLand()->isVisible());
            }
        }
        EXPECT_EQ(open, k.opened) << k.closed;
        EXPECT_EQ(at(1, 1)->getBoxType(), BOX_TYPE_NULL);  // the cat stays
    }
}

// Seven rows of five and the four cells beside the cat give 39 candidates, and still exactly two
// may open.
TEST_F(ObstacleTest, ABoardFullOfClosedLandOpensTwo) {
    // forty closed green lands: more than the thirty-two the candidates were once kept in
    std::vector<std::string> rows(8, "l l l l l");
    rows.back() = "l l C l l";
    load(rows, {{'l', {27}}});
    settle();
    // Starts at the last status, so that a single hit closes the cycle and opens the lands.
    cell(0, 2)->setCatStatus(2);
    hit(0, 2);
    int open = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 5; ++c)
            if (cell(r, c)->getGreenLand() && cell(r, c)->getGreenlandStatus() == GREENLAND_OPEN) ++open;
    EXPECT_EQ(open, 2);
}

// The first hit swaps the idle sprite for a dizzy one and the second marks the worm dead, but it
// leaves the cell only when a queued action runs in the next frame. That action also scores,
// empties the cell and schedules the cascade that refills it.
TEST_F(ObstacleTest, WormNeedsTwoHits) {
    load({"g y g", "y w y", "g y g"});
    settle();
    // Holding the old sprite keeps its address from being reused, so the later pointer comparison
    // really tells two sprites apart.
    RefPtr<Sprite> first = cell(1, 1)->getWorm();
    hit(1, 1);
    EXPECT_EQ(cell(1, 1)->getWormStatus(), WORM_DIZZY);
    EXPECT_TRUE(cell(1, 1)->getWormFirstSetStatus());
    EXPECT_NE(cell(1, 1)->getWorm(), first.get());  // a new, dizzy sprite
    EXPECT_EQ(first->getParent(), nullptr);
    ASSERT_EQ(board->m_hit_worms.size(), 1u);
    RefPtr<Sprite> dizzy = cell(1, 1)->getWorm();
    TopGame::m_game_score_sum = 0;
    hit(1, 1);
    EXPECT_EQ(cell(1, 1)->getWormStatus(), WORM_DEAD);
    EXPECT_EQ(board->m_hit_worms.size(), 2u);
    hit(1, 1);  // a worm on its way out takes no further hit
    EXPECT_EQ(board->m_hit_worms.size(), 2u);
    // Set to a non-zero value by hand, so that the 0 found after the removal shows that the
    // removal reset it.
    KernelGame::do_clear_status = 3;
    step();  // the removal runs as the sprite's next action
    EXPECT_EQ(dizzy->getParent(), nullptr);
    EXPECT_EQ(cell(1, 1)->getWorm(), nullptr);
    EXPECT_EQ(cell(1, 1)->getWormStatus(), WORM_IDLE);
    EXPECT_EQ(at(1, 1), nullptr);
    EXPECT_EQ(TopGame::m_game_score_sum, 2);
    EXPECT_TRUE(board->m_worm_ate);
    EXPECT_EQ(KernelGame::do_clear_status, 0);
    EXPECT_TRUE(cascadeScheduled());
    untilRest();
    EXPECT_NE(at(1, 1), nullptr);  // refilled
    EXPECT_NE(at(1, 1)->getBoxType(), BOX_TYPE_NULL);
}

// One cell has an effect type and a sprite, the other only a type. Both types are reset, but the
// log line appears once, for the cell whose sprite had to go.
TEST_F(ObstacleTest, AMarkedCellWithoutLayersOnlyLosesItsSpecial) {
    load({"g y g", "y g y", "g y g"});
    settle();
    cell(1, 1)->effectsBox(EFFECT_ROW_ARMED, 2);
    board->addChild(cell(1, 1)->getEffect(), 2);
    cell(0, 0)->setEffectType(EFFECT_COL);
    cell(1, 1)->setActionType(BOX_ACTION_CLEAR);
    cell(0, 0)->setActionType(BOX_ACTION_CLEAR);
    board->clearAllBox();
    EXPECT_EQ(cell(1, 1)->getEffectType(), EFFECT_NONE);
    EXPECT_EQ(cell(1, 1)->getEffect(), nullptr);
    EXPECT_EQ(cell(0, 0)->getEffectType(), EFFECT_NONE);
    EXPECT_EQ(cells(), "...\n...\n...");
    EXPECT_EQ(harness->countLogged("m_obsArr remove effect"), 1u);
    EXPECT_TRUE(harness->logged("##################m_obsArr remove effect i=1, j=1"));
}

// The counter changes within the pass, 2 - 1 = 1, without waiting for the flight. The copy then
// needs about 0.8 s to reach its icon, and one collecting sound is all that is heard.
TEST_F(ObstaclePlayTest, BloomFliesToItsIcon) {
    BoardSketch plan;
    plan.rows = {"g y g", "y s y", "g y g"};
    plan.targets = {{BOX_TYPE_SUNFLOWER, 2}};
    open(plan);
    settleRound();
    cell(1, 1)->setSunFlowerStatus(2);
    cell(1, 1)->setActionType(BOX_ACTION_CLEAR);
    harness->audio().clear();
    board->clearAllBox();
    EXPECT_EQ(scores[0], 1);
    EXPECT_EQ(dynamic_cast<ui::TextBMFont*>(hud("target_num_1"))->getString(), "1");  // refreshed at once
    auto flying = [&] {
        int n = 0;
        // Flying copies are recognised by their z-order alone; each comparison adds 0 or 1.
        for (Node* child : top->getChildren()) n += child->getLocalZOrder() == zorder::kFlyingCopy;
        return n;
    };
    EXPECT_EQ(flying(), 1);
    float t = until([&] { return flying() == 0; });
    EXPECT_NEAR(t, 0.8f, 0.02f);
    EXPECT_EQ(harness->audio().effectsPlayed(), std::vector<std::string>{"collect.mp3"});
}
