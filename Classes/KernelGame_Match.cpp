// Match detection and scoring: the one match test of the board.
#include <cstdio>

#include "KernelGame.h"
#include "TopGame.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"

using namespace engine;

// Columns grow towards 'd' and rows towards 'w', so row 0 is the lowest. Placeholders count as no
// neighbour, and an unknown letter yields the box's own position.
Box* KernelGame::getBox2ByDirection(Box* box, char direction) {
    if (!box) return nullptr;
    int r = box->getRow(), c = box->getCol();
    switch (direction) {
        case 'a': --c; break;
        case 'd': ++c; break;
        case 's': --r; break;
        case 'w': ++r; break;
        default: break;
    }
    Box* other = getItem(r, c);
    if (!other || other->getBoxType() == BOX_TYPE_NULL) return nullptr;
    return other;
}

// Measures the horizontal run through the box and writes its columns from left to right. With the
// box in column 3 and partners in 2, 4 and 5, the result is 4 and the array holds 2, 3, 4, 5. Runs
// shorter than three return 0 and leave the array untouched. The array needs room for a whole row.
int KernelGame::validationX(Box* box, int* columns) {
    if (!box) return 0;
    int t = box->getBoxType(), r = box->getRow(), c = box->getCol();
    // Each neighbour is compared with the starting box's type, not with the piece beside it.
    auto joins = [&](int col) {
        Box* other = boxAt(r, col);
        return other && other->getBoxType() != BOX_TYPE_NULL && Box::canMatch(t, other->getBoxType());
    };
    int left = c;
    for (int x = c - 1; x >= 0 && joins(x); --x) left = x;
    int right = c;
    for (int x = c + 1; static_cast<float>(x) < Col && joins(x); ++x) right = x;
    int n = right - left + 1;
    if (n <= 2) return 0;
    for (int k = 0; k < n; ++k) columns[k] = left + k;
    return n;
}

// The same measure along the column, writing rows from the lowest upwards.
int KernelGame::validationY(Box* box, int* rows) {
    if (!box) return 0;
    int t = box->getBoxType(), r = box->getRow(), c = box->getCol();
    auto joins = [&](int row) {
        Box* other = boxAt(row, c);
        return other && other->getBoxType() != BOX_TYPE_NULL && Box::canMatch(t, other->getBoxType());
    };
    int bottom = r;
    for (int y = r - 1; y >= 0 && joins(y); --y) bottom = y;
    int top = r;
    for (int y = r + 1; static_cast<float>(y) < Row && joins(y); ++y) top = y;
    int n = top - bottom + 1;
    if (n <= 2) return 0;
    for (int k = 0; k < n; ++k) rows[k] = bottom + k;
    return n;
}

// Tests the piece for a match and, with apply set, also marks the run for clearing, scores eggs
// and chooses a special. Stones, placeholders and pieces already marked never start a match.
bool KernelGame::validationItem(int row, int col, bool apply) {
    if (!inBoard(row, col)) return false;
    Box* centre = boxAt(row, col);
    if (!centre) return false;
    int type = centre->getBoxType();
    if (type == BOX_TYPE_NULL || type == BOX_TYPE_STONE || centre->getActionType() == BOX_ACTION_CLEAR) return false;

    int r = centre->getRow(), c = centre->getCol();
    int columns[kMaxSide], rows[kMaxSide];
    int nx = validationX(centre, columns);
    int ny = validationY(centre, rows);
    // A plain query ends before anything changes, so drawFreshBox can call it repeatedly.
    if (!apply) return ny > 0 || nx > 0;

    // When both directions match, the centre is in the list twice, so an L of 3 and 3 gives six
    // entries for five pieces.
    std::vector<Box*> run;
    for (int k = 0; k < nx; ++k) run.push_back(boxAt(r, columns[k]));
    for (int k = 0; k < ny; ++k) run.push_back(boxAt(rows[k], c));

    bool spoiled = false;
    for (Box* b : run) {
        int t = b->getBoxType();
        if (isSpoiled(t)) spoiled = true;
    }

    BoxContainer* cell = cellAt(row, col);
    if (cell) {
        // The longest run decides first: five in a line give EFFECT_COLOR. After that a sum above
        // 5 needs both directions, as in 3 + 3 = 6, and gives EFFECT_CROSS. Four in a column give
        // EFFECT_COL, four in a row EFFECT_ROW. A run of three leaves the cell's effect as it was.
        if (ny > 4 || nx > 4) cell->setEffectType(EFFECT_COLOR);
        else if (nx + ny > 5) cell->setEffectType(EFFECT_CROSS);
        else if (ny > 3) cell->setEffectType(EFFECT_COL);
        else if (nx > 3) cell->setEffectType(EFFECT_ROW);
    }

    if (type == BOX_TYPE_EGG) AddGameScore(3);
    else if (type == BOX_TYPE_BROKEN_EGG) AddGameScore(5);

    bool eggCentre = type == BOX_TYPE_EGG || type == BOX_TYPE_BROKEN_EGG;
    int counter = 0;
    for (Box* b : run) {
        BoxContainer* own = cellAt(b->getRow(), b->getCol());
        bool iced = own && own->getIce();
        if (eggCentre && !iced && b != centre) {
            // the eggs of the run gather into the one that hatches
            b->setLocalZOrder(centre->getLocalZOrder() - 1);
            b->runAction(Sequence::create(MoveTo::create(0.3f, centre->getPosition()), ScaleTo::create(0.05f, 0.01f)));
        }
        b->setActionType(BOX_ACTION_CLEAR);
        b->setClearNum(counter++);
        // One spoiled piece sets the flag on the entire run.
        if (spoiled) b->setIgnore(true);
        // Ice takes the hit for its piece: the cell gets the clear mark and the piece loses it, so
        // clearAllBox breaks the ice and leaves the piece.
        if (iced) {
            own->setActionType(BOX_ACTION_CLEAR);
            b->setActionType(BOX_ACTION_NONE);
        }
        setAroundStoneClear(b->getRow(), b->getCol());
    }

    if (cell && cell->getEffectType() != EFFECT_NONE) addEffectBonus(cell);
    return ny > 0 || nx > 0;
}

