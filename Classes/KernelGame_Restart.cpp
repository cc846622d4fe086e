// Dead board, reshuffle and idle hint: all rest on one move test.
#include <cstdlib>

#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "NodeTags.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Clock.h"

using namespace engine;

namespace {

// One key serves both the regular watch and the one after a reshuffle, so a single unschedule
// stops whichever is running.
const char* const kRestartKey = "KernelGame::updateIsRestart";
const float kWatchPeriod = 3.0f;
// Shorter than the regular period, so the first look at a reshuffled board comes soon;
// updateIsRestart then goes back to kWatchPeriod.
const float kWatchAfterShuffle = 0.2f;

}  // namespace

// lrand48 gives 0 to 2147483647, so dividing by 2147483648 stays below 1. Multiplying by Row and
// cutting off the fraction therefore gives 0 to Row - 1, a valid index.
double KernelGame::fraction() { return static_cast<double>(lrand48()) / 2147483648.0; }

void KernelGame::hintJump(Box* box) {
    if (!box) return;
    int mode = randomSlot(random01(), 2);
    // The zero offset makes the piece hop on the spot, twice and 10 units high, so it ends where
    // it began. The tag sets this action apart from others running on the piece.
    Action* jump =
        Sequence::create(JumpBy::create(0.3f, Vec2(0, 0), 10, 2), MyAnimation::box_an(box->getBoxType(), mode));
    jump->setTag(tags::kHintHopAction);
    box->runAction(jump);
}

// Tells whether a piece matching type can be swapped into target's cell from one of its
// neighbours. Both cells must allow movement, because both pieces change place. moved is left out
// because it already belongs to the match being built. True means that a move exists, and with
// show set the neighbour found hops.
bool KernelGame::isNotRestartBox(Box* moved, Box* target, int type, bool show) {
    if (!target) return false;
    int r = target->getRow(), c = target->getCol();
    BoxContainer* cell = getBoxContainer(r, c);
    if (!cell || !cell->canMove()) return false;
    const int around[4][2] = {{r + 1, c}, {r - 1, c}, {r, c - 1}, {r, c + 1}};
    for (const auto& rc : around) {
        Box* n = getItem(rc[0], rc[1]);
        if (!n || n == moved || !Box::canMatch(type, n->getBoxType())) continue;
        BoxContainer* own = getBoxContainer(rc[0], rc[1]);
        if (!own || !own->canMove()) continue;
        if (show) hintJump(n);
        return true;
    }
    return false;
}

// Tries two shapes from one piece in one direction. Take a piece at (4,4) looking right. In the
// first, (4,5) matches and a match at (5,6), (3,6) or (4,7) can step into (4,6). In the second,
// (5,5) and (3,5) match and the piece itself steps into (4,5) between them. Running this over the
// pieces in four directions finds the possible moves.
bool KernelGame::isNotRestart(int type, int row, int col, int dRow, int dCol, bool show) {
    auto matches = [this, type](int r, int c) {
        Box* b = getItem(r, c);
        return b && Box::canMatch(type, b->getBoxType());
    };
    Box* p = getItem(row, col);
    Box* q = getItem(row + dRow, col + dCol);
    Box* rr = getItem(row + 2 * dRow, col + 2 * dCol);
    int result = 0;
    // The piece at rr is the one swapped away, so there must be a real piece there. p and q stay
    // where they are, so their cells are not asked whether they can move.
    if (q && Box::canMatch(type, q->getBoxType()) && rr && rr->getBoxType() != BOX_TYPE_NULL &&
        isNotRestartBox(q, rr, type, show)) {
        result = 1;
    }
    Box* flankA = nullptr;
    Box* flankB = nullptr;
    if (result == 0 && q && q->getBoxType() != BOX_TYPE_NULL) {
        BoxContainer* pc = getBoxContainer(row, col);
        BoxContainer* qc = getBoxContainer(row + dRow, col + dCol);
        // Here p and q trade places, so both cells must be movable. The two flanking pieces stay
        // put, and their cells are not asked.
        if (pc && qc && pc->canMove() && qc->canMove()) {
            if (dRow == 0) {
                if (matches(row + 1, col + dCol) && matches(row - 1, col + dCol)) {
                    result = 2;
                    flankA = getItem(row + 1, col + dCol);
                    flankB = getItem(row - 1, col + dCol);
                }
            } else if (dCol == 0) {
                if (matches(row + dRow, col + 1) && matches(row + dRow, col - 1)) {
                    result = 2;
                    flankA = getItem(row + dRow, col + 1);
                    flankB = getItem(row + dRow, col - 1);
                }
            }
        }
    }
    if (show && result > 0) {
        hintJump(p);
        // For the first shape the third piece has already hopped inside isNotRestartBox, so p and
        // q are what remains.
        if (result == 1) {
            hintJump(q);
        } else {
            hintJump(flankA);
            hintJump(flankB);
        }
    }
    return result > 0;
}

