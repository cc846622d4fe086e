/*
 * Checks that a parsed level can be played: its lists fit the game's limits, its targets can be
 * met and its cells can be refilled. checkLevel runs the three checks in turn, and the first fault
 * leaves as a BuildError carrying the file and source line. The checks change nothing in the
 * level; returning normally means it passed.
 */
#include "level_check.h"

#include "build_error.h"
#include "codes.h"

#include <map>
#include <set>

namespace levelbuild {

// Items 35 with 10 and 36 with 5 give "35:10,36:5"; an empty list gives an empty string.
std::string listText(const std::vector<ListItem>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(items[i].code) + ":" + std::to_string(items[i].amount);
    }
    return s;
}

namespace {

// The limits concern the written text, not the number of items, so the list is measured in the
// form that listText gives it.
void checkListSize(const LevelSource& lv, int line, const std::vector<ListItem>& items, const char* what) {
    const std::string text = listText(items);
    if (static_cast<int>(text.size()) > kMaxListText)
        throw BuildError(lv.file, line,
                         std::string(what) + " list is " + std::to_string(text.size()) +
                             " characters long; the game reads at most 99");
    for (const ListItem& it : items) {
        const std::string one = std::to_string(it.code) + ":" + std::to_string(it.amount);
        if (static_cast<int>(one.size()) > kMaxListItem)
            throw BuildError(lv.file, line, std::string(what) + " item \"" + one + "\" is longer than 19 characters");
    }
}

void checkSpawn(const LevelSource& lv) {
    const int line = lv.spawnLine;
    if (static_cast<int>(lv.spawn.size()) > kMaxSpawn)
        throw BuildError(lv.file, line, "more than 20 spawn entries (" + std::to_string(lv.spawn.size()) + ")");
    int sum = 0;
    // The second set holds colour classes, not codes: a plain piece and a spoiled one of the same
    // colour count once.
    std::set<int> codes, colours;
    for (const ListItem& it : lv.spawn) {
        const std::string c = std::to_string(it.code);
        // canSpawn would refuse bomb fruits and code 52 as well; testing them first gives a
        // message with the actual reason.
        if (isBombFruit(it.code))
            throw BuildError(lv.file, line,
                             "spawn code " + c + " is a bomb fruit: a new one would start with no moves left");
        if (it.code == 52)
            throw BuildError(lv.file, line,
                             "spawn code 52: dragon fruits fall by themselves when a target asks for them");
        if (!canSpawn(it.code)) throw BuildError(lv.file, line, "spawn code " + c + " is not a piece that can fall");
        if (!codes.insert(it.code).second) throw BuildError(lv.file, line, "spawn code " + c + " listed twice");
        if (it.amount < 1) throw BuildError(lv.file, line, "spawn weight of code " + c + " must be at least 1");
        sum += it.amount;
        // Pieces without a colour, class -1, add to the weight sum but not to the colour count.
        const int cls = colourClass(translateType(it.code));
        if (cls >= 0) colours.insert(cls);
    }
    // Each weight is at least 1 by now, so a sum below 1 means an empty list. Weights 40, 40 and
    // 30 make 110 and are refused.
    if (sum < 1 || sum > 100)
        throw BuildError(lv.file, line,
                         "spawn weights add up to " + std::to_string(sum) + "; they must add up to 1..100");
    if (colours.size() < 3)
        throw BuildError(lv.file, line,
                         "spawn has " + std::to_string(colours.size()) +
                             " colours that cannot line up with each other; the fill needs at least 3");
    checkListSize(lv, line, lv.spawn, "spawn");
}

// What a level offers towards its targets, gathered once by supplyOf and then read for each
// target.
struct Supply {
    std::map<int, int> board;  // code -> cells holding it
    std::set<int> spawn;
    bool greenLand = false;

