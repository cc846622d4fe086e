// Fill and drop: the model changes first (array entries and queued move points),
// then one sweep starts every piece's fall, so a refill lands together.
#include <cmath>

#include "KernelGame.h"
#include "TopGame.h"
#include "engine/Log.h"

using namespace engine;

namespace {
// A spawn keeps drawing while the new piece would match; on a board whose spawn
// list cannot avoid a match this ends the draw instead of hanging the game.
constexpr int kMaxRedraws = 1000;

// While refill() runs its pass, the columns seen full (bit c for column c): the pass
// looks for the next cell to fill after every fill, and a full column stays full until
// a piece leaves one of its cells (replare). Outside a pass nothing is assumed.
bool g_refilling = false;
unsigned long g_fullColumns = 0;
}  // namespace

void KernelGame::refill() {
    for (int& n : m_spawn_count) n = 0;
    struct Pass {
        Pass() {
            g_refilling = true;
            g_fullColumns = 0;
        }
        ~Pass() { g_refilling = false; }
    };
    {
        Pass pass;
        int row = 0, col = 0;
        while (findNeedToFill(row, col)) fill(row, col, true);
    }
    runAllBoxAction();
}

bool KernelGame::isExistDown(int row, int col) {
    int entry = static_cast<int>(Row) - 1;
    while (entry > 0) {
        BoxContainer* cell = cellAt(entry, col);
        if (!(cell && cell->getCanPass())) break;
        --entry;
    }
    if (row == entry) addNewBox(row, col);
    return !boxAt(row, col);
}

bool KernelGame::findNeedToFill(int& row, int& col) {
    // called again after every fill of a refill pass: the walk over the full cells stays short
    const int rows = static_cast<int>(std::ceil(Row)), cols = static_cast<int>(std::ceil(Col));
    for (int c = 0; c < cols; ++c) {
        unsigned long bit = 1ul << c;
        if (g_refilling && (g_fullColumns & bit)) continue;
        // most columns are full again: see that first, without a branch per cell
        bool hole = false;
        for (int r = 0; r < rows; ++r) hole |= !boxAt(r, c);
        if (!hole) {
            if (g_refilling) g_fullColumns |= bit;
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            if (boxAt(r, c)) continue;
            BoxContainer* cell = cellAt(r, c);
            if (!cell || !cell->canExist()) continue;
            if (static_cast<float>(r) == Row - 1) {
                // a top cell whose spawn already failed in this pass would be named for ever
                if (m_spawn_blocked[c]) continue;
                row = r;
                col = c;
                return true;
            }
            if (fill(r, c, false) != 0) {
                row = r;
                col = c;
                return true;
            }
        }
    }
    return false;
}

int KernelGame::fill(int row, int col, bool apply) {
    if (!isExistDown(row, col)) return 0;
    if (static_cast<float>(row + 1) < Row) {
        for (int r = row + 1; static_cast<float>(r) < Row; ++r) {
            Box* box = boxAt(r, col);
            BoxContainer* cell = cellAt(r, col);
            bool moves = cell && cell->canMove();
            if (box && moves) {
                if (apply) replare(row, col, r, col);
                return 1;
            }
            if (!box && moves) {
                int result = fill(r, col, apply);
                if (result != 0) return result;
                break;
            }
            if (box && cell && cell->getCanPass()) continue;
            break;
        }
        if (col - 1 >= 0) {
            if (canLeftRight(row + 1, col - 1)) {
                if (apply) replare(row, col, row + 1, col - 1);
                return 1;
            }
            BoxContainer* cell = cellAt(row + 1, col - 1);
            if (!boxAt(row + 1, col - 1) && cell && cell->canMove()) {
                int result = fill(row + 1, col - 1, apply);
                if (result != 0) return result;
            }
        }
        if (static_cast<float>(col + 1) < Col) {
            if (canLeftRight(row + 1, col + 1)) {
                if (apply) replare(row, col, row + 1, col + 1);
                return 1;
            }
            BoxContainer* cell = cellAt(row + 1, col + 1);
            if (!boxAt(row + 1, col + 1) && cell && cell->canMove()) {
                int result = fill(row + 1, col + 1, apply);
                if (result != 0) return result;
            }
        }
    }
    return 0;
}

