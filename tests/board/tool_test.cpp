// The six boosters: what each marks, its effects, and when its cascade starts.
#include <algorithm>

#include "ClearFixture.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using namespace board_test;

namespace {

// Loads a small board from letters, lets it settle, fires a booster through doTool and compares
// pictures of the marked pieces and hit cells. Strings run from the top row down while row numbers
// count from the bottom, so (0, 0) is the first letter of the last string. Pieces and cells are
// compared apart because a cell can take a hit while its piece stays. Delays run from doTool until
// the cascade is scheduled, and the marks are read before the board comes to rest.
class ToolTest : public ClearTest {
protected:
    // Uses a booster and returns the seconds until its cascade starts (the limit when never).
    float use(int tool, int row, int col, float limit = 5) {
        // The wait begins right after the call, so the result is the booster's whole delay;
        // getting the limit back means that no cascade came.
        board->doTool(tool, row, col);
        return until([&] { return cascadeScheduled(); }, limit);
    }
    std::vector<std::string> sounds() const { return harness->audio().effectsPlayed(); }
    int played(const char* sound) const {
        auto all = sounds();
        return static_cast<int>(std::count(all.begin(), all.end(), sound));
    }
};

}  // namespace

TEST_F(ToolTest, ShovelHitsTheTouchedPieceAndCell) {
    load({"g y g", "y g y", "g y g"});
    settle();
    size_t children = board->getChildren().size();
    board->doTool(PROP_SHOVEL, 1, 1);
    EXPECT_EQ(marks(), "...\n.1.\n...");
    EXPECT_EQ(cells(), "...\n.1.\n...");
    EXPECT_TRUE(at(1, 1)->getEffectClear());
    EXPECT_EQ(sounds(), std::vector<std::string>{"shovel.mp3"});
    ASSERT_EQ(board->getChildren().size(), children + 1);
    Sprite* shovel = nullptr;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("shove.png");
    for (Node* n : board->getChildren())
        if (auto* sp = dynamic_cast<Sprite*>(n); sp && sp->isFrameDisplayed(frame)) shovel = sp;
    ASSERT_NE(shovel, nullptr);
    // Holds a reference because the board drops the sprite when its effect ends, and its parent is
    // still read at the end of the test.
    RefPtr<Sprite> keep = shovel;
    EXPECT_GT(at(1, 1)->getLocalZOrder(), shovel->getLocalZOrder());  // the piece above it
    EXPECT_EQ(shovel->getPosition(), board->getPoint(1, 1) + Vec2(100, 100));
    advance(0.52f);
    EXPECT_EQ(at(1, 1)->getChildrenCount(), 1);  // the hit effect on the piece
    float t = 0.52f + until([&] { return cascadeScheduled(); });
    EXPECT_NEAR(t, 0.6f, 0.03f);
    EXPECT_EQ(shovel->getParent(), nullptr);
}

TEST_F(ToolTest, ShovelOnASunflowerHitsTheFlowerOnce) {
    load({"g y g", "y s y", "g y g"});
    settle();
    use(PROP_SHOVEL, 1, 1);
    EXPECT_EQ(at(1, 1)->getActionType(), BOX_ACTION_NONE);  // the placeholder is not cleared
    EXPECT_TRUE(at(1, 1)->getEffectClear());
    untilRest();
    // Growing is the status after one hit; a second one would bring the flower to bloom, as it
    // does in the last test here.
    EXPECT_EQ(cell(1, 1)->getSunFlowerStatus(), SUNFLOWER_GROWING);
}

TEST_F(ToolTest, ScissorCutsTheBlockButSparesSomeKinds) {
    load({"g y g y", "k c g b", "d y b y", "g y g b"});
    settle();
    put(1, 1, BOX_TYPE_COLOR);
    put(2, 2, BOX_TYPE_RABBIT);
    float t = use(PROP_SCISSOR, 2, 1);
    // broken egg, chick, colour piece and rabbit stay (their cells take a hit); the
    // dragon fruit is left out altogether
    EXPECT_EQ(marks(), "111.\n....\n..1.\n....");
    // Nine cells less the dragon fruit's at (1, 0) leave eight hits, but just four pieces are
    // marked.
    EXPECT_EQ(cells(), "111.\n111.\n.11.\n....");
    EXPECT_NEAR(t, 0.6f, 0.03f);
    EXPECT_EQ(played("boom.mp3"), 1);
}

