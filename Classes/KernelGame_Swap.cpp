// The player's swap: it stands and resolves its matches, or goes there and back.
#include <cstdlib>

#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

// Writes the position twice, in the piece and in the board slot, because other methods go from a
// piece to its cell by getRow/getCol and from a cell to its piece by boxAt. The slot the piece
// came from is not emptied, so the caller has to deal with it. The piece must not be null.
void KernelGame::placeBox(Box* box, int row, int col) {
    box->setRow(row);
    box->setCol(col);
    boxAt(row, col) = box;
}

// Swaps two non-null pieces in the board model only; nothing moves on screen. With a at (2,3) and
// b at (2,4), slot (2,3) ends up holding b and slot (2,4) holding a, and both pieces carry their
// new row and column. A second call with the same two pieces restores the old state.
void KernelGame::exchange(Box* a, Box* b) {
    int ar = a->getRow(), ac = a->getCol(), br = b->getRow(), bc = b->getCol();
    RefPtr<Box> keep = a;  // a's cell may hold its only reference
    boxAt(ar, ac) = b;
    boxAt(br, bc) = keep;
    a->setRow(br);
    a->setCol(bc);
    b->setRow(ar);
    b->setCol(ac);
}

// Returns true only when the swap stands, in which case the completion callback carries the move
// on after the slide. False covers both a refused swap and one that slides there and back. Whether
// the two cells are adjacent is not tested here.
bool KernelGame::swapBoxPos(Box* selected, Box* neighbour) {
    if (!selected || !neighbour) return false;
    // Wobbling pieces count as running actions too, so a rejected pair cannot be swapped again
    // until it has come to rest.
    if (selected->getNumberOfRunningActions() > 0 || neighbour->getNumberOfRunningActions() > 0 || TopGame::win)
        return false;
    int sr = selected->getRow(), sc = selected->getCol();
    int tr = neighbour->getRow(), tc = neighbour->getCol();
    BoxContainer* sCell = getBoxContainer(sr, sc);
    BoxContainer* tCell = getBoxContainer(tr, tc);
    if (!sCell || !tCell || !sCell->canMove() || !tCell->canMove()) return false;

    tip_time = 0;
    Vec2 sp = getPoint(sr, sc), tp = getPoint(tr, tc);
    selected->setPosition(sp);
    neighbour->setPosition(tp);

    RefPtr<Box> s = selected, t = neighbour;
    // The model changes before anything moves on screen, because validationItem has to judge the
    // board with the pieces already exchanged.
    exchange(s, t);

    RefPtr<KernelGame> self = this;
    FiniteTimeAction* completion = nullptr;
    // After the exchange, atS is the piece that came from the neighbour's cell and atT is the one
    // the player selected.
    Box* atS = boxAt(sr, sc);
    Box* atT = boxAt(tr, tc);
    if (atS->getBoxType() == BOX_TYPE_POTION || atT->getBoxType() == BOX_TYPE_POTION) {
        completion = CallFunc::create([self, sr, sc, tr, tc] { self->onPotionSwapped(sr, sc, tr, tc); });
    } else {
        // Both cells are probed, with no short cut after the first hit, since onSwapStood needs to
        // know for each cell whether it had a match.
        bool foundS = validationItem(sr, sc, false);
        bool foundT = validationItem(tr, tc, false);
        if (!foundS && !foundT) {
            exchange(s, t);
            wobble(s, t, sp, tp);
            return false;
        }
        completion = CallFunc::create(
            [self, sr, sc, foundS, tr, tc, foundT] { self->onSwapStood(sr, sc, foundS, tr, tc, foundT); });
    }
    t->runAction(
        Sequence::create(ScaleTo::create(0.05f, 0.5f), MoveTo::create(0.15f, sp), ScaleTo::create(0.05f, 1.f)));
    // Both slides last 0.05 + 0.15 + 0.05 = 0.25 seconds. The completion hangs on this piece
    // alone, so the move is resolved once.
    s->runAction(Sequence::create(ScaleTo::create(0.05f, 1.5f), MoveTo::create(0.15f, tp), ScaleTo::create(0.05f, 1.f),
                                  completion));
    return true;
}