// Looks for pieces a newly made special would reach outside the run, and raises the bonus of those
// a target asks for. It measures the run again from the board, so the pieces must still be in
// place.
void KernelGame::addEffectBonus(BoxContainer* cell) {
    if (!cell) return;
    int row = cell->getRow(), col = cell->getCol(), effect = cell->getEffectType();
    if (!isPendingSpecial(effect)) return;
    Box* centre = getItem(row, col);
    int columns[kMaxSide], rows[kMaxSide];
    int nx = validationX(centre, columns);
    int ny = validationY(centre, rows);
    // The run counts only when longer than min, which ties the exclusion to the length that
    // created the special.
    auto inColumns = [&](int c, int min) {
        if (nx <= min) return false;
        for (int k = 0; k < nx; ++k)
            if (columns[k] == c) return true;
        return false;
    };
    auto inRows = [&](int r, int min) {
        if (ny <= min) return false;
        for (int k = 0; k < ny; ++k)
            if (rows[k] == r) return true;
        return false;
    };
    int centreType = centre ? centre->getBoxType() : -1;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (!box) continue;
            bool self = r == row && c == col;
            bool candidate = false;
            switch (effect) {
                case EFFECT_CROSS:
                    candidate = (r == row || c == col) && !self && !inColumns(c, 2) && !inRows(r, 2);
                    break;
                // With a run in columns 2 to 5, the row's candidates are columns 0, 1 and 6
                // onwards.
                case EFFECT_ROW: candidate = r == row && !self && !inColumns(c, 3); break;
                case EFFECT_COL: candidate = c == col && !self && !inRows(r, 3); break;
                case EFFECT_COLOR:
                    candidate = box->getBoxType() == centreType && !inColumns(c, 4) && !inRows(r, 4);
                    break;
            }
            if (!candidate || !checkTargetType(box->getBoxType())) continue;
            box->setBonus(box->getBonus() + 1);
            m_bonus_box.push_back(box);
        }
    }
}

// Returns the index of the first target entry of this type at or after from, or -1. Callers pass
// the last index plus one to walk through duplicates; a null target list also gives -1.
int KernelGame::targetAsking(int type, int from) {
    for (int j = from; TopGame::m_targets && j < TopGame::m_target_num; ++j)
        if (TopGame::m_targets[j].type == type) return j;
    return -1;
}

bool KernelGame::checkTargetType(int type) { return targetAsking(type) >= 0; }

// Only shows the number, which rises for 0.8 seconds and removes itself; the game's score is not
// touched.
void KernelGame::addScore(Vec2 position, int points) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    Label* label = Label::createWithBMFont("font3.fnt", text, TextHAlignment::LEFT);
    if (!label) return;
    label->setPosition(position);
    label->setScale(0.6f);
    addChild(label, nextZ(1000));
    label->runAction(Sequence::create(MoveBy::create(0.8f, Vec2(0, 20)), RemoveSelf::create()));
}
