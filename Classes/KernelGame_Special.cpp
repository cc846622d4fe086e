// Special pieces: pending specials arm under marked pieces, armed ones fire along
// their row, their column, both, or at every piece of one type, and chain.
#include <algorithm>
#include <iterator>
#include <memory>

#include "KernelGame.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Color.h"

using namespace engine;

namespace {

// Whether cell (r, c) lies on the line an armed special at (row, col) fires along.
bool inFiringLine(int effect, int row, int col, int r, int c) {
    // A cross takes its row and its column. Of the rest, a row special takes the row and any other
    // value counts as a column, so callers pass armed line types only. From (4,2) a cross reaches
    // (4,7) and (0,2), a row special just (4,7).
    if (effect == EFFECT_CROSS_ARMED) return r == row || c == col;
    return effect == EFFECT_ROW_ARMED ? r == row : c == col;
}

}  // namespace

// Goes over the marked pieces. A pending special under one is armed and shown but does not fire in
// this step, while one that is already armed fires through doBoxAction.
void KernelGame::handleEffectBox() {
    m_effect_running = 0;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            RefPtr<Box> box = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            // Lines fired below mark pieces while this scan is still running. A piece marked
            // further on in row order is therefore handled in the same pass; one already passed is
            // not.
            if (!box || !cell || box->getActionType() != BOX_ACTION_CLEAR) continue;
            int effect = cell->getEffectType();
            if (isPendingSpecial(effect)) {
                cell->effectsBox(armedOf(effect), box->getBoxType());
                if (Sprite* sp = cell->getEffect()) {
                    sp->setPosition(box->getPosition());
                    addChild(sp, 2);
                }
                box->setLocalZOrder(nextZ());
            } else if (isArmedSpecial(effect)) {
                // a special already fired by a chain fires here again
                doBoxAction(box);
            }
        }
    }
}

// A piece that is already marked is refused, and this is what ends a chain of specials. Iced cells
// are passed over, and eggs and broken eggs are spared until the round is won.
bool KernelGame::lineCanHit(Box* box) const {
    if (!box || box->getBoxType() == BOX_TYPE_NULL || box->getActionType() != BOX_ACTION_NONE) return false;
    BoxContainer* cell = cellAt(box->getRow(), box->getCol());
    if (cell && cell->getIce()) return false;
    int t = box->getBoxType();
    return TopGame::win || (t != BOX_TYPE_EGG && t != BOX_TYPE_BROKEN_EGG);
}

// The common entry for firing: plays the effect, marks the cell, then acts by the cell's special.
// fireLine and landColourFlyer call back into it, which is how specials chain. With a pending
// special or none, only the cell gets marked.
void KernelGame::doBoxAction(Box* piece) {
    if (!piece) return;
    RefPtr<Box> box = piece;
    BoxContainer* cell = getBoxContainer(box->getRow(), box->getCol());
    if (!cell) return;
    doBoxEffects(box);
    cell->setActionType(BOX_ACTION_CLEAR);
    int effect = cell->getEffectType();
    if (isArmedLine(effect)) {
        fireLine(box, effect);
    } else if (effect == EFFECT_COLOR_ARMED) {
        fireColour(box);
    }
}

// Marks what the line can hit, numbering the hits from 0 in scan order, and fires the armed
// specials it meets on the way. A chained line starts its own numbering.
void KernelGame::fireLine(Box* box, int effect) {
    int row = box->getRow(), col = box->getCol();
    int n = 0;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (!inFiringLine(effect, row, col, r, c)) continue;
            RefPtr<Box> hit = boxAt(r, c);
            BoxContainer* cell = cellAt(r, c);
            if (lineCanHit(hit)) {
                // The mark must come before the chained call. If a row special at (2,1) reaches a
                // column special at (2,5), the column finds (2,5) already marked and does not fire
                // it again.
                hit->setActionType(BOX_ACTION_CLEAR);
                hit->setClearNum(n++);
                // a plain row or column passes seedlings and worms by; the cross does not
                if (effect != EFFECT_CROSS_ARMED) hit->setEffectClear(true);
                if (cell && isArmedSpecial(cell->getEffectType())) doBoxAction(hit);
            }
            // The cell is marked even where its piece was not hit, for example under ice or where
            // there is no piece.
            if (cell) cell->setActionType(BOX_ACTION_CLEAR);
        }
    }
}

