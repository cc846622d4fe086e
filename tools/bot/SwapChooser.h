#pragma once
// The bot's choice of a swap: every neighbour swap the play screen could make and
// that the board would let stand, each scored by what its match would do at once.
// Greedy and without lookahead; reads the board, changes nothing.
#include <string>
#include <vector>

class KernelGame;

namespace quillbot {

// What a swap's match would do, as the scoring sees it.
struct SwapEffects {
    bool five = false;    // a line of five or more: a colour special
    bool cross = false;   // a row and a column through one piece
    bool four = false;    // a line of four
    bool potion = false;  // a potion taking part: it always stands
    int pieces = 0;       // pieces in the lines
    int targetUnits = 0;  // credits towards unfinished targets (pieces, ice, sunflowers, stones, ...)
    int spareUnits = 0;   // credits beyond what the targets still need
    int bombs = 0;        // bomb fruits in the lines
    int armed = 0;        // armed specials the lines would fire
    int lowestRow = 0;    // the lowest row the lines touch (0 is the bottom)
};

struct SwapChoice {
    // The first piece (lower or left) and its neighbour above or to the right.
    int row = 0, col = 0;
    int toRow = 0, toCol = 0;
    SwapEffects effects;
    long score = 0;
};

// Every standing swap, in board order (rows from the bottom, columns from the left;
// for each piece first the swap to the right, then the one upwards).
std::vector<SwapChoice> standingSwaps(KernelGame* board);

// The best-scored swap; among equal scores the first in board order. Null for none.
const SwapChoice* pickSwap(const std::vector<SwapChoice>& swaps);

// The score of a swap's effects (exposed for the tests and the verbose log).
long scoreOf(const SwapEffects& effects, int boardRows);

// "r,c-r,c five cross ..." for the verbose log.
std::string describe(const SwapChoice& swap);

}  // namespace quillbot