// The dead-board test: isNotRestart for every piece and direction, on one padded copy of
// the board so that no look-up needs a bounds check (cells off the board read as empty).
bool KernelGame::validationBoxs() {
    // The farthest look-up goes two cells past the board. Row -2 and column -2 map to index 0, so
    // two cells of padding keep the indexes inside the array.
    constexpr int kPad = 2, kW = kMaxSide + 2 * kPad;
    auto at = [](int r, int c) { return (r + kPad) * kW + c + kPad; };
    Box* item[kW * kW] = {};
    bool movable[kW * kW] = {};
    for (int r = 0; r < kMaxSide; ++r) {
        for (int c = 0; c < kMaxSide; ++c) {
            // Cells skipped here keep the null and false they were created with, and so read as
            // empty and not movable.
            if (!inBoard(r, c)) continue;
            item[at(r, c)] = boxAt(r, c).get();
            BoxContainer* cell = cellAt(r, c);
            movable[at(r, c)] = cell && cell->canMove();
        }
    }
    auto matches = [&](int type, int r, int c) {
        Box* b = item[at(r, c)];
        return b && Box::canMatch(type, b->getBoxType());
    };
    // isNotRestartBox without the hint
    auto partnerNear = [&](Box* moved, Box* target, int type) {
        int r = target->getRow(), c = target->getCol();
        // The row and column come from the piece itself and not from the loop. With a padding of
        // 2, values from -1 to kMaxSide leave room for a neighbour on each side; anything beyond
        // goes to the version that looks pieces up through getItem.
        if (r < 1 - kPad || c < 1 - kPad || r > kMaxSide + kPad - 2 || c > kMaxSide + kPad - 2) {
            return isNotRestartBox(moved, target, type, false);
        }
        if (!movable[at(r, c)]) return false;
        const int around[4][2] = {{r + 1, c}, {r - 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& rc : around) {
            Box* n = item[at(rc[0], rc[1])];
            if (!n || n == moved || !Box::canMatch(type, n->getBoxType())) continue;
            if (movable[at(rc[0], rc[1])]) return true;
        }
        return false;
    };
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (!box || box->getBoxType() == BOX_TYPE_NULL) continue;
            int type = box->getBoxType();
            for (const auto& d : dirs) {
                Box* q = item[at(r + d[0], c + d[1])];
                Box* rr = item[at(r + 2 * d[0], c + 2 * d[1])];
                // Both shapes here must stay in step with isNotRestart. If they drift apart, the
                // hint and the dead-board test will disagree about which moves exist.
                bool move = q && Box::canMatch(type, q->getBoxType()) && rr && rr->getBoxType() != BOX_TYPE_NULL &&
                            partnerNear(q, rr, type);
                if (!move && q && q->getBoxType() != BOX_TYPE_NULL && movable[at(r, c)] &&
                    movable[at(r + d[0], c + d[1])]) {
                    if (d[0] == 0) {
                        move = matches(type, r + 1, c + d[1]) && matches(type, r - 1, c + d[1]);
                    } else {
                        move = matches(type, r + d[0], c + 1) && matches(type, r + d[0], c - 1);
                    }
                }
                // One move is enough to settle the answer. The sense is the reverse of
                // isNotRestart: false means that the board can still be played.
                if (move) return false;
            }
        }
    }
    return true;
}

void KernelGame::updateTip(float) {
    if (status != GAME_STATUS_PLAYING || m_busy) return;
    // The wait is counted in calls, not seconds: three calls raise tip_time from 0 to 3 and the
    // fourth searches. Calls made while the board is busy or not in play do not count.
    if (tip_time < 3) {
        ++tip_time;
        return;
    }
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    bool found = false;
    for (int r = 0; r < Row && !found; ++r) {
        for (int c = 0; c < Col && !found; ++c) {
            Box* box = boxAt(r, c);
            if (!box || box->getBoxType() == BOX_TYPE_NULL) continue;
            for (const auto& d : dirs) {
                // With show set, the call that finds the move also makes its pieces hop, so the
                // search must stop at the first hit or several hints would play together.
                if (isNotRestart(box->getBoxType(), r, c, d[0], d[1], true)) {
                    found = true;
                    break;
                }
            }
        }
    }
    // Reset even when nothing was found, so the next search again comes after three counted calls.
    tip_time = 0;
}

void KernelGame::updateIsRestart(float) {
    // Leaving before the unschedule keeps the timer running, so the test is simply tried again at
    // the next tick.
    if (status != GAME_STATUS_PLAYING || m_busy || GameScene::m_tool_index != 0 || do_clear_status != 0) return;
    // The watch is dropped before the test. A live board sets it up again; a dead one leaves it
    // off until the banner's callback has reshuffled, so a second banner cannot start in between.
    unschedule(kRestartKey);
    if (!validationBoxs()) {
        schedule([this](float dt) { updateIsRestart(dt); }, kWatchPeriod, kRestartKey);
        return;
    }
    showNoMoreMoves();
}

