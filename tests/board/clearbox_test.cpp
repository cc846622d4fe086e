// Clearing one piece: the cells it hits, what it credits and scores, the copy that
// flies to the target icon, and the eggs that turn into their next stage.
#include <algorithm>

#include "ClearFixture.h"
#include "NodeTags.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using namespace board_test;

namespace {

class ClearBoxTest : public ClearTest {};

// Built on PlayTest because the copies are children of the heads-up display, which has to be open.
class ClearCopyTest : public PlayTest {
protected:
    // The copies flying in the heads-up display.
    std::vector<Node*> copies() const {
        // A copy is known only by its z-order. The list follows the display's child order, and the
        // tests take index 1 as the copy launched second.
        std::vector<Node*> out;
        for (Node* n : top->getChildren())
            if (n->getLocalZOrder() == zorder::kFlyingCopy) out.push_back(n);
        return out;
    }
    // Sounds pile up until the audio log is cleared, so a test clears it before the pieces go.
    int collects() const {
        auto played = harness->audio().effectsPlayed();
        return static_cast<int>(std::count(played.begin(), played.end(), "collect.mp3"));
    }
};

}  // namespace

TEST_F(ClearBoxTest, NeighbourCellsTakeTheirHits) {
    for (bool bySpecial : {false, true}) {
        // Around the red at (1, 1) lie s above, w to the left, C to the right and f below. An
        // ordinary clear hits all four; a special's hits only s and C.
        load({". s .", "w r C", ". f ."}, {{'f', {21}}});
        settle();
        // Must be set before clearBox(), which chooses the cells to hit by it.
        at(1, 1)->setEffectClear(bySpecial);
        board->clearBox(1, 1);
        // a special's line passes the seedling and the worm by
        EXPECT_EQ(cells(), bySpecial ? ".1.\n..1\n..." : ".1.\n1.1\n.1.") << bySpecial;
        EXPECT_EQ(at(1, 1), nullptr);
    }
}

TEST_F(ClearBoxTest, ACornerPieceHitsOnlyItsTwoNeighbours) {
    load({"s g", "r C"});
    settle();
    board->clearBox(0, 0);
    // The red is at the bottom left: the cells above and to its right are hit, the diagonal one is
    // not, and the missing neighbours beyond the edge do no harm.
    EXPECT_EQ(cells(), "1.\n.1");
}

TEST_F(ClearBoxTest, CreditAndScoreByType) {
    struct Case {
        const char* what;
        int type, bonus;
        bool ignore;
        std::vector<_Target> targets;
        std::vector<int> credit;  // per target, 0.8 s later
        int score;
    };
    // A red is worth 1 plus its bonus, in credit and in points alike: bonus 2 gives 3 and 3. An
    // ignored piece gives neither. The chick and the stone give a credit of 1 but no points.
    const Case cases[] = {
        {"red target with bonus 2", 3, 2, false, {{3, 10}}, {3}, 3},
        {"chick target: credited, no points", 15, 0, false, {{15, 5}}, {1}, 0},
        {"red of an ignored run", 3, 1, true, {{3, 10}}, {0}, 0},
        {"red of no target still scores", 3, 1, false, {{5, 10}}, {0}, 2},
        {"two red targets: the first one only", 3, 0, false, {{3, 5}, {3, 5}}, {1, 0}, 1},
        {"a stone of a stone target", 31, 0, false, {{31, 2}}, {1}, 0},
    };
    for (const Case& c : cases) {
        BoardSketch plan;
        plan.rows = {"g y g", "y g y", "g y g"};
        plan.targets = c.targets;
        load(plan);
        settle();
        // The sum is static and would carry the points of the case before into this one.
        TopGame::m_game_score_sum = 0;
        Box* piece = put(1, 1, c.type);
        piece->setBonus(c.bonus);
        piece->setIgnore(c.ignore);
        board->clearBox(1, 1);
        // Points count at once, while the credit is still on its way.
        EXPECT_EQ(TopGame::m_game_score_sum, c.score) << c.what;
        // 0.78 s is just short of the 0.8 s delay, and the 0.05 s more below takes it to 0.83 s,
        // just past it.
        advance(0.78f);
        for (size_t j = 0; j < c.credit.size(); ++j) EXPECT_EQ(scores[j], 0) << c.what;
        advance(0.05f);
        for (size_t j = 0; j < c.credit.size(); ++j) EXPECT_EQ(scores[j], c.credit[j]) << c.what << " target " << j;
    }
}

TEST_F(ClearBoxTest, TheClearedPieceLeavesTheArrayAtOnce) {
    load({"g y g", "y g y", "g y g"});
    settle();
    // Holding a reference allows the piece to be examined after the board has let go of it.
    RefPtr<Box> piece = at(1, 1);
    harness->audio().clear();
    board->clearBox(1, 1);
    EXPECT_EQ(at(1, 1), nullptr);
    EXPECT_FLOAT_EQ(piece->getScale(), 1.5f);
    EXPECT_EQ(harness->audio().effectsPlayed(), std::vector<std::string>{"normalclear.mp3"});
    EXPECT_NE(piece->getParent(), nullptr);  // its clear animation still plays
    // By now the clear animation has ended and taken the piece out of the scene.
    advance(0.3f);
    EXPECT_EQ(piece->getParent(), nullptr);
}

