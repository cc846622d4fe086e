/*
 * Finds the swaps that would stand on the current board and scores each by looking one move ahead.
 * standingSwaps reads what the targets still need, then exchanges two pieces, lets effectsOf
 * gather the matched lines and their credits, and puts the pieces back before scoreOf turns the
 * effects into one number; pickSwap takes the highest. Refills and chain reactions are not
 * simulated. Board and round state come from statics of KernelGame and TopGame, so nothing else
 * may change the board while swaps are being tried.
 */
#include "SwapChooser.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "TopGame.h"

namespace quillbot {
namespace {

// Stride of a board index, whatever the level's own column count: i / kSide is the row and i %
// kSide the column, which holds only while cellIndex keeps rows kMaxSide apart.
constexpr int kSide = KernelGame::kMaxSide;

// One matched line pair through a piece: its cells and whether a spoiled piece spoils its credit.
struct Lines {
    // May name a cell twice when the two lines cross; readers pass the cells through a set before
    // counting.
    std::vector<int> cells;  // board indices
    int nx = 0, ny = 0;
    bool spoiled = false;
};

Lines linesThrough(KernelGame* board, Box* piece) {
    Lines out;
    int columns[kSide], rows[kSide];
    out.nx = board->validationX(piece, columns);
    out.ny = board->validationY(piece, rows);
    int r = piece->getRow(), c = piece->getCol();
    for (int k = 0; k < out.nx; ++k) out.cells.push_back(KernelGame::cellIndex(r, columns[k]));
    for (int k = 0; k < out.ny; ++k) out.cells.push_back(KernelGame::cellIndex(rows[k], c));
    // One spoiled piece in either line marks both, since the flag belongs to the pair and not to a
    // single line.
    for (int i : out.cells) {
        Box* b = KernelGame::m_boxArr[i];
        if (b && isSpoiled(b->getBoxType())) out.spoiled = true;
    }
    return out;
}

// What each target still needs; in a battle every target feeds one common count.
struct Needs {
    std::vector<int> type;
    std::vector<int> need;
    bool battle = false;
    // Shortfall of the common count, set even outside a battle but read only in one.
    int battleNeed = 0;
};

Needs currentNeeds() {
    Needs n;
    n.battle = TopGame::m_battle;
    // Without targets the lists stay empty, so targetIndex finds nothing and no credit counts.
    if (!TopGame::m_targets) return n;
    int total = 0, got = 0;
    for (int j = 0; j < TopGame::m_target_num; ++j) {
        int have = TopGame::m_scores ? TopGame::m_scores[j] : 0;
        n.type.push_back(TopGame::m_targets[j].type);
        // Clamped so that an overfilled target needs nothing rather than a negative amount, which
        // would turn useful units negative in countCredits.
        n.need.push_back(std::max(0, TopGame::m_targets[j].count - have));
        total += TopGame::m_targets[j].count;
        got += have;
    }
    // Surplus on one target makes up for another here. Targets of 10 and 10 with 14 and 2
    // collected leave needs of 0 and 8, but a battle need of 20 - 16 = 4.
    n.battleNeed = std::max(0, total - got);
    return n;
}

// The -1 for a type no target asks for lets callers credit any piece without checking first.
int targetIndex(const Needs& needs, int type) {
    for (size_t j = 0; j < needs.type.size(); ++j)
        if (needs.type[j] == type) return static_cast<int>(j);
    return -1;
}

// Credits the lines would bring, per target.
void countCredits(KernelGame* board, const std::vector<Lines>& lines, const Needs& needs, SwapEffects& fx) {
    std::vector<int> units(needs.type.size(), 0);
    auto credit = [&](int type, int amount) {
        int j = targetIndex(needs, type);
        if (j >= 0) units[j] += amount;
    };
    // A cell shared by several lines is credited once, and so is a neighbour that touches several
    // cleared cells.
    std::set<int> cells, around;
    for (const Lines& l : lines) {
        for (int i : l.cells) {
            if (!cells.insert(i).second) continue;
            Box* b = KernelGame::m_boxArr[i];
            BoxContainer* cell = KernelGame::m_obsArr[i];
            // Tested ahead of the spoiled check, so ice under a spoiled line still counts while
            // the piece on it does not.
            if (cell && cell->getIce()) credit(BOX_TYPE_ICE, 1);
            if (!b || l.spoiled) continue;
            int t = b->getBoxType();
            // An ordinary piece with a bonus of 2 brings 3 units; a bomb fruit brings 1 whatever
            // its bonus.
            credit(t, isBombFruit(t) ? 1 : b->getBonus() + 1);
            // a broken egg in a line hatches into a chick, which is then cleared
            if (t == BOX_TYPE_BROKEN_EGG) credit(BOX_TYPE_CHICK, 1);
        }
    }
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int i : cells) {
        int r = i / kSide, c = i % kSide;
        const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& rc : next) {
            if (rc[0] < 0 || rc[1] < 0 || rc[0] >= rows || rc[1] >= cols) continue;
            int n = KernelGame::cellIndex(rc[0], rc[1]);
            if (cells.count(n) || !around.insert(n).second) continue;
            BoxContainer* cell = KernelGame::m_obsArr[n];
            Box* b = KernelGame::m_boxArr[n];
            if (cell && cell->getSunFlower()) credit(BOX_TYPE_SUNFLOWER, 1);
            if (b && b->getBoxType() == BOX_TYPE_STONE) credit(BOX_TYPE_STONE, 1);
        }
    }
    // a dragon fruit above a cleared cell falls towards the nests
    for (int c = 0; c < cols; ++c) {
        // Row 0 is the bottom. One lowest cleared cell per column is enough, and it keeps a dragon
        // fruit from being credited again for each further cleared cell below it.
        int lowestCleared = -1;
        for (int r = 0; r < rows && lowestCleared < 0; ++r)
            if (cells.count(KernelGame::cellIndex(r, c))) lowestCleared = r;
        if (lowestCleared < 0) continue;
        for (int r = lowestCleared + 1; r < rows; ++r) {
            Box* b = KernelGame::boxAt(r, c);
            if (b && b->getBoxType() == BOX_TYPE_DRAGON_FRUIT) credit(BOX_TYPE_DRAGON_FRUIT, 1);
        }
    }

