// Board effects that do not come from the prop bar: the potion, the fertilizer and
// the extra moves bought before a level.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DialogKit.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;

namespace {

// Nine frames at 0.1 s each play once, 0.9 s in all. The egg branch of useFertilizer relies on
// that length for its timing. A frame that cannot be added is logged and the loop carries on.
Animate* fertilizerAnimation() {
    Animation* animation = Animation::create();
    char name[32];
    for (int i = 1; i <= 9; ++i) {
        std::snprintf(name, sizeof name, "fertilizer_%02d.png", i);
        if (!animation->addSpriteFrameWithName(name)) log("KernelGame: no sprite frame \"%s\"", name);
    }
    animation->setDelayPerUnit(0.1f);
    animation->setLoops(1);
    return Animate::create(animation);
}

}  // namespace

// Covers a square of 5 by 5 cells centred on (row, col). Near an edge the indices leave the board,
// for example rows -2 to 2 when row is 0, and the null test skips whatever getItem does not find.
// Bonuses add up, so a piece covered by two potions gains 2.
void KernelGame::usePotion(int row, int col) {
    for (int i = row - 2; i <= row + 2; ++i) {
        for (int j = col - 2; j <= col + 2; ++j) {
            Box* box = getItem(i, j);
            if (box && checkTargetType(box->getBoxType())) box->setBonus(box->getBonus() + 1);
        }
    }
}

void KernelGame::useAdd2Moves() {
    // the booster is named for two moves and has always given three
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([] {
                                   // The count goes up whether or not the label exists. The label
                                   // is a static pointer, so it is tested here, after the 1.5 s
                                   // wait, and not when the action is queued.
                                   TopGame::m_moves += 3;
                                   if (TopGame::lab_moves_times) {
                                       DialogKit::setNumber(TopGame::lab_moves_times, TopGame::m_moves);
                                       TopGame::lab_moves_times->runAction(
                                           Sequence::create(ScaleTo::create(0.2f, 3.0f), ScaleTo::create(0.2f, 1.0f)));
                                   }
                               })));
}

void KernelGame::useFertilizer() {
    bool sunflower = false, egg = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            Box* box = boxAt(r, c);
            if (cell && cell->getSunFlower()) sunflower = true;
            if (box && box->getBoxType() == BOX_TYPE_EGG) egg = true;
        }
    }
    bool sunflowerMode;
    if (sunflower && egg) {
        // With both kinds on the board a coin flip picks one, so a single use treats sunflowers or
        // eggs, not both.
        sunflowerMode = lrand48() % 2 == 0;
    } else if (sunflower || egg) {
        // Eggs alone leave sunflower false, which selects the egg branch below.
        sunflowerMode = sunflower;
    } else {
        return;
    }
    // Counts the effects of this one use, while m_tool_effects is raised next to it on the board.
    // It is shared because the callbacks run long after this function has returned.
    auto own = std::make_shared<int>(0);
    RefPtr<KernelGame> self = this;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            RefPtr<Box> box = boxAt(r, c);
            if (sunflowerMode) {
                if (!cell || !cell->getSunFlower()) continue;
                ++*own;
                ++m_tool_effects;
                Sprite* dust = Sprite::create();
                // The sunflower belongs to the cell, so there may be no piece to take a position
                // from; the grid point then serves instead.
                dust->setPosition((box ? box->getPosition() : getPoint(r, c)) + Vec2(25, 25));
                addChild(dust, nextZ());
                dust->runAction(Sequence::create(DelayTime::create(1.5f), fertilizerAnimation(),
                                                 CallFuncN::create([self, r, c, own](Node* node) {
                                                     node->removeFromParent();
                                                     self->markToolCell(self->getBoxContainer(r, c));
                                                     self->toolEffectDone(own);
                                                 })));
            } else {
                if (!box || box->getBoxType() != BOX_TYPE_EGG) continue;
                ++*own;
                ++m_tool_effects;
                Sprite* nest = Sprite::create();
                nest->setPosition(box->getPosition());
                addChild(nest, nextZ());
                // The dust on the same egg ends at 1.5 + 0.9 = 2.4 s, so the nest starts just
                // after it. Only the nest is counted, one per egg, and its callback passes the
                // counter on to nestEggStep.
                nest->runAction(Sequence::create(DelayTime::create(2.5f), MyAnimation::getAnim(ANIM_PROP_NEST_EF),
                                                 CallFuncN::create([self, box, own](Node* node) {
                                                     node->removeFromParent();
                                                     self->nestEggStep(box, own);
                                                 })));
                Sprite* dust = Sprite::create();
                dust->setPosition(box->getPosition() + Vec2(25, 25));
                addChild(dust, nextZ());
                dust->runAction(Sequence::create(DelayTime::create(1.5f), fertilizerAnimation(), RemoveSelf::create()));
            }
        }
    }
}