TEST_F(ClearBoxTest, HatchedEggsTurnIntoTheirNextStageSilently) {
    const int stages[][2] = {{BOX_TYPE_EGG, BOX_TYPE_BROKEN_EGG}, {BOX_TYPE_BROKEN_EGG, BOX_TYPE_CHICK}};
    for (const auto& s : stages) {
        load({"g y g", "y g y", "g y g"});
        settle();
        RefPtr<Box> egg = put(1, 1, s[0]);
        egg->setActionType(BOX_ACTION_CLEAR);
        // With this flag clearBox() puts the next stage into the same cell; the array slot never
        // ends up empty as it does for an ordinary piece.
        egg->setClearUpgrade(true);
        harness->audio().clear();
        board->clearBox(1, 1);
        ASSERT_NE(at(1, 1), nullptr);
        EXPECT_EQ(at(1, 1)->getBoxType(), s[1]);
        EXPECT_EQ(at(1, 1)->getActionType(), BOX_ACTION_NONE);
        EXPECT_EQ(egg->getParent(), nullptr);
        EXPECT_TRUE(harness->audio().effectsPlayed().empty());
    }
}

TEST_F(ClearCopyTest, CopiesLandOnTheIconInTurn) {
    BoardSketch plan;
    plan.rows = {"g y g y", "y g y g", "g y g y"};
    plan.targets = {{3, 10}};
    open(plan);
    settleRound();
    Box* first = put(1, 0, 3);
    Box* third = put(1, 2, 3);
    first->setClearNum(0);
    // The clear number sets the copy's delay, 0.09 s for each step: 0 leaves at once, 2 leaves
    // 0.18 s later.
    third->setClearNum(2);
    harness->audio().clear();
    board->clearBox(1, 0);
    board->clearBox(1, 2);
    ASSERT_EQ(copies().size(), 2u);
    Node* late = copies()[1];
    EXPECT_FALSE(late->isVisible());
    step();
    EXPECT_TRUE(late->isVisible());
    // the first lands after 0.8 s, the third piece's after 0.8 + 2 x 0.09 s
    float t = until([&] { return copies().size() < 2; });
    EXPECT_NEAR(t, 0.8f, 0.02f);
    EXPECT_EQ(collects(), 1);
    // The shake starts with the landing, so the panel is still straight in this frame and tilts in
    // the next few.
    EXPECT_EQ(hud("targets_objs")->getRotation(), 0.f);
    step(3);
    EXPECT_LT(hud("targets_objs")->getRotation(), 0.f);  // the panel shakes
    // The three frames stepped by hand are not in the measured time and are added here, 0.05 s at
    // 60 frames a second.
    t += 3.0f / 60;
    t += until([&] { return copies().empty(); });
    EXPECT_NEAR(t, 0.98f, 0.02f);
    EXPECT_EQ(collects(), 2);
    EXPECT_EQ(scores[0], 2);
}

TEST_F(ClearCopyTest, NoCopyOnceWonOrWhenThePanelIsHidden) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{3, 10}};
    open(plan);
    settleRound();
    TopGame::win = true;
    put(1, 1, 3);
    board->clearBox(1, 1);
    EXPECT_TRUE(copies().empty());
    // Winning is switched off again, so that only the hidden panel can hold back the second copy.
    TopGame::win = false;
    hud("targets_objs")->setVisible(false);
    put(1, 1, 3);
    board->clearBox(1, 1);
    EXPECT_TRUE(copies().empty());
    advance(0.85f);
    EXPECT_EQ(scores[0], 2);  // credited all the same
}

TEST_F(ClearCopyTest, OnABattleLevelTheCopyFliesToThePet) {
    BoardSketch plan;
    plan.rows = {"g y g", "y g y", "g y g"};
    plan.targets = {{3, 10}};
    // Set before open(), so that the screen is built with the battle already on.
    TopGame::m_battle = true;
    open(plan);
    settleRound();
    put(1, 1, 3);
    board->clearBox(1, 1);
    ASSERT_EQ(copies().size(), 1u);
    Node* pet = hud("battle_pet");
    ASSERT_NE(pet, nullptr);
    // The pet's position is relative to its own parent. It goes through world space into the
    // display's space, where the copies are placed.
    Vec2 petInHud = top->convertToNodeSpace(pet->getParent()->convertToWorldSpace(pet->getPosition()));
    Node* copy = copies()[0];
    // Keeps the copy alive past its landing, when it leaves the display and its parent is read
    // once more.
    RefPtr<Node> keep = copy;
    // Just before the landing at 0.8 s, the copy must be within 30 units of the pet on both axes.
    advance(0.79f);
    EXPECT_NEAR(copy->getPositionX(), petInHud.x, 30);
    EXPECT_NEAR(copy->getPositionY(), petInHud.y, 30);
    advance(0.05f);
    EXPECT_EQ(copy->getParent(), nullptr);
    // The landing also switches the pet to this animation.
    EXPECT_EQ(animationShown(screen->m_pet_timeline.get()), "dazy");
}
