// The board rules that run at fixed points of a move: green land, bomb fruits, dragon
// fruits, stones, the move bonus's neighbour test, the round's score and the input lock.
#include <cmath>
#include <cstdlib>

#include "DialogKit.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;

// Looks at the four orthogonal neighbours; diagonals and the cell's own piece do not count. On an
// edge it asks for cells such as row -1, so it leans on getItem to answer for coordinates off the
// board.
bool KernelGame::hasClearItemAroud(int row, int col) {
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : around) {
        Box* box = getItem(rc[0], rc[1]);
        if (box && box->getActionType() == BOX_ACTION_CLEAR) return true;
    }
    return false;
}

// Swaps a spoiled piece on open green land for a new one of its unspoiled type. The new piece
// takes over the cell, position and draw order, but nothing here copies other state, such as its
// bonus. With revalidate false the swap happens without looking for matches, which suits
// restart(), since that checks the whole board straight after.
void KernelGame::checkGreedLand(bool revalidate) {
    bool matched = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            RefPtr<Box> box = boxAt(r, c);
            if (!cell || !cell->getGreenLand() || cell->getGreenlandStatus() != GREENLAND_OPEN || !box) continue;
            if (!isSpoiled(box->getBoxType())) continue;
            int to = unspoiledOf(box->getBoxType());
            int z = box->getLocalZOrder();
            box->removeFromParent();
            Box* fresh = Box::createBox(r, c, to);
            boxAt(r, c) = fresh;
            if (fresh) {
                fresh->setPosition(getPoint(r, c));
                addChild(fresh, z);
            }
            // matched is not part of this test, so each replaced piece is validated even after an
            // earlier one has matched.
            if (revalidate && validationItem(r, c, true)) matched = true;
        }
    }
    // The clear starts once, after the scan, so the board is not changed under the loops.
    if (matched) doClear(false, true);
}

void KernelGame::checkGreenLandBonus() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (box && box->getBoxType() == BOX_TYPE_DRAGON_FRUIT) continue;
            bool open = cell && cell->getGreenLand() && cell->getGreenlandStatus() == GREENLAND_OPEN;
            if (open) {
                // The flag on the piece records that the bonus was given, so repeated calls do not
                // add it again while the piece stays on open land.
                if (!box || box->getGreenLandBonus()) continue;
                // +2 for every target of the piece's type
                const int type = box->getBoxType();
                // targetAsking gives the next target index that asks for the type, or a negative
                // number when there is none, and the search resumes at t + 1.
                for (int t = targetAsking(type); t >= 0; t = targetAsking(type, t + 1)) {
                    box->setBonus(box->getBonus() + 2);
                    box->setGreenLandBonus(true);
                }
            } else if (box && box->getGreenLandBonus()) {
                box->setBonus(box->getBonus() - 2);
                box->setGreenLandBonus(false);
            }
        }
    }
}

void KernelGame::checkBombFruit() {
    // The flag is used up here, so calling this again without a new move counts nothing down.
    if (!m_has_moved) return;
    m_has_moved = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (!box || !isBombFruit(box->getBoxType())) continue;
            // The count is tested before it is lowered: a fruit at 2 goes to 1, then to 0, and
            // goes off on the third counted move.
            int left = box->getBombLeftMoves();
            if (left > 0) {
                box->setBombLeftMoves(left - 1);
                continue;
            }
            // the fruit goes off: the round is lost whatever it stood at
            box->removeAllChildren();
            box->setLocalZOrder(nextZ());
            // The loss is set in the callback, so the game status changes when the explosion has
            // finished playing and not at once.
            box->runAction(
                Sequence::create(MyAnimation::getAnim(ANIM_BOMB_EXPLOSING_2), CallFuncN::create([](Node* node) {
                                     node->removeAllChildren();
                                     TopGame::win = false;
                                     KernelGame::status = GAME_STATUS_RESULT_NEXT;
                                 })));
        }
    }
}

