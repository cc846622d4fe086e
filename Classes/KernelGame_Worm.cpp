// Worms: after a move that matched, every idle worm crawls onto a neighbouring piece
// and eats it; a dizzy worm that was not hit again recovers.
#include <algorithm>
#include <cstdlib>

#include "KernelGame.h"
#include "MyAnimation.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// An absent frame yields an empty sprite, so callers can place and add the result without a null
// check.
Sprite* wormSprite() {
    Sprite* sp = Sprite::createWithSpriteFrameName("worm.png");
    return sp ? sp : Sprite::create();
}

}  // namespace

// Starts the worms' turn. The counter and both lists are reset first, because HandleMoveSingleWorm
// adds to them and wormAte counts back down to detect the last meal. Worms that set off here
// change cells only later, in wormArrived, so the scan never meets a worm it has already moved.
void KernelGame::moveWorm() {
    moving_worm_count = 0;
    m_worm_targets.clear();
    m_worm_candidates.clear();
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            if (!cell || !cell->getWorm()) continue;
            RefPtr<Sprite> worm = cell->getWorm();
            // A hit worm or one just set sits this pass out. The last branch clears the first-set
            // flag, so a newly set worm is skipped once and can crawl in the next pass.
            bool hit = isHitWorm(worm) || cell->getWormFirstSetStatus();
            if (!hit && cell->getWormStatus() == WORM_IDLE) {
                HandleMoveSingleWorm(cell);
            } else if (!hit && cell->getWormStatus() == WORM_DIZZY) {
                // Recovery uses up the worm's turn: the fresh idle sprite takes the old one's
                // place and depth and does not crawl in this pass.
                Sprite* fresh = wormSprite();
                fresh->setPosition(getPoint(r, c));
                addChild(fresh, worm->getLocalZOrder());
                worm->removeFromParent();
                cell->setWorm(fresh);
                cell->setWormStatus(WORM_IDLE);
            } else {
                cell->setWormFirstSetStatus(false);
            }
        }
    }
}

// Gathers up to four edible neighbours, draws one and starts the crawl. With no candidate the worm
// stays and is not counted.
void KernelGame::HandleMoveSingleWorm(BoxContainer* cell) {
    if (!cell || !cell->getWorm()) return;
    int row = cell->getRow(), col = cell->getCol();
    std::array<BoxContainer*, 4> found = {};
    int n = 0;
    // A worm in row 0 asks for row -1, so getBoxContainer and getItem must accept coordinates off
    // the board.
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col + 1}, {row, col - 1}};
    for (const auto& rc : around) {
        BoxContainer* next = getBoxContainer(rc[0], rc[1]);
        Box* food = getItem(rc[0], rc[1]);
        if (!next || !next->canMove() || !food) continue;
        if (food->getBoxType() == BOX_TYPE_EGG || food->getBoxType() == BOX_TYPE_BROKEN_EGG) continue;
        // A piece claimed by an earlier worm of this pass is passed over; otherwise two worms
        // would land on one cell and the second arrival would remove the first worm's sprite.
        if (std::find(m_worm_targets.begin(), m_worm_targets.end(), food) != m_worm_targets.end()) continue;
        found[n++] = next;
    }
    if (n == 0) return;
    // one row of candidates per moving worm, however many worms the board has
    m_worm_candidates.push_back(found);
    // lrand48 is never negative, so with three candidates the remainder is 0, 1 or 2. A single
    // candidate needs no draw.
    int w = n == 1 ? 0 : static_cast<int>(lrand48() % n);
    ++moving_worm_count;
    trace("moving_worm_count++:%d", moving_worm_count);
    BoxContainer* chosen = found[w];
    int tr = chosen->getRow(), tc = chosen->getCol();
    m_worm_targets.push_back(boxAt(tr, tc));
    RefPtr<Sprite> worm = cell->getWorm();
    worm->setLocalZOrder(nextZ());
    // The captured reference keeps the game alive until the crawl ends.
    RefPtr<KernelGame> self = this;
    Sprite* moved = worm.get();
    worm->runAction(Sequence::create(
        MoveTo::create(0.2f, getPoint(tr, tc)),
        CallFunc::create([self, tr, tc, row, col, moved] { self->wormArrived(tr, tc, row, col, moved); })));
}