void KernelGame::fireColour(Box* box) {
    int t = box->getBoxType();
    // A broken egg or a chick looks for whole eggs, so the three stages share one target type.
    if (t == BOX_TYPE_BROKEN_EGG || t == BOX_TYPE_CHICK) t = BOX_TYPE_EGG;
    // Shared because the bubbles land 0.8 s after launch, when this function has returned. It also
    // lets the first bubble see pieces added later in the loop.
    auto chained = std::make_shared<std::vector<RefPtr<Box>>>();
    std::vector<std::pair<int, int>> landings;
    int n = 0;
    Vec2 from = box->getPosition();
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* target = boxAt(r, c);
            if (!target || target == box || target->getBoxType() == BOX_TYPE_NULL || target->getBoxType() != t)
                continue;
            BoxContainer* cell = cellAt(r, c);
            Sprite* bubble = Sprite::createWithSpriteFrameName("paopao.png");
            if (!bubble) bubble = Sprite::create();
            bubble->setPosition(from);
            addChild(bubble, nextZ());
            bubble->setScale(0.1f);
            // Counts bubbles in flight; landColourFlyer takes one off for each landing.
            ++m_effect_running;
            RefPtr<KernelGame> self = this;
            bubble->runAction(Sequence::create(
                Spawn::create(ScaleTo::create(0.5f, 1.0f), MoveTo::create(0.5f, target->getPosition())),
                DelayTime::create(0.3f), CallFuncN::create([self, r, c, chained](Node* node) {
                    self->landColourFlyer(r, c, *chained);
                    node->removeFromParent();
                })));
            // Eggs are marked at launch; other targets stay unmarked until their bubble lands.
            // Row, column and cross specials are noted for chaining, colour specials are not.
            if (target->getActionType() == BOX_ACTION_NONE) {
                if (target->getBoxType() == BOX_TYPE_EGG) {
                    target->setActionType(BOX_ACTION_CLEAR);
                    target->setClearNum(n++);
                    target->setClearUpgrade(true);
                }
                int effect = cell ? cell->getEffectType() : EFFECT_NONE;
                if (isArmedLine(effect)) chained->push_back(target);
            }
            if (cell) cell->setActionType(BOX_ACTION_CLEAR);
        }
    }
}

void KernelGame::landColourFlyer(int row, int col, const std::vector<RefPtr<Box>>& chained) {
    // Lowered before the early returns, so a bubble landing on ice or on an empty cell still
    // leaves the count.
    --m_effect_running;
    BoxContainer* cell = getBoxContainer(row, col);
    if (!cell || cell->getIce()) return;
    RefPtr<Box> piece = boxAt(row, col);
    if (!piece) return;
    piece->setColor(Color3B::GRAY);
    piece->setEffectClear(true);
    piece->setActionType(BOX_ACTION_CLEAR);
    if (piece->getBoxType() == BOX_TYPE_EGG) piece->setClearUpgrade(true);
    // The piece is looked up again on landing. If a different one now stands in the cell, it is
    // marked but does not fire, as it is not in the list.
    if (std::find(chained.begin(), chained.end(), piece) != chained.end()) doBoxAction(piece);
}

