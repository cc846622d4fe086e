// The bonus sweep of a won level: each move left becomes an armed row or column
// special; then they fire one by one and a last cascade settles the board.
#include <cstdlib>

#include "KernelGame.h"
#include "MyAnimation.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;

// One round of the sweep: it picks a random idle plain piece on a cell without an effect and hands
// it to sweepStep, which arms it and comes back here while moves are left. When the moves or the
// pieces run out, control passes to clearEffectBoxWhenWin, which does the firing.
void KernelGame::overClearBox() {
    if (TopGame* top = TopGame::getTopGame()) top->updateWhere();
    if (Row <= 0 || Col <= 0) return;

    std::vector<RefPtr<Box>> candidates;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (!box || !cell) continue;
            int t = box->getBoxType();
            // A piece armed in an earlier round carries BOX_ACTION_CLEAR from sweepStep, so this
            // test keeps it from being picked twice.
            if (isPlainPiece(t) && box->getActionType() == BOX_ACTION_NONE && cell->getEffectType() == EFFECT_NONE)
                candidates.push_back(box);
        }
    }
    // Moves can outlast the plain pieces. The rest are then given up, and counter and label go to
    // zero before the firing starts.
    if (candidates.empty()) {
        TopGame::m_moves = 0;
        if (TopGame::lab_moves_times) TopGame::lab_moves_times->setString("0");
        clearEffectBoxWhenWin();
        return;
    }
    // The list is not empty here, so the modulo has a divisor; with 7 candidates the index runs
    // from 0 to 6.
    RefPtr<Box> chosen = candidates[lrand48() % static_cast<long>(candidates.size())];
    int kind = random01() > 0.5f ? EFFECT_ROW_ARMED : EFFECT_COL_ARMED;
    sweepStep(chosen, kind);
}

// A round lasts about 0.32 s: 0.2 s of flight, the arming on landing, then 0.12 s hidden before
// the next round is chosen. The callbacks hold references to board and piece, so both outlive the
// animation.
void KernelGame::sweepStep(Box* piece, int kind) {
    RefPtr<Box> box = piece;
    // the flash leaves the moves label; without a display it starts on the board
    Node* label = TopGame::lab_moves_times;
    Node* parent = label && label->getParent() ? label->getParent() : this;
    Sprite* flash =
        Sprite::createWithSpriteFrameName(kind == EFFECT_ROW_ARMED ? "game_flash_x_01.png" : "game_flash_y_01.png");
    if (!flash) flash = Sprite::create();
    flash->setPosition(parent == this ? box->getPosition() : label->getPosition());
    flash->setScale(0.1f);
    parent->addChild(flash, 100);
    playEffect("sun.mp3");
    // The flash may live under the label's parent, so the piece's board position goes through
    // world space into that parent's space.
    Vec2 to = parent->convertToNodeSpace(convertToWorldSpace(box->getPosition()));
    RefPtr<KernelGame> self = this;
    flash->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.2f, 1.0f), MoveTo::create(0.2f, to)),
                                      CallFunc::create([self, box, kind] {
                                          BoxContainer* cell = self->getBoxContainer(box->getRow(), box->getCol());
                                          if (!cell) return;
                                          cell->effectsBox(kind, box->getBoxType());
                                          if (Sprite* sp = cell->getEffect()) {
                                              sp->setPosition(box->getPosition());
                                              self->addChild(sp, 1);
                                          }
                                          box->setActionType(BOX_ACTION_CLEAR);
                                      }),
                                      Hide::create(), DelayTime::create(0.12f), CallFuncN::create([self](Node* node) {
                                          node->removeFromParent();
                                          if (TopGame::m_moves > 0) {
                                              self->overClearBox();
                                          } else {
                                              self->clearEffectBoxWhenWin();
                                          }
                                      })));
}

// Fires the first armed line special in row order, then runs itself again after 0.25 s, scanning
// from row 0 because the shot may have changed the board. Four specials that do not set one
// another off fire at 0, 0.25, 0.5 and 0.75 s, and the scan at 1.0 s finds none and ends the
// level.
void KernelGame::clearEffectBoxWhenWin() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            if (!cell) continue;
            int effect = cell->getEffectType();
            if (!isArmedLine(effect)) continue;
            Box* box = boxAt(r, c);
            if (!box) {
                // an armed cell the refill could not reach has no piece to fire from
                log("KernelGame: the special at row %d, column %d has no piece; dropped", r, c);
                if (Sprite* sp = cell->getEffect()) {
                    sp->removeFromParent();
                    cell->setEffect(nullptr);
                }
                cell->setEffectType(EFFECT_NONE);
                continue;
            }
            // The next scan finds this cell again if it is still armed after this call, so the
            // sweep depends on the call disarming it.
            clearEffectActionWhenFinish(box);
            RefPtr<KernelGame> self = this;
            runAction(Sequence::create(DelayTime::create(0.25f),
                                       CallFunc::create([self] { self->clearEffectBoxWhenWin(); })));
            return;
        }
    }
    doClear(false, false);
    status = GAME_STATUS_PLAY_OVER;
}

void KernelGame::showHeroTime() {
    int z = -100;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (!box) continue;
            if (box->getBoxType() == BOX_TYPE_NULL && !(cell && cell->isExist())) continue;
            // At the border this asks about row -1 or row Row, so isFull must accept places
            // outside the board.
            if (!(isFull(r + 1, c) || isFull(r - 1, c) || isFull(r, c - 1) || isFull(r, c + 1))) continue;
            Sprite* edge = Sprite::create();
            edge->setPosition(getPoint(r, c));
            edge->setScale(0.8f);
            addChild(edge, z++);
            edge->runAction(MyAnimation::getAnim(ANIM_HT));
        }
    }
}