    if (needs.battle) {
        int sum = 0;
        for (int u : units) sum += u;
        // With 3 units still needed and 5 coming in, 3 are useful and 2 spare.
        fx.targetUnits = std::min(sum, needs.battleNeed);
        fx.spareUnits = sum - fx.targetUnits;
        return;
    }
    for (size_t j = 0; j < units.size(); ++j) {
        int useful = std::min(units[j], needs.need[j]);
        fx.targetUnits += useful;
        fx.spareUnits += units[j] - useful;
    }
}

// Effects of a standing swap, the two pieces already exchanged.
SwapEffects effectsOf(KernelGame* board, Box* first, Box* second, const Needs& needs) {
    SwapEffects fx;
    fx.potion = first->getBoxType() == BOX_TYPE_POTION || second->getBoxType() == BOX_TYPE_POTION;
    std::vector<Lines> lines;
    for (Box* piece : {first, second}) {
        if (!board->validationItem(piece->getRow(), piece->getCol(), false)) continue;
        Lines l = linesThrough(board, piece);
        // The strongest shape wins for each piece: a line of four crossed by one of three is a
        // cross, not a four. The two pieces are judged separately, so one swap can set several
        // flags.
        if (l.nx >= 5 || l.ny >= 5) fx.five = true;
        else if (l.nx > 0 && l.ny > 0) fx.cross = true;
        else if (l.nx == 4 || l.ny == 4) fx.four = true;
        lines.push_back(std::move(l));
    }
    countCredits(board, lines, needs, fx);

    std::set<int> cells;
    for (const Lines& l : lines) cells.insert(l.cells.begin(), l.cells.end());
    fx.pieces = static_cast<int>(cells.size());
    // The set is ordered by index, so its first cell lies in the lowest row. A potion swap may
    // match no line, and then the lower of the two pieces stands in.
    fx.lowestRow = cells.empty() ? std::min(first->getRow(), second->getRow()) : *cells.begin() / kSide;
    for (int i : cells) {
        Box* b = KernelGame::m_boxArr[i];
        BoxContainer* cell = KernelGame::m_obsArr[i];
        if (b && isBombFruit(b->getBoxType())) ++fx.bombs;
        if (cell && isArmedSpecial(cell->getEffectType())) ++fx.armed;
    }
    // a dragon fruit swapped one row down is a row nearer its nest
    for (Box* piece : {first, second}) {
        Box* other = piece == first ? second : first;
        // Rows are read after the exchange, so the smaller row means this piece has just moved
        // down.
        if (piece->getBoxType() == BOX_TYPE_DRAGON_FRUIT && piece->getRow() < other->getRow()) {
            int j = targetIndex(needs, BOX_TYPE_DRAGON_FRUIT);
            // Added past the cap in countCredits, hence its own check that something is still
            // needed.
            if (j >= 0 && (needs.battle ? needs.battleNeed : needs.need[j]) > 0) ++fx.targetUnits;
        }
    }
    return fx;
}

}  // namespace