// Only shows and sounds the special; no piece or cell is marked here.
void KernelGame::doBoxEffects(Box* box) {
    BoxContainer* cell = box ? getBoxContainer(box->getRow(), box->getCol()) : nullptr;
    if (!cell || cell->getEffectType() == EFFECT_NONE) return;
    struct Ray {
        float rotation;
        Vec2 by;
    };
    // fixed tables: a vector assigned from a list here drew a false -Wnonnull from gcc -O2
    static const Ray kCross[] = {
        {-90, Vec2(-800, 0)}, {90, Vec2(800, 0)}, {-180, Vec2(0, -1280)}, {180, Vec2(0, 1280)}};
    static const Ray kRow[] = {{-90, Vec2(-800, 0)}, {90, Vec2(800, 0)}};
    static const Ray kCol[] = {{-180, Vec2(0, -1280)}, {0, Vec2(0, 1280)}};
    // Both stay null for a colour special, so the loop below runs zero times and just the sound
    // plays.
    const Ray* first = nullptr;
    const Ray* last = nullptr;
    const char* sound = nullptr;
    switch (cell->getEffectType()) {
        case EFFECT_CROSS_ARMED:
            first = std::begin(kCross), last = std::end(kCross);
            sound = "lineorrowclear.mp3";
            break;
        case EFFECT_ROW_ARMED:
            first = std::begin(kRow), last = std::end(kRow);
            sound = "lineorrowclear.mp3";
            break;
        case EFFECT_COL_ARMED:
            first = std::begin(kCol), last = std::end(kCol);
            sound = "lineorrowclear.mp3";
            break;
        case EFFECT_COLOR_ARMED: sound = "colorfruit.mp3"; break;
        default: break;
    }
    Vec2 p = getPoint(box->getRow(), box->getCol());
    for (const Ray* ray = first; ray != last; ++ray) {
        Sprite* line = Sprite::createWithSpriteFrameName("line.png");
        if (!line) line = Sprite::create();
        line->setScale(1.3f);
        line->setRotation(ray->rotation);
        line->setPosition(p);
        addChild(line, nextZ());
        line->runAction(Sequence::create(MoveBy::create(0.4f, ray->by), RemoveSelf::create()));
    }
    if (sound) playEffect(sound);
}

// Unlike fireLine, this clears the pieces in the line at once through clearBox, and specials it
// meets are removed without firing.
void KernelGame::clearEffectActionWhenFinish(Box* piece) {
    if (!piece) return;
    RefPtr<Box> box = piece;
    int row = box->getRow(), col = box->getCol();
    BoxContainer* own = getBoxContainer(row, col);
    if (!own) return;
    doBoxEffects(box);
    // Read before the loop, because the line also runs through this special's own cell and can
    // reset its type there.
    int effect = own->getEffectType();
    if (isArmedLine(effect)) {
        int n = 0;
        for (int r = 0; r < Row; ++r) {
            for (int c = 0; c < Col; ++c) {
                if (!inFiringLine(effect, row, col, r, c)) continue;
                Box* hit = boxAt(r, c);
                BoxContainer* cell = cellAt(r, c);
                int t = hit ? hit->getBoxType() : 0;
                // Differs from lineCanHit in one point: pieces that are already marked are taken
                // as well.
                bool takes = hit && t != BOX_TYPE_NULL && !(cell && cell->getIce()) &&
                             (TopGame::win || (t != BOX_TYPE_EGG && t != BOX_TYPE_BROKEN_EGG));
                if (takes) {
                    hit->setActionType(BOX_ACTION_CLEAR);
                    hit->setClearNum(n);
                    if (effect != EFFECT_CROSS_ARMED) hit->setEffectClear(true);
                    if (cell) {
                        // specials in the lines go with their pieces, unfired
                        if (Sprite* sp = cell->getEffect()) {
                            sp->removeFromParent();
                            cell->setEffect(nullptr);
                        }
                        // The special is gone and the cell's action is reset before clearBox runs;
                        // the cell is marked again after it.
                        cell->setEffectType(EFFECT_NONE);
                        cell->setActionType(BOX_ACTION_NONE);
                    }
                    clearBox(r, c);
                    ++n;
                }
                if (cell) cell->setActionType(BOX_ACTION_CLEAR);
            }
        }
    }
    own->setActionType(BOX_ACTION_CLEAR);
    if (Sprite* sp = own->getEffect()) {
        sp->removeFromParent();
        own->setEffect(nullptr);
    }
    own->setEffectType(EFFECT_NONE);
    // The special's own cell ends with no action, while the other cells of the line keep their
    // clear mark.
    own->setActionType(BOX_ACTION_NONE);
}