// Purely visual: swapBoxPos has already put the model back. Each piece travels to the other's
// point and home again in 0.35 seconds, then squashes for 0.2 seconds.
void KernelGame::wobble(Box* s, Box* t, const Vec2& sp, const Vec2& tp) {
    auto squash = [](Box* box) {
        return Sequence::create(CallFunc::create([box] {
                                    // The anchor drops to the bottom edge so that the squash
                                    // stretches from the piece's foot. That alone would shift the
                                    // picture up by half its height, and the 38 taken off y
                                    // cancels this for a piece 76 high. The last callback undoes
                                    // both changes, so the two offsets must stay equal.
                                    box->setAnchorPoint(Vec2(0.5f, 0.f));
                                    box->setPosition(box->getPosition() + Vec2(0, -38));
                                }),
                                ScaleTo::create(0.05f, 1.5f, 0.7f), ScaleTo::create(0.1f, 0.7f, 1.3f),
                                ScaleTo::create(0.05f, 1.f, 1.f), CallFunc::create([box] {
                                    box->setAnchorPoint(Vec2(0.5f, 0.5f));
                                    box->setPosition(box->getPosition() + Vec2(0, 38));
                                }));
    };
    s->runAction(Sequence::create(ScaleTo::create(0.05f, 0.5f), MoveTo::create(0.15f, tp), MoveTo::create(0.1f, sp),
                                  ScaleTo::create(0.05f, 1.f), squash(s)));
    t->runAction(Sequence::create(ScaleTo::create(0.05f, 1.5f), MoveTo::create(0.15f, sp), MoveTo::create(0.1f, tp),
                                  ScaleTo::create(0.05f, 1.f), squash(t)));
}

// Handles a potion in either cell or in both. The pieces are read from the board again because the
// slide has passed since the swap, and doClear follows once, after both cells.
void KernelGame::onPotionSwapped(int sr, int sc, int tr, int tc) {
    const int cells[2][2] = {{sr, sc}, {tr, tc}};
    for (const auto& rc : cells) {
        Box* box = getItem(rc[0], rc[1]);
        if (box && box->getBoxType() == BOX_TYPE_POTION) {
            usePotion(rc[0], rc[1]);
            box->setActionType(BOX_ACTION_CLEAR);
        }
    }
    doClear(true, true);
}

// The order matters: matches are marked first, then the old bonus points are settled, new ones are
// handed out, and the cascade starts last.
void KernelGame::onSwapStood(int sr, int sc, bool foundS, int tr, int tc, bool foundT) {
    checkGreedLand(false);
    if (foundS) validationItem(sr, sc, true);
    if (foundT) validationItem(tr, tc, true);

    // the previous move's bonus points stay only on pieces that were cleared with it
    while (!m_bonus_box.empty()) {
        RefPtr<Box> box = m_bonus_box.back();
        if (box && box->getActionType() == BOX_ACTION_NONE && box->getBoxType() != BOX_TYPE_NULL) {
            // The point given on the last standing swap is taken back, never going below zero: 1
            // becomes 0, and 0 stays 0.
            int b = box->getBonus() - 1;
            box->setBonus(b < 0 ? 0 : b);
        }
        m_bonus_box.pop_back();
    }
    m_bonus_box.clear();

    BoxContainer* sCell = getBoxContainer(sr, sc);
    BoxContainer* tCell = getBoxContainer(tr, tc);
    bool plainCell =
        (sCell && sCell->getEffectType() == EFFECT_NONE) || (tCell && tCell->getEffectType() == EFFECT_NONE);
    // New bonus points need at least one of the two swapped cells to be without an effect;
    // otherwise the list stays empty until the next swap that stands.
    if (plainCell) {
        for (int r = 0; r < Row; ++r) {
            for (int c = 0; c < Col; ++c) {
                Box* box = boxAt(r, c);
                if (!box || box->getActionType() != BOX_ACTION_NONE) continue;
                int t = box->getBoxType();
                if (!(isPlainPiece(t) || t == BOX_TYPE_EGG)) continue;
                if (!checkTargetType(t) || !hasClearItemAroud(r, c)) continue;
                box->setBonus(box->getBonus() + 1);
                // Remembered so that the next standing swap can take this point back.
                m_bonus_box.push_back(box);
            }
        }
    }

    bool hatched = false;
    const struct {
        int r, c;
        bool found;
    } swapped[2] = {{sr, sc, foundS}, {tr, tc, foundT}};
    for (const auto& cell : swapped) {
        if (!cell.found) continue;
        Box* box = getItem(cell.r, cell.c);
        if (!box) continue;
        if (box->getBoxType() == BOX_TYPE_EGG) {
            startHatch(box, false, 0.3f, true);
            hatched = true;
        } else if (box->getBoxType() == BOX_TYPE_BROKEN_EGG) {
            startHatch(box, true, 0.3f, true);
            hatched = true;
        }
    }
    m_has_moved = true;
    m_worm_move = true;
    // After a hatch the cascade is left to startHatch, whose last step calls doClear. Starting it
    // here as well would run it before the egg has changed.
    if (!hatched) doClear(true, true);

    GameScene* scene = GameScene::getGameScene();
    // The remainder 0 falls to the default, so about one swap in four shows no animation.
    switch (lrand48() % 4) {
        case 1:
            if (scene) scene->showGirlAnimation(GIRL_NICTATION);
            break;
        case 2:
            if (scene) scene->showGirlAnimation(GIRL_SHAKE);
            break;
        case 3:
            if (scene) scene->showGirlAnimation(GIRL_HAIR);
            break;
        default: break;
    }
}