TEST_F(ToolTest, ScissorInACornerStaysOnTheBoard) {
    load({"g y g", "y g y", "g y g"});
    settle();
    use(PROP_SCISSOR, 0, 0);
    // The block around (0, 0) would span rows and columns -1 to 1; what lies on the board is rows
    // 0 and 1 by columns 0 and 1, four pieces.
    EXPECT_EQ(marks(), "...\n11.\n11.");
}

TEST_F(ToolTest, StarTakesTheWholeRowButTheDragonFruit) {
    load({"g y g y g", "y s d e k", "g y g y g"});
    settle();
    float t = use(PROP_STAR, 1, 0);
    EXPECT_EQ(marks(), ".....\n1#.11\n.....");
    EXPECT_EQ(cells(), ".....\n11.11\n.....");
    EXPECT_TRUE(at(1, 1)->getEffectClear());  // the sunflower's placeholder
    EXPECT_NEAR(t, 0.8f, 0.03f);
    EXPECT_EQ(played("star.mp3"), 1);
}

TEST_F(ToolTest, NestHatchesEveryEggAndStartsOneCascade) {
    load({"e g e y", "y e g k", "g y g y"});
    settle();
    RefPtr<Box> egg = at(2, 0);
    float t = 0;
    board->doTool(PROP_NEST, 0, 0);
    // One effect is pending for each of the three eggs and one for the broken egg.
    EXPECT_EQ(board->m_tool_effects, 4);
    EXPECT_EQ(played("egg.mp3"), 1);
    int starts = 0;
    bool was = false;
    // Looks before each 1/60 s frame, so t is the moment the cascade is first seen as scheduled; 2
    // s bound the wait.
    for (; t < 2; t += 1.0f / 60) {
        bool now = cascadeScheduled();
        if (now && !was) ++starts;
        was = now;
        if (now) break;
        step();
    }
    EXPECT_NEAR(t, 1.0f, 0.03f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(board->m_tool_effects, 0);
    // Until the cascade runs, the egg keeps its type and has just the upgrade flag and the cracked
    // picture; the broken egg piece is in place once the board rests.
    EXPECT_EQ(egg->getBoxType(), BOX_TYPE_EGG);
    EXPECT_TRUE(egg->getClearUpgrade());
    EXPECT_TRUE(egg->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("broken_egg.png")));
    EXPECT_EQ(at(1, 3)->getBoxType(), BOX_TYPE_CHICK);  // the broken egg is a chick at once
    EXPECT_EQ(marks(), "1.1.\n.1.1\n....");
    untilRest();
    EXPECT_EQ(at(2, 0)->getBoxType(), BOX_TYPE_BROKEN_EGG);
}

TEST_F(ToolTest, NestWithoutEggsAndUnknownToolsDoNothing) {
    load({"g y g", "y g y", "g y g"});
    settle();
    // With no egg there is no effect whose end could start a cascade, though the sound still
    // plays.
    EXPECT_GE(use(PROP_NEST, 1, 1, 2), 2.f);
    EXPECT_EQ(sounds(), std::vector<std::string>{"egg.mp3"});
    harness->audio().clear();
    EXPECT_GE(use(PROP_KETTLE, 1, 1, 1), 1.f);
    EXPECT_EQ(sounds(), std::vector<std::string>{"kettle.mp3"});
    harness->audio().clear();
    EXPECT_GE(use(6, 1, 1, 1), 1.f);
    EXPECT_GE(use(-1, 1, 1, 1), 1.f);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(marks(), "...\n...\n...");
}