// Marks the dragon fruits that stand on egg cells first and then starts one clear for them
// together. The result tells the caller whether a clear was started.
bool KernelGame::collectEgg() {
    bool marked = false;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (box && box->getBoxType() == BOX_TYPE_DRAGON_FRUIT && cell && cell->getEgg()) {
                box->setActionType(BOX_ACTION_CLEAR);
                marked = true;
            }
        }
    }
    if (marked) doClear(false, true);
    return marked;
}

// Sets the mark and nothing more; no clear is started here.
void KernelGame::setAroundStoneClear(int row, int col) {
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : around) {
        Box* box = getItem(rc[0], rc[1]);
        if (box && box->getBoxType() == BOX_TYPE_STONE) box->setActionType(BOX_ACTION_CLEAR);
    }
}

void KernelGame::AddGameScore(int points) {
    TopGame::m_game_score_sum += points;
    powerbar_score_cnt += points;
    DialogKit::setNumber(TopGame::lab_score, TopGame::m_game_score_sum);
}

// Switches off the director's whole event dispatcher, so listeners outside the board go quiet too,
// until UnLockScreen.
void KernelGame::LockScreen() {
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    m_screen_locked = true;
}

// The lock is a flag and not a counter: one call here undoes several LockScreen calls.
void KernelGame::UnLockScreen() {
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    m_screen_locked = false;
}

void KernelGame::showSunBonusEffect() {
    // the flames start from the controller's sun node; without one there is nothing to send
    TopGame* top = TopGame::getTopGame();
    Node* origin = top ? top->m_sun_bonus_node : nullptr;
    if (!origin || !origin->getParent()) return;
    auto qualifies = [](Box* box) {
        if (!box || box->getActionType() != BOX_ACTION_NONE) return false;
        int t = box->getBoxType();
        return isPlainPiece(t);
    };
    bool any = false;
    for (int r = 0; r < Row && !any; ++r)
        for (int c = 0; c < Col && !any; ++c)
            if (qualifies(boxAt(r, c))) any = true;
    if (!any) return;  // the draw below would never end

    Node* parent = origin->getParent();
    RefPtr<KernelGame> self = this;
    // served goes up only for a qualifying draw; a miss is drawn again. The bonus is added when a
    // flame lands, so the same piece can be drawn twice and gain 2.
    for (int served = 0; served < 3;) {
        int r = static_cast<int>(fraction() * Row);
        int c = static_cast<int>(fraction() * Col);
        Box* box = boxAt(r, c);
        if (!qualifies(box)) continue;
        ++served;
        // The sun node and the pieces have different parents, so the start point goes through
        // world space before the distance can be measured.
        Vec2 a = convertToNodeSpace(parent->convertToWorldSpace(origin->getPosition()));
        Vec2 b = box->getPosition();
        // A fixed speed of 1200 units a second: 600 units take 0.5 s.
        float time = a.distance(b) / 1200.f;
        Sprite* flame = Sprite::create();
        flame->setScale(0.8f);
        flame->setAnchorPoint(Vec2(0.5f, 0.f));
        // The angle is measured from the vertical, from the target back to the start: a start
        // straight above gives 0, one level and to the right gives 90.
        flame->setRotation(static_cast<float>(std::atan2(a.x - b.x, a.y - b.y) * 180.0 / M_PI));
        flame->setPosition(origin->getPosition());
        parent->addChild(flame);
        playEffect("sun.mp3");
        // The flame is a child of the sun node's parent, so the target is converted the other way,
        // into that parent's space.
        Vec2 to = parent->convertToNodeSpace(convertToWorldSpace(b));
        flame->runAction(MyAnimation::getAnim(ANIM_SUN_FLAME_EF));
        flame->runAction(Sequence::create(
            MoveTo::create(time, to), DelayTime::create(0.1f), CallFuncN::create([self, r, c](Node* node) {
                node->removeFromParent();
                // the piece may have gone meanwhile
                Box* piece = self->getItem(r, c);
                if (!piece) return;
                piece->runAction(Sequence::create(ScaleTo::create(0.1f, 1.8f), ScaleTo::create(0.1f, 1.0f)));
                piece->setBonus(piece->getBonus() + 1);
            })));
    }
}