// An egg shows its broken shell (a broken egg becomes a chick) after the nest frames;
// the cascade starts when it has hatched.
void KernelGame::startHatch(Box* piece, bool chick, float delay, bool fromSwap) {
    RefPtr<KernelGame> self = this;
    RefPtr<Box> box = piece;
    Sprite* effect = Sprite::create();
    effect->setPosition(box->getPosition());
    addChild(effect, nextZ());
    RefPtr<Sprite> holder = effect;
    // Runs last, with three outcomes. An egg keeps its type and gets the broken shell picture. A
    // broken egg from a swap is replaced by a new chick piece marked for clearing. A broken egg
    // from elsewhere is turned into a chick in place.
    auto finish = [self, box, holder, chick, fromSwap] {
        holder->removeFromParent();
        if (!chick) {
            box->setSpriteFrame("broken_egg.png");
            box->setClearUpgrade(true);
        } else if (fromSwap) {
            // only the piece still standing in its cell is replaced
            if (boxAt(box->getRow(), box->getCol()).get() == box.get()) {
                Box* newChick = Box::createBox(box->getRow(), box->getCol(), BOX_TYPE_CHICK);
                if (newChick) {
                    newChick->setPosition(self->getPoint(box->getRow(), box->getCol()));
                    newChick->setActionType(BOX_ACTION_CLEAR);
                    self->addChild(newChick, self->nextZ());
                }
                // The captured reference keeps the old piece alive past this call, so its row and
                // column can still be read below. If no chick could be created, the slot becomes
                // empty.
                box->removeFromParent();
                boxAt(box->getRow(), box->getCol()) = newChick;
            }
        } else {
            box->setSpriteFrame("little_chick.png");
            box->setBoxType(BOX_TYPE_CHICK);
        }
        if (!fromSwap) do_clear_status = 0;
        self->doClear(false, true);
    };
    effect->runAction(Sequence::create(DelayTime::create(delay),
                                       CallFunc::create([self] { self->playEffect("chick.mp3"); }),
                                       MyAnimation::getAnim(ANIM_PROP_NEST_EF), CallFunc::create(finish)));
}

// Flies a small sprite from one piece to the other and gives the target's cell its effect on
// landing.
void KernelGame::setSpecialBox(Box* from, Box* to, int effectType) {
    if (!from || !to) return;
    Sprite* fly = Sprite::createWithSpriteFrameName(effectType == EFFECT_CROSS_ARMED ? "rotate_2.png" : "line_1.png");
    if (!fly) return;
    fly->setPosition(from->getPosition());
    addChild(fly, nextZ());
    fly->setScale(0.1f);
    RefPtr<KernelGame> self = this;
    RefPtr<Box> target = to;
    fly->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.5f, 1.f), MoveTo::create(0.5f, to->getPosition())),
                                    CallFuncN::create([self, target, effectType](Node* node) {
                                        node->removeFromParent();
                                        // The cell is looked up on landing, half a second after
                                        // the start, so the effect goes to wherever the target
                                        // piece is by then.
                                        BoxContainer* cell = self->getBoxContainer(target->getRow(), target->getCol());
                                        if (cell) {
                                            cell->effectsBox(effectType, target->getBoxType());
                                            cell->setEffectType(effectType);
                                        }
                                        target->setLocalZOrder(self->nextZ());
                                        target->setActionType(BOX_ACTION_WAIT);
                                    })));
}