    // Uses find because operator[] would insert missing codes and cannot be called on a const map.
    int onBoard(int code) const {
        auto it = board.find(code);
        return it == board.end() ? 0 : it->second;
    }
};

Supply supplyOf(const LevelSource& lv) {
    Supply s;
    for (const auto& row : lv.cells)
        for (const auto& cell : row)
            for (int code : cell) {
                // Each layer of a cell is counted under its own code, so one cell can add to
                // several entries.
                ++s.board[code];
                if (codeKind(code) == CodeKind::GreenLand) s.greenLand = true;
            }
    for (const ListItem& it : lv.spawn) s.spawn.insert(it.code);
    return s;
}

// Empty when the target can be met, else why not.
std::string whyNotCreditable(const Supply& s, const ListItem& t) {
    const int code = t.code;
    const std::string c = std::to_string(code);
    const int have = s.onBoard(code);
    // For targets that the board alone must cover: empty if it holds enough, else a message with
    // both numbers.
    auto enoughOnBoard = [&](const char* what) -> std::string {
        if (have >= t.amount) return "";
        return "target " + c + ":" + std::to_string(t.amount) + " asks for more " + what + " than the board holds (" +
               std::to_string(have) + ")";
    };
    // A code in the spawn list keeps coming, so its amount is not compared; otherwise the board
    // must hold it all. Target 36:12 passes with 36 in the spawn or on 12 cells. With green land,
    // its spoiled form 41 in the spawn or on the board will also do.
    if (code >= 35 && code <= 44) {
        if (s.spawn.count(code) || have >= t.amount) return "";
        // spoiled pieces turn back into plain ones on open green land
        if (code <= 39 && s.greenLand && (s.spawn.count(code + 5) || s.onBoard(code + 5) > 0)) return "";
        if (have == 0) return "target " + c + ": no such piece on the board or in the spawn";
        // Reached only with some pieces but too few, so this gives the shortage message.
        return enoughOnBoard("pieces");
    }
    switch (code) {
        case 8:
            if (s.spawn.count(8)) return "";
            return have ? enoughOnBoard("eggs") : "target 8: no eggs on the board or in the spawn";
        case 9:
        case 10: {
            // These come from an earlier stage: 8 or 9 can supply target 9, and target 10 accepts
            // 10 itself as well.
            bool any = s.spawn.count(8) || s.spawn.count(9) || s.onBoard(8) || s.onBoard(9);
            if (code == 10) any = any || s.spawn.count(10) || s.onBoard(10);
            return any ? "" : "target " + c + ": no eggs on the board or in the spawn to hatch it from";
        }
        // The spawn is not consulted, since canSpawn refuses sunflowers; the same goes for ice and
        // bomb fruits below.
        case 20: return have ? enoughOnBoard("sunflowers") : "target 20: no sunflowers on the board";
        case 26: return have ? enoughOnBoard("ice") : "target 26: no ice on the board";
        case 45:
        case 46:
        case 47:
        case 48:
        case 49: return have ? enoughOnBoard("bomb fruits") : "target " + c + ": no such bomb fruit on the board";
        case 50:
            if (s.spawn.count(50)) return "";
            return have ? enoughOnBoard("stones") : "target 50: no stones on the board or in the spawn";
        // Depends on the collection point, not on a count, because the fruits fall by themselves
        // once a target asks for them.
        case 52: return s.onBoard(51) ? "" : "target 52: dragon fruits need a collection point (code 51) on the board";
        default: return "target " + c + ": nothing in the game credits this code";
    }
}

void checkTargets(const LevelSource& lv) {
    const int line = lv.targetsLine;
    if (lv.targets.empty()) throw BuildError(lv.file, line, "a level needs at least one target");
    if (static_cast<int>(lv.targets.size()) > kMaxTargets)
        throw BuildError(lv.file, line, "more than 4 targets (" + std::to_string(lv.targets.size()) + ")");
    const Supply s = supplyOf(lv);
    std::set<int> seen;
    for (const ListItem& t : lv.targets) {
        const std::string c = std::to_string(t.code);
        // Must precede whyNotCreditable: an amount of 0 would pass there even with nothing on the
        // board, as 0 >= 0.
        if (t.amount < 1) throw BuildError(lv.file, line, "target " + c + " must ask for at least 1");
        // A second target of a piece type never gets credit: the first one takes it all.
        if (!seen.insert(t.code).second)
            throw BuildError(lv.file, line,
                             "target " + c + " listed twice" +
                                 (t.code == 20 || t.code == 26 ? std::string() : "; only the first would be credited"));
        const std::string why = whyNotCreditable(s, t);
        if (!why.empty()) throw BuildError(lv.file, line, why);
    }
    checkListSize(lv, line, lv.targets, "targets");
}

// What a cell is to the refill, for good: ice, sunflowers and worms go away during a round,
// cats and seedlings never do.
enum class Flow { Open, PassHole, Stop };

// The first code in the cell that blocks or passes decides. Layers such as ice or worms are passed
// over, and a cell without a deciding code is Open.
Flow flowOf(const std::vector<int>& codes) {
    for (int code : codes) {
        if (code == 6) return Flow::PassHole;
        const CodeKind k = codeKind(code);
        if (code == 7 || k == CodeKind::Cat || k == CodeKind::Seedling) return Flow::Stop;
    }
    return Flow::Open;
}

// New pieces appear only in each column's entry cell (the top one, or the first below
// pass-through holes) and then fall straight or slide down diagonally. A cell that no such
// path reaches stays empty for the rest of the round once it has been cleared.
void checkRefill(const LevelSource& lv) {
    // Row rows - 1 is the top of the board and row 0 the bottom. The code indexes the top row
    // directly, so the level must have at least one row.
    const int rows = lv.rows, cols = lv.cols;
    auto flow = [&](int r, int c) { return flowOf(lv.cells[r][c]); };
    // True for a cell that a new piece can reach.
    std::vector<std::vector<bool>> fed(rows, std::vector<bool>(cols, false));
    bool anyEntry = false;
    for (int c = 0; c < cols; ++c) {
        int r = rows - 1;
        while (r > 0 && flow(r, c) == Flow::PassHole) --r;
        // The walk down may end on a blocking cell, or on a hole in row 0; such a column has no
        // entry.
        if (flow(r, c) == Flow::Open) {
            fed[r][c] = true;
            anyEntry = true;
        }
    }
    if (!anyEntry)
        throw BuildError(lv.file, lv.rowLines[rows - 1],
                         "no column can take new pieces: the top of every column is a blocking hole, a cat or a "
                         "seedling, so the board could never be refilled");
    // Goes from the top down, since a cell depends only on rows above it, which are then final.
    // One pass is therefore enough.
    for (int r = rows - 2; r >= 0; --r)
        for (int c = 0; c < cols; ++c) {
            if (flow(r, c) != Flow::Open || fed[r][c]) continue;
            // Finds where a straight fall would come from. For a cell in row 2 under pass-through
            // holes in rows 3 and 4, that is row 5. If holes reach the top, the cell found is not
            // Open and gives nothing.
            int up = r + 1;
            while (up < rows - 1 && flow(up, c) == Flow::PassHole) ++up;
            bool ok = flow(up, c) == Flow::Open && fed[up][c];
            // Diagonal slides come from the row directly above only; unlike straight falls, they
            // do not look past holes.
            for (int dc : {-1, 1}) {
                const int sc = c + dc;
                if (sc >= 0 && sc < cols && flow(r + 1, sc) == Flow::Open && fed[r + 1][sc]) ok = true;
            }
            fed[r][c] = ok;
        }
    // Starts at the bottom row, so with several unreachable cells the lowest and leftmost is
    // reported. Columns are counted from 1 in the message.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (flow(r, c) == Flow::Open && !fed[r][c])
                throw BuildError(lv.file, lv.rowLines[r],
                                 "the cell in column " + std::to_string(c + 1) +
                                     " of this row can never be refilled: blocking holes, cats or seedlings "
                                     "cover it and both cells diagonally above it");
}

}  // namespace

// The spawn goes first because the target check relies on it: whyNotCreditable takes each spawn
// code as one that can really fall.
void checkLevel(const LevelSource& lv) {
    checkSpawn(lv);
    checkTargets(lv);
    checkRefill(lv);
}

}  // namespace levelbuild