// Flags add up, and spare units earn nothing by themselves. On 9 rows, a four that clears 4
// pieces, all useful, with its lowest in row 2 scores 400 + 400 + 20 + 18 = 838. The row term
// favours clears near the bottom.
long scoreOf(const SwapEffects& fx, int boardRows) {
    long s = 0;
    if (fx.five) s += 1000;
    if (fx.cross) s += 600;
    if (fx.four) s += 400;
    if (fx.potion) s += 300;
    // credits past what a target still needs are worth no more than any piece
    s += 100L * fx.targetUnits;
    // a bomb fruit left alone ends the round
    s += 250L * fx.bombs;
    s += 150L * fx.armed;
    s += 5L * fx.pieces;
    s += 3L * std::max(0, boardRows - 1 - fx.lowestRow);
    return s;
}

// Leaves the board as it found it. The result is empty for a null board or when no swap stands.
std::vector<SwapChoice> standingSwaps(KernelGame* board) {
    std::vector<SwapChoice> out;
    if (!board) return out;
    Needs needs = currentNeeds();
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Box* a = board->getItem(r, c);
            if (!a || a->getBoxType() == BOX_TYPE_NULL) continue;
            for (char direction : {'d', 'w'}) {
                Box* b = board->getBox2ByDirection(a, direction);
                if (!b) continue;
                BoxContainer* ca = board->getBoxContainer(r, c);
                BoxContainer* cb = board->getBoxContainer(b->getRow(), b->getCol());
                if (!ca || !cb || !ca->canMove() || !cb->canMove()) continue;
                SwapChoice choice;
                choice.row = r;
                choice.col = c;
                // Noted before the exchange, so the tests below can name both ends whichever piece
                // sits there.
                choice.toRow = b->getRow();
                choice.toCol = b->getCol();
                KernelGame::exchange(a, b);
                // the board's own test: a potion always stands, else a line at either end
                bool stands = a->getBoxType() == BOX_TYPE_POTION || b->getBoxType() == BOX_TYPE_POTION ||
                              board->validationItem(r, c, false) ||
                              board->validationItem(choice.toRow, choice.toCol, false);
                // The pieces have changed places, so b is now at the starting cell and is passed
                // first.
                if (stands) choice.effects = effectsOf(board, b, a, needs);
                // Must run for refused swaps too, so the skip comes after it; leaving earlier
                // would keep the pieces exchanged for all later tries.
                KernelGame::exchange(a, b);
                if (!stands) continue;
                choice.score = scoreOf(choice.effects, rows);
                out.push_back(choice);
            }
        }
    }
    return out;
}

// Null when there are no swaps. A tie keeps the earlier one, nearer the bottom row, so equal
// boards give equal choices. The pointer reaches into the given vector and is good only while that
// lives unchanged.
const SwapChoice* pickSwap(const std::vector<SwapChoice>& swaps) {
    const SwapChoice* best = nullptr;
    for (const SwapChoice& s : swaps)
        if (!best || s.score > best->score) best = &s;
    return best;
}

std::string describe(const SwapChoice& s) {
    const SwapEffects& fx = s.effects;
    char text[200];
    // Shapes appear only when set; snprintf cuts the text to the buffer if it should run long.
    std::snprintf(text, sizeof text,
                  "%d,%d-%d,%d%s%s%s%s targets %d spare %d bombs %d armed %d pieces %d row %d score %ld", s.row, s.col,
                  s.toRow, s.toCol, fx.five ? " five" : "", fx.cross ? " cross" : "", fx.four ? " four" : "",
                  fx.potion ? " potion" : "", fx.targetUnits, fx.spareUnits, fx.bombs, fx.armed, fx.pieces,
                  fx.lowestRow, s.score);
    return text;
}

}  // namespace quillbot
