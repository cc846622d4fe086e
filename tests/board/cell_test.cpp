// Cells: which layers hold a piece, keep a piece out or count as an obstacle; specials on a cell.
#include "BoardFixture.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace board_test;

namespace {

class CellTest : public BoardTest {};

// Some entries share a layer: the two holes differ only in the pass flag, the two green lands only
// in their status.
enum CellLayer {
    NONE,
    ICE,
    HOLE_PASS,
    HOLE_BLOCK,
    GREEN_CLOSED,
    GREEN_OPEN,
    EGG_MARKER,
    SUNFLOWER,
    SEEDLING,
    CAT,
    WORM
};

// Calls on the same cell add up, which lets a test pile several layers onto one cell.
void give(BoxContainer& cell, CellLayer layer) {
    Sprite* sp = Sprite::create();
    switch (layer) {
        case ICE: cell.setIce(sp); break;
        case HOLE_PASS:
            cell.setNone(sp);
            // A new cell does not let pieces pass, so the flag must be set here; HOLE_BLOCK relies
            // on that default.
            cell.setCanPass(true);
            break;
        case HOLE_BLOCK: cell.setNone(sp); break;
        case GREEN_CLOSED: cell.setGreenLand(sp); break;
        case GREEN_OPEN:
            cell.setGreenLand(sp);
            cell.setGreenlandStatus(GREENLAND_OPEN);
            break;
        case EGG_MARKER: cell.setEgg(sp); break;
        case SUNFLOWER: cell.setSunFlower(sp); break;
        case SEEDLING: cell.setSeedLing(sp); break;
        case CAT: cell.setCat(sp); break;
        case WORM: cell.setWorm(sp); break;
        case NONE: break;
    }
}

}  // namespace

TEST_F(CellTest, StartsAtRestWithoutLayers) {
    BoxContainer cell;
    EXPECT_EQ(cell.getActionType(), BOX_ACTION_NONE);
    EXPECT_EQ(cell.getEffectType(), EFFECT_NONE);
    EXPECT_FALSE(cell.getCanPass());
    EXPECT_EQ(cell.getEffect(), nullptr);
    EXPECT_FALSE(cell.getWormFirstSetStatus());
}

TEST_F(CellTest, LayersDecideMovingHoldingAndObstacle) {
    struct Case {
        CellLayer layer;
        bool canMove, canExist, isExist;
    };
    // Ice holds its piece in place: one may be there but not move, and the cell counts as an
    // obstacle. A hole takes no piece yet is no obstacle. An egg marker changes none of the three
    // answers from those of a bare cell.
    const Case cases[] = {
        {NONE, true, true, false},         {ICE, false, true, true},         {HOLE_PASS, false, false, false},
        {HOLE_BLOCK, false, false, false}, {GREEN_CLOSED, true, true, true}, {GREEN_OPEN, true, true, true},
        {EGG_MARKER, true, true, false},   {SUNFLOWER, false, false, true},  {SEEDLING, false, false, true},
        {CAT, false, false, true},         {WORM, false, false, true},
    };
    for (const Case& c : cases) {
        // A fresh cell for each case keeps the layers of earlier rows out of the answers.
        BoxContainer cell;
        give(cell, c.layer);
        EXPECT_EQ(cell.canMove(), c.canMove) << "layer " << c.layer;
        EXPECT_EQ(cell.canExist(), c.canExist) << "layer " << c.layer;
        EXPECT_EQ(cell.isExist(), c.isExist) << "layer " << c.layer;
    }
    // Both kinds of hole give the same three answers in the table, so the pass flag needs its own
    // check.
    BoxContainer pass;
    give(pass, HOLE_PASS);
    EXPECT_TRUE(pass.getCanPass());
}

TEST_F(CellTest, ArmedRowSpecialKeepsOneAnimation) {
    BoxContainer cell;
    cell.setEffectType(EFFECT_ROW);
    cell.effectsBox(EFFECT_ROW_ARMED, 1);
    Sprite* first = cell.getEffect();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cell.getEffectType(), EFFECT_ROW_ARMED);
    ASSERT_EQ(first->getChildrenCount(), 1);
    // The first holder is placed in the scene, as a caller would do, before the special is armed a
    // second time.
    host->addChild(first);
    cell.effectsBox(EFFECT_ROW_ARMED, 1);
    Sprite* second = cell.getEffect();
    // Arming again makes a new holder, so the caller must fetch it and add it again; a pointer
    // kept from before shows nothing.
    EXPECT_NE(second, first);
    EXPECT_EQ(first->getChildrenCount(), 0);  // the old holder stays behind, emptied
    EXPECT_EQ(first->getParent(), host.get());
    ASSERT_EQ(second->getChildrenCount(), 1);
    host->addChild(second);
    step(2);
    // One running action, not two: a second arming must not stack another animation on the
    // picture.
    EXPECT_EQ(second->getChildren()[0]->getNumberOfRunningActions(), 1);
}

TEST_F(CellTest, EffectPicturesByType) {
    struct Case {
        int type;
        ssize_t children;
    };
    // The first three types give a bare holder, the last three a holder with one child inside.
    for (const Case& c : {Case{1003, 0}, Case{1002, 0}, Case{1005, 0}, Case{1012, 1}, Case{1014, 1}, Case{1015, 1}}) {
        BoxContainer cell;
        cell.effectsBox(c.type, 2);
        ASSERT_NE(cell.getEffect(), nullptr);
        EXPECT_EQ(cell.getEffectType(), c.type);
        EXPECT_EQ(cell.getEffect()->getChildrenCount(), c.children) << c.type;
        EXPECT_EQ(cell.getEffect()->getParent(), nullptr);  // the caller places it
    }
}

TEST_F(CellTest, ClearRemovesOneLayerByKind) {
    BoxContainer cell;
    for (CellLayer l : {ICE, GREEN_CLOSED, SUNFLOWER}) give(cell, l);
    Sprite* ice = cell.getIce();
    // Ice needs a parent here, so that the test can see clear() take it out of the scene as well
    // as out of the cell.
    host->addChild(ice);
    cell.clear(6);
    EXPECT_EQ(cell.getIce(), nullptr);
    EXPECT_EQ(ice->getParent(), nullptr);
    cell.clear(3);
    // Kind 3 must leave the sunflower alone.
    EXPECT_NE(cell.getSunFlower(), nullptr);
    cell.clear(8);
    cell.clear(7);
    // Green land or a sunflower alone would still count as an obstacle, so false proves that both
    // are gone by now.
    EXPECT_FALSE(cell.isExist());
}