TEST_F(ToolTest, KettleWatersEverySunflower) {
    load({"g s g y", "y g y g", "g y s y"});
    settle();
    // The touched cell (0, 0) has no sunflower and is left alone: the kettle works on the whole
    // board, not around the touch.
    float t = use(PROP_KETTLE, 0, 0);
    EXPECT_NEAR(t, 0.9f, 0.03f);
    EXPECT_EQ(cells(), ".1..\n....\n..1.");
    EXPECT_EQ(marks(), ".#..\n....\n..#.");
    untilRest();
    EXPECT_EQ(cell(2, 1)->getSunFlowerStatus(), SUNFLOWER_GROWING);
    EXPECT_EQ(cell(0, 2)->getSunFlowerStatus(), SUNFLOWER_GROWING);
}

TEST_F(ToolTest, BirdsFlyTheRowThenTheColumn) {
    // A checkerboard of two kinds has no line of three, so the marks counted below come from the
    // birds alone.
    std::vector<std::string> rows(9, "g y g y g y g y g");
    for (size_t i = 1; i < rows.size(); i += 2) rows[i] = "y g y g y g y g y";
    load(rows);
    settle();
    size_t before = board->getChildren().size();
    board->doTool(PROP_BIRD, 4, 4);
    EXPECT_EQ(played("bird.mp3"), 1);
    // the row and the column, the crossing cell included
    int marked = 0;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) marked += at(r, c)->getActionType() == BOX_ACTION_CLEAR;
    // Nine in the row and nine in the column, less the crossing piece counted twice.
    EXPECT_EQ(marked, 17);
    ASSERT_EQ(board->getChildren().size(), before + 2);
    RefPtr<Node> rowBird = board->getChildren()[before];
    RefPtr<Node> colBird = board->getChildren()[before + 1];
    EXPECT_FLOAT_EQ(rowBird->getRotation(), 90);
    EXPECT_TRUE(rowBird->isVisible());
    EXPECT_FALSE(colBird->isVisible());
    // nine legs of 0.15 s from the board's origin: the row bird is over (4, 8) after 1.35 s
    advance(1.36f);
    EXPECT_NEAR(rowBird->getPositionX(), board->getPoint(4, 8).x, 1);
    EXPECT_FALSE(at(4, 8)->isVisible());
    EXPECT_FALSE(colBird->isVisible());
    float t = 1.36f + until([&] { return colBird->isVisible(); });
    EXPECT_NEAR(t, 1.5f, 0.03f);
    EXPECT_EQ(played("bird.mp3"), 2);
    t += until([&] { return cascadeScheduled(); });
    // Each flight takes 1.5 s up to what follows it: the column bird appears at 1.5 s and the
    // cascade is due at 3.0 s.
    EXPECT_NEAR(t, 3.0f, 0.03f);
}

TEST_F(ToolTest, ABoosterDuringAnotherOnesEffectKeepsBothCascadeStarts) {
    load({"e s g y", "y g y g", "g y e y"});
    settle();
    RefPtr<Box> egg = at(2, 0);
    board->doTool(PROP_KETTLE, 0, 0);
    EXPECT_EQ(board->m_tool_effects, 1);
    advance(0.3f);
    board->doTool(PROP_NEST, 0, 0);  // while the kettle still pours
    // The kettle's one effect plus one for each of the two eggs.
    EXPECT_EQ(board->m_tool_effects, 3);
    float t = 0.3f + until([&] { return cascadeScheduled(); });
    EXPECT_NEAR(t, 0.9f, 0.03f);  // the kettle's own start
    // The kettle's effect is done; the eggs began at 0.3 s and need 1.0 s, so they run until about
    // 1.3 s.
    EXPECT_EQ(board->m_tool_effects, 2);
    untilRest();
    // the nest's eggs were marked after that cascade had begun: its own start clears them
    EXPECT_EQ(board->m_tool_effects, 0);
    EXPECT_TRUE(board->canShowResult());
    EXPECT_EQ(egg->getParent(), nullptr);
    EXPECT_EQ(at(2, 0)->getBoxType(), BOX_TYPE_BROKEN_EGG);
    // watered once, and hit again by the egg cleared beside it
    EXPECT_EQ(cell(2, 1)->getSunFlowerStatus(), SUNFLOWER_BLOOM);
}