// Swaps the crawling sprite for an eating one in the target cell, frees the home cell and starts
// the meal. The food stays in its slot until wormAte.
void KernelGame::wormArrived(int tr, int tc, int wr, int wc, Sprite* movedSprite) {
    // Held because the sprite leaves its parent below, inside its own action's callback, and is
    // still compared afterwards.
    RefPtr<Sprite> moved = movedSprite;
    BoxContainer* target = getBoxContainer(tr, tc);
    BoxContainer* home = getBoxContainer(wr, wc);
    if (!target || !home) return;
    Sprite* eating = wormSprite();
    eating->setPosition(getPoint(tr, tc));
    addChild(eating, moved->getLocalZOrder());
    if (Sprite* old = target->getWorm()) old->removeFromParent();
    target->setWorm(eating);
    target->setWormStatus(WORM_IDLE);

    moved->removeFromParent();
    // the old cell lets go of the worm only if it still holds this one
    if (home->getWorm() == moved.get()) {
        home->setWorm(nullptr);
        // Only a placeholder is taken away with the worm; a real piece in the slot stays.
        RefPtr<Box> holder = boxAt(wr, wc);
        if (holder && holder->getBoxType() == BOX_TYPE_NULL) {
            holder->removeFromParent();
            boxAt(wr, wc) = nullptr;
        }
    }
    RefPtr<KernelGame> self = this;
    Action* meal = eating->runAction(Sequence::create(
        MyAnimation::getAnim(ANIM_WORM_EAT),
        CallFuncN::create([self, tr, tc](Node* node) { self->wormAte(tr, tc, static_cast<Sprite*>(node)); })));
    if (meal) meal->setTag(kWormMealTag);
}

// Ends one meal: settles the worm, starts clearing the food and, after the last meal, hands over
// to doClear.
void KernelGame::wormAte(int tr, int tc, Sprite* eatingSprite) {
    RefPtr<Sprite> eating = eatingSprite;
    BoxContainer* target = getBoxContainer(tr, tc);
    // a worm hit or removed while it ate keeps what the hit made of it
    bool stillEating = target && target->getWorm() == eating.get();
    if (stillEating) {
        Sprite* fresh = wormSprite();
        fresh->setPosition(getPoint(tr, tc));
        addChild(fresh, eating->getLocalZOrder());
        eating->removeFromParent();
        target->setWorm(fresh);
        target->setWormStatus(WORM_IDLE);
    } else {
        // a hit worm left its eating sprite hidden until the meal ended
        eating->removeFromParent();
    }
    // Asked again after the swap, so a worm that a hit left in this cell also gets its food
    // cleared, while a cell without a worm keeps its piece.
    bool wormThere = target && target->getWorm();
    RefPtr<Box> food = boxAt(tr, tc);
    if (food && wormThere && food->getBoxType() != BOX_TYPE_NULL) {
        Animate* anim = food->getClearBox();
        // Drops the piece from the bonus list before it leaves the board.
        m_bonus_box.erase(std::remove(m_bonus_box.begin(), m_bonus_box.end(), food), m_bonus_box.end());
        food->removeAllChildren();
        playEffect("normalclear.mp3");
        RefPtr<KernelGame> self = this;
        food->runAction(Sequence::create(anim, CallFuncN::create([self, tr, tc](Node* node) {
                                             RefPtr<Node> keep = node;
                                             node->removeFromParent();
                                             BoxContainer* cell = self->getBoxContainer(tr, tc);
                                             // The slot is emptied only if it still holds this
                                             // piece, since another may have taken it during the
                                             // animation.
                                             if (self->boxAt(tr, tc).get() == node) boxAt(tr, tc) = nullptr;
                                             // a cell under a worm holds a placeholder; one left without its
                                             // worm stays open for the refill
                                             if (boxAt(tr, tc) || !cell || !cell->getWorm()) return;
                                             Box* holder = Box::createBox(tr, tc, BOX_TYPE_NULL);
                                             boxAt(tr, tc) = holder;
                                             if (holder) {
                                                 self->addChild(holder, self->nextZ());
                                                 holder->setPosition(self->getPoint(tr, tc));
                                             }
                                         })));
    }
    // Counted down even if the worm was hit, because it was counted when it set off. With three
    // worms, only the third meal calls doClear, and that call does not wait for the food's
    // clearing animation.
    --moving_worm_count;
    trace("moving_worm_count--:%d", moving_worm_count);
    if (moving_worm_count <= 0) {
        // Set before doClear so that it already holds during that call.
        m_worm_ate = true;
        doClear(false, true);
    }
}
