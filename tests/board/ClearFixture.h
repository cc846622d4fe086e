#pragma once
// Boards for the clearing tests: marks as pictures, the cascade's timer, and waits
// that step the clock until the board has come to rest.
#include <string>

#include "BoardFixture.h"
#include "PropType.h"

namespace board_test {

// Pieces as a picture, top row first: '1' marked for clearing, '.' at rest, '#' a
// placeholder, ' ' an empty cell.
inline std::string pieceMarks(KernelGame* board) {
    std::string out;
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            Box* b = KernelGame::m_boxArr[r * 20 + c];
            out += !b ? ' ' : b->getBoxType() == 8 ? '#' : b->getActionType() == 101 ? '1' : '.';
        }
        if (r) out += '\n';
    }
    return out;
}

// Cells as a picture: '1' for a cell whose obstacle takes a hit, '.' otherwise.
inline std::string cellMarks(KernelGame* board) {
    std::string out;
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            BoxContainer* cell = KernelGame::m_obsArr[r * 20 + c];
            out += cell && cell->getActionType() == 101 ? '1' : '.';
        }
        if (r) out += '\n';
    }
    return out;
}

// Clear numbers of the marked pieces ('.' for the others), top row first.
inline std::string clearOrder(KernelGame* board) {
    std::string out;
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            Box* b = KernelGame::m_boxArr[r * 20 + c];
            out += b && b->getActionType() == 101 ? static_cast<char>('0' + b->getClearNum() % 10) : '.';
        }
        if (r) out += '\n';
    }
    return out;
}

class ClearTest : public BoardTest {
protected:
    bool cascadeScheduled() const { return board->isScheduled("KernelGame::updateClear"); }
    // The board at rest: no cascade step, no timer, nothing moving or flying.
    bool atRest() {
        return KernelGame::do_clear_status == 0 && !cascadeScheduled() && !board->isBusy() &&
               board->moving_worm_count == 0 && !board->isMoveResolving();
    }
    // Steps until the board rests; the seconds it took (the limit when it never does).
    float untilRest(float limit = 20) {
        float t = 0;
        for (; t < limit; t += 1.0f / 60) {
            if (atRest()) return t;
            step();
        }
        return t;
    }
    // Steps until `done` holds; the seconds it took (the limit when it never does).
    template <typename F>
    float until(F done, float limit = 10) {
        float t = 0;
        for (; t < limit; t += 1.0f / 60) {
            if (done()) return t;
            step();
        }
        return t;
    }
    std::string marks() const { return pieceMarks(board); }
    std::string cells() const { return cellMarks(board); }
};

class ClearPlayTest : public PlayTest {
protected:
    bool cascadeScheduled() const { return board->isScheduled("KernelGame::updateClear"); }
    template <typename F>
    float until(F done, float limit = 10) {
        float t = 0;
        for (; t < limit; t += 1.0f / 60) {
            if (done()) return t;
            step();
        }
        return t;
    }
};

}  // namespace board_test