bool KernelGame::canLeftRight(int row, int col) {
    if (!inBoard(row, col)) return false;
    BoxContainer* source = cellAt(row, col);
    if (!boxAt(row, col) || !source || !source->canMove()) return false;
    int r = row - 1;
    while (r > 0) {
        BoxContainer* cell = cellAt(r, col);
        if (!(boxAt(r, col) && cell && cell->getCanPass())) break;
        --r;
    }
    BoxContainer* below = cellAt(r, col);
    // a piece that can still drop straight down does not slide sideways
    if (!boxAt(r, col) && below && below->canExist()) return false;
    return true;
}

int KernelGame::replare(int row, int col, int fromRow, int fromCol) {
    BoxContainer* source = cellAt(fromRow, fromCol);
    if (boxAt(row, col) || !source || !source->canMove() || !boxAt(fromRow, fromCol)) {
        // moving anyway would overwrite a piece that stays on screen
        log("问题大了!");
        return 0;
    }
    // the board's hold on the piece moves with it: no count goes up and down
    boxAt(row, col) = std::move(boxAt(fromRow, fromCol));
    boxAt(fromRow, fromCol) = nullptr;
    Box* box = boxAt(row, col).get();
    box->setRow(row);
    box->setCol(col);
    box->stopAllActions();
    box->addMovePoint({static_cast<float>(row - fromRow), static_cast<float>(col - fromCol)});
    if (fromCol >= 0 && fromCol < kMaxSide) g_fullColumns &= ~(1ul << fromCol);
    return fill(fromRow, fromCol, true);
}

int KernelGame::addNewBox(int row, int col) {
    BoxContainer* cell = cellAt(row, col);
    if (boxAt(row, col) || !cell || !cell->canExist()) return 0;
    if (m_spawn_blocked[col]) return 0;  // failed once in this pass: not again for every dry run
    TopGame* top = TopGame::getTopGame();
    Box* box = nullptr;
    if (top && top->m_spawn_dragon_fruit && row != 0 && !cell->getIce()) {
        box = Box::createBox(row, col, BOX_TYPE_DRAGON_FRUIT);
        boxAt(row, col) = box;
        top->m_spawn_dragon_fruit = needToGenerateDragonFruit();
    } else {
        for (int draws = 1;; ++draws) {
            box = Box::createRandomBox(row, col, TopGame::m_show, TopGame::m_show_num);
            boxAt(row, col) = box;
            if (!box || !(validationItem(row, col, false) || (cell->getIce() && box->getBoxType() == BOX_TYPE_STONE)))
                break;
            if (draws >= kMaxRedraws) {
                markUnplayable("no new piece avoids a match");
                break;
            }
        }
    }
    if (!box) {
        boxAt(row, col) = nullptr;
        m_spawn_blocked[col] = true;
        markUnplayable("no piece could be made for a refill");
        return 0;
    }
    int k = m_spawn_count[col] + 1;
    box->setPosition(getPoint(row + k, col));
    for (int n = 0; n < k; ++n) box->addMovePoint({-1.f, 0.f});
    addChild(box, nextZ());
    m_spawn_count[col] += 1;
    return 1;
}

void KernelGame::runAllBoxAction() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* box = boxAt(r, c);
            if (box) box->move();
        }
    }
    for (bool& blocked : m_spawn_blocked) blocked = false;
}

int KernelGame::doDownBox(int row, int col, int dRow, int dCol) {
    int r = row + dRow, c = col + dCol;
    if (!inBoard(r, c)) return 0;
    Box* box = boxAt(r, c);
    BoxContainer* cell = cellAt(r, c);
    if (!box && cell && cell->canExist()) return 1;
    if (box && cell && cell->getCanPass()) return doDownBox(r, c, dRow, dCol);
    return 0;
}

void KernelGame::downBox(Box* box, int row, int col, int n) {
    static const int dirs[3][2] = {{-1, 0}, {-1, -1}, {-1, 1}};
    for (;;) {
        bool moved = false;
        for (int d = 0; d < n && d < 3; ++d) {
            int r = row + dirs[d][0], c = col + dirs[d][1];
            if (!inBoard(r, c) || doDownBox(row, col, dirs[d][0], dirs[d][1]) != 1) continue;
            box->addMovePoint({static_cast<float>(dirs[d][0]), static_cast<float>(dirs[d][1])});
            box->setRow(r);
            box->setCol(c);
            row = r;
            col = c;
            moved = true;
            break;
        }
        if (!moved) return;
    }
}

void KernelGame::moveDownBox(int row, int col, int n) {
    RefPtr<Box> box = getItem(row, col);
    if (!box) return;
    downBox(box, row, col, n);
    if (box->getMovePointsSize() > 0) {
        boxAt(box->getRow(), box->getCol()) = box;
        box->move();
        boxAt(row, col) = nullptr;
    }
}
