#pragma once
// Boards for the clearing tests: marks as pictures, the cascade's timer, and waits
// that step the clock until the board has come to rest.
#include <string>

#include "BoardFixture.h"
#include "PropType.h"

namespace board_test {

// The board as a picture, top row first, one character a cell from `at(row, col)`.
template <typename F>
std::string boardPicture(KernelGame* board, F at) {
    std::string out;
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) out += at(r, c);
        if (r) out += '\n';
    }
    return out;
}

// Pieces: '1' marked for clearing, '.' at rest, '#' a placeholder, ' ' an empty cell.
inline std::string pieceMarks(KernelGame* board) {
    return boardPicture(board, [](int r, int c) {
        Box* b = KernelGame::boxAt(r, c);
        return !b ? ' ' : b->getBoxType() == BOX_TYPE_NULL ? '#' : b->getActionType() == BOX_ACTION_CLEAR ? '1' : '.';
    });
}

// Cells: '1' for a cell whose obstacle takes a hit, '.' otherwise.
inline std::string cellMarks(KernelGame* board) {
    return boardPicture(board, [](int r, int c) {
        BoxContainer* cell = KernelGame::cellAt(r, c);
        return cell && cell->getActionType() == BOX_ACTION_CLEAR ? '1' : '.';
    });
}

// Clear numbers of the marked pieces ('.' for the others).
inline std::string clearOrder(KernelGame* board) {
    return boardPicture(board, [](int r, int c) {
        Box* b = KernelGame::boxAt(r, c);
        return b && b->getActionType() == BOX_ACTION_CLEAR ? static_cast<char>('0' + b->getClearNum() % 10) : '.';
    });
}

class ClearTest : public BoardTest {
protected:
    // The board at rest: no cascade step, no timer, nothing moving or flying.
    bool atRest() {
        return KernelGame::do_clear_status == 0 && !cascadeScheduled() && !board->isBusy() &&
               board->moving_worm_count == 0 && !board->isMoveResolving();
    }
    // Steps until the board rests; the seconds it took (the limit when it never does).
    float untilRest(float limit = 20) {
        return until([this] { return atRest(); }, limit);
    }
    std::string marks() const { return pieceMarks(board); }
    std::string cells() const { return cellMarks(board); }
};

}  // namespace board_test