void KernelGame::showNoMoreMoves() {
    RefPtr<KernelGame> self = this;
    Sprite* veil = Sprite::createWithSpriteFrameName("h1.png");
    // An empty sprite stands in when the frame is missing. This matters most for the banner,
    // because its action sequence is what starts the reshuffle.
    if (!veil) veil = Sprite::create();
    veil->setScaleY(1600);
    veil->setScaleX(VisibleRect::getScale() * 800 / 0.8f);
    veil->setPosition(0, 0);
    addChild(veil, nextZ(zorder::kDeadBoardBannerLift));
    Sprite* banner = Sprite::createWithSpriteFrameName("no_more_moves.png");
    if (!banner) banner = Sprite::create();
    banner->setPosition(800, 0);
    addChild(banner, nextZ(zorder::kDeadBoardBannerLift));
    RefPtr<Sprite> v = veil;
    // Slides in, waits and slides out, 1.35 s in all, before the reshuffle begins.
    banner->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 0)), DelayTime::create(1.0f),
                                       MoveTo::create(0.15f, Vec2(-800, 0)), CallFuncN::create([self, v](Node* b) {
                                           v->removeFromParent();
                                           b->removeFromParent();
                                           self->restart();
                                           // The timer captures a plain pointer, since a counted
                                           // one would keep the board alive for as long as the
                                           // timer is scheduled.
                                           KernelGame* board = self.get();
                                           board->schedule([board](float dt) { board->updateIsRestart(dt); },
                                                           kWatchAfterShuffle, kRestartKey);
                                       })));
}

void KernelGame::restart() {
    int rows = static_cast<int>(Row), cols = static_cast<int>(Col);
    // Says which cells may be drawn as the other half of a swap: a real piece with no action
    // running, on a movable cell without a worm.
    auto partner = [](int r, int c) {
        Box* q = boxAt(r, c);
        BoxContainer* cell = cellAt(r, c);
        return q && q->getBoxType() != BOX_TYPE_NULL && q->getNumberOfRunningActions() == 0 && cell &&
               cell->canMove() && !cell->getWorm();
    };
    // Swapping pieces between qualifying cells keeps them qualifying, so one count
    // tells whether the draw below can end at all.
    int qualifying = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (partner(r, c)) ++qualifying;

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            RefPtr<Box> p = boxAt(i, j);
            BoxContainer* pc = cellAt(i, j);
            if (!p || !pc) continue;
            int t = p->getBoxType();
            if (t == BOX_TYPE_NULL || t == BOX_TYPE_EGG || isBombFruit(t) || pc->getIce() ||
                p->getNumberOfRunningActions() > 0)
                continue;
            // With no qualifying cell the draw below could not succeed, so the board is reported
            // and left as it is, without the move or swirl animations.
            if (qualifying == 0) {
                markUnplayable("no piece to reshuffle with");
                return;
            }
            int row = 0, col = 0;
            for (long draws = 0;; ++draws) {
                row = static_cast<int>(fraction() * Row);
                col = static_cast<int>(fraction() * Col);
                if (partner(row, col)) break;
                if (draws > 100000) {
                    // P itself always qualifies; never reached with a sound generator
                    row = i;
                    col = j;
                    break;
                }
            }
            // q is held before p is put in its place, and then goes where p stood. If the draw
            // hits p's own cell, both calls put the same piece back.
            RefPtr<Box> q = boxAt(row, col);
            placeBox(p, row, col);
            placeBox(q, i, j);
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Box* box = boxAt(r, c);
            if (!box || box->getBoxType() == BOX_TYPE_NULL) continue;
            Vec2 point = getPoint(r, c);
            // The swaps above settled which piece owns which cell; this brings the sprites to
            // their new cells, and Place ends the move on the exact point.
            box->runAction(Sequence::create(MoveTo::create(0.5f, point), Place::create(point)));
        }
    }
    Sprite* swirl = Sprite::createWithSpriteFrameName("restart_bg.png");
    if (!swirl) swirl = Sprite::create();
    swirl->setScale(2.0f);
    swirl->setPosition(0, 0);
    addChild(swirl, nextZ(zorder::kReshuffleSwirlLift));
    RefPtr<KernelGame> self = this;
    // At 0.6 s the swirl outlasts the 0.5 s moves, so the board is checked after the pieces have
    // arrived.
    swirl->runAction(Sequence::create(RotateBy::create(0.6f, 60), CallFuncN::create([self](Node* node) {
                                          node->removeFromParent();
                                          self->checkGreedLand(false);
                                          bool hatch = false;
                                          // A shuffle can leave ready-made matches, which are
                                          // cleared here. When validationAll sets hatch, no clear
                                          // is started from this callback.
                                          if (self->validationAll(hatch) && !hatch) self->doClear(false, true);
                                      })));
}
