/*
 * Reads a line-based level text into a LevelSource and throws BuildError at the first fault.
 * Unindented lines are keywords that set a value or open a block; indented lines feed the open
 * block. Board and help grids are only collected during reading and resolved in finish(), so the
 * legend may stand below the board that uses it. The board is built before the help steps, because
 * their grids are measured against its size and holes.
 */
#include "level_source.h"

#include "build_error.h"
#include "codes.h"
#include "common/words.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace levelbuild {

// A board step takes the code of its first mark, so the finger has to stay in front: step 2 with
// '^' gives 121. Without marks it falls back to the step's base code, here 120.
int HelpStep::tipId() const {
    if (booster) return number;
    return marks.empty() ? (10 + number) * 10 : marks.front().code;
}

namespace {

// Accepts an optional sign followed by digits and nothing else. The limit of nine characters, sign
// included, keeps the value within int for atoi. On failure v is left as it was.
bool parseInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    size_t i = 0;
    if (s[0] == '-' || s[0] == '+') i = 1;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    if (s.size() > 9) return false;
    v = std::atoi(s.c_str());
    return true;
}

// The whole string has to be consumed, so "12px" is refused. Unlike parseInt, this may overwrite v
// even when it returns false.
bool parseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

enum class Block { None, Legend, Board, Help };

// Each row keeps its source line, because the grid is checked after reading has ended and errors
// must still point at the right row. A line of 0 means the block has not been seen.
struct RawGrid {
    int line = 0;
    std::vector<std::pair<int, std::string>> rows;  // (line, cells) top row first
};

// A help step whose drawing is still raw text; its marks are filled in by buildHelp() once the
// board is known.
struct HelpDraft {
    HelpStep step;
    RawGrid grid;
};

// Serves for one source: src_, board_ and help_ build up during run(), and a second run() would
// trip over the keywords already recorded.
class Parser {
public:
    Parser(const std::string& file, const std::string& text) : file_(file), text_(text) {}

    LevelSource run() {
        src_.file = file_;
        std::istringstream in(text_);
        std::string raw;
        int lineNo = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            // The cut happens wherever '#' stands, so '#' cannot serve as a legend character or a
            // board cell.
            const size_t hash = raw.find('#');
            std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
            // Blank and comment lines are skipped without touching block_, so they may stand
            // between the rows of a grid.
            if (toolcommon::splitBlanks(line).empty()) continue;
            // The first column alone tells a keyword from block content; the depth of the indent
            // does not matter.
            if (!std::isspace(static_cast<unsigned char>(line[0]))) keyword(lineNo, line);
            else blockLine(lineNo, line);
        }
        finish();
        return src_;
    }

private:
    [[noreturn]] void fail(int line, const std::string& msg) const { throw BuildError(file_, line, msg); }

    // The stored line number doubles as the "given" flag. This works because lines count from 1,
    // and finish() relies on the same rule to find missing keywords.
    void once(int& seen, int line, const char* what) {
        if (seen) fail(line, std::string("\"") + what + "\" given twice (first on line " + std::to_string(seen) + ")");
        seen = line;
    }

    std::vector<ListItem> parseList(int line, const std::vector<std::string>& words, const char* what) {
        std::vector<ListItem> items;
        // Items may be parted by blanks, commas or both. "spawn 1:30, 2:40" arrives as the words
        // "1:30," and "2:40" and gives two items. A blank after the colon breaks the item, since
        // its amount is then empty.
        for (size_t i = 1; i < words.size(); ++i) {
            std::string w = words[i];
            std::stringstream parts(w);
            std::string item;
            while (std::getline(parts, item, ',')) {
                // Doubled or leading commas produce empty pieces, which are dropped; a list made
                // only of commas fails below as listing nothing.
                if (item.empty()) continue;
                const size_t colon = item.find(':');
                ListItem li;
                if (colon == std::string::npos || !parseInt(item.substr(0, colon), li.code) ||
                    !parseInt(item.substr(colon + 1), li.amount))
                    fail(line, std::string("bad ") + what + " item \"" + item + "\" (want code:number)");
                items.push_back(li);
            }
        }
        if (items.empty()) fail(line, std::string("\"") + what + "\" lists nothing");
        return items;
    }

    void keyword(int line, const std::string& text) {
        const std::vector<std::string> w = toolcommon::splitBlanks(text);
        const std::string& k = w[0];
        // Any keyword closes the open block, so indented lines after "moves", for example, are
        // refused instead of joining an earlier grid.
        block_ = Block::None;
        if (k == "level" || k == "moves") {
            int v = 0;
            if (w.size() != 2 || !parseInt(w[1], v)) fail(line, "\"" + k + "\" wants one whole number");
            if (k == "level") {
                once(src_.numberLine, line, "level");
                if (v < 1 || v > 100) fail(line, "level number " + w[1] + " is outside 1..100");
                src_.number = v;
            } else {
                once(src_.movesLine, line, "moves");
                if (v < 1) fail(line, "moves must be at least 1");
                src_.moves = v;
            }
        } else if (k == "pos") {
            once(src_.posLine, line, "pos");
            std::string rest;
            // Joins the words again and turns commas into blanks, so "10,20", "10, 20" and "10 20"
            // all read the same.
            for (size_t i = 1; i < w.size(); ++i) rest += (i > 1 ? " " : "") + w[i];
            for (char& c : rest)
                if (c == ',') c = ' ';
            const std::vector<std::string> xy = toolcommon::splitBlanks(rest);
            if (xy.size() != 2 || !parseNumber(xy[0], src_.posX) || !parseNumber(xy[1], src_.posY))
                fail(line, "\"pos\" wants two numbers: x,y");
        } else if (k == "spawn") {
            once(src_.spawnLine, line, "spawn");
            src_.spawn = parseList(line, w, "spawn");
        } else if (k == "targets") {
            once(src_.targetsLine, line, "targets");
            src_.targets = parseList(line, w, "targets");
        } else if (k == "legend") {
            if (w.size() != 1) fail(line, "\"legend\" takes nothing on its line; list the entries below it, indented");
            // Unlike the board, the legend has no once() guard: a further legend block adds to the
            // same map, and legendLine() refuses a repeated character.
            block_ = Block::Legend;
        } else if (k == "board") {
            if (w.size() != 1) fail(line, "\"board\" takes nothing on its line; draw the rows below it, indented");
            once(board_.line, line, "board");
            block_ = Block::Board;
        } else if (k == "help") {
            HelpDraft d;
            d.step.line = line;
            d.grid.line = line;
            int n = 0;
            if (w.size() == 2 && parseInt(w[1], n)) {
                if (n < 1 || n > 3) fail(line, "board help steps are numbered 1..3");
            } else if (w.size() == 3 && w[1] == "booster" && parseInt(w[2], n)) {
                if (n < 1 || n > 5) fail(line, "booster help steps are numbered 1..5");
                d.step.booster = true;
            } else {
                fail(line, "\"help\" wants a step number 1..3, or \"booster\" and 1..5");
            }
            d.step.number = n;
            // A step is identified by its kind and number together, so board step 1 and booster
            // step 1 can both exist.
            for (const HelpDraft& other : help_)
                if (other.step.booster == d.step.booster && other.step.number == n)
                    fail(line, "help step given twice (first on line " + std::to_string(other.step.line) + ")");
            // The draft has to be in help_ before the block opens, because blockLine() adds rows
            // to help_.back().
            help_.push_back(d);
            block_ = Block::Help;
        } else {
            fail(line, "unknown keyword \"" + k + "\"");
        }
    }

    // Blanks between cells are only spacing: "A . B" and "A.B" are the same three cells. A plain
    // cell therefore has to be drawn as '.'.
    static std::string cellsOf(const std::string& text) {
        std::string cells;
        for (char c : text)
            if (!std::isspace(static_cast<unsigned char>(c))) cells += c;
        return cells;
    }

    void blockLine(int line, const std::string& text) {
        switch (block_) {
            // fail() throws, so this case does not run on into the legend.
            case Block::None: fail(line, "indented line outside a legend, board or help block");
            case Block::Legend: legendLine(line, text); break;
            case Block::Board: board_.rows.emplace_back(line, cellsOf(text)); break;
            case Block::Help: help_.back().grid.rows.emplace_back(line, cellsOf(text)); break;
        }
    }

    void legendLine(int line, const std::string& text) {
        const std::vector<std::string> w = toolcommon::splitBlanks(text);
        if (w[0].size() != 1) fail(line, "a legend entry starts with one character, not \"" + w[0] + "\"");
        const char ch = w[0][0];
        if (ch == '.') fail(line, "'.' is the plain cell and cannot be redefined");
        auto it = src_.legend.find(ch);
        if (it != src_.legend.end())
            fail(line, std::string("legend character '") + ch + "' given twice (first on line " +
                           std::to_string(it->second.line) + ")");
        LegendEntry e;
        e.line = line;
        for (size_t i = 1; i < w.size(); ++i) {
            int code = 0;
            if (!parseInt(w[i], code)) fail(line, "bad object code \"" + w[i] + "\"");
            // Tested before codeKind() so that a tutorial code gets a message saying where it
            // belongs.
            if (code >= 101 && code <= 139)
                fail(line, "tutorial code " + w[i] + " belongs in a help block, not in the legend");
            if (codeKind(code) == CodeKind::Unknown) fail(line, "unknown object code " + w[i]);
            e.codes.push_back(code);
        }
        if (e.codes.empty()) fail(line, std::string("legend character '") + ch + "' maps to no code");
        // The layers are checked before the entry is stored, so buildBoard() can copy codes from
        // the legend without testing them again.
        checkLayers(line, ch, e.codes);
        src_.legend[ch] = e;
    }

    // Layers that make no sense together on one cell.
    void checkLayers(int line, char ch, const std::vector<int>& codes) {
        const std::string who = std::string("legend character '") + ch + "'";
        std::set<CodeKind> kinds;
        bool blocker = false, piece = false, hole = false;
        for (int c : codes) {
            const CodeKind k = codeKind(c);
            // insert() reports false when the kind is already present, which limits a cell to one
            // layer of each kind, pieces included.
            if (!kinds.insert(k).second)
                fail(line,
                     who + " puts two " + (k == CodeKind::Piece ? "pieces" : "layers of one kind") + " on one cell");
            hole |= k == CodeKind::Hole;
            piece |= k == CodeKind::Piece;
            // Holes are left out because the hole test below covers them with a message of its
            // own.
            blocker |= keepsPiecesOut(k) && k != CodeKind::Hole;
        }
        // A hole has to be the only code of its entry.
        if (hole && codes.size() > 1) fail(line, who + " puts objects on a hole, outside the board");
        if (piece && blocker) fail(line, who + " puts a piece on a cell whose layer keeps pieces out");
    }

    void finish() {
        if (!src_.numberLine) fail(0, "no \"level\" line");
        if (!src_.movesLine) fail(0, "no \"moves\" line");
        if (!src_.posLine) fail(0, "no \"pos\" line");
        if (!src_.spawnLine) fail(0, "no \"spawn\" line");
        if (!src_.targetsLine) fail(0, "no \"targets\" line");
        if (!board_.line) fail(0, "no \"board\" block");
        // Order matters: buildHelp() reads the rows, columns and cells that buildBoard() fills in.
        buildBoard();
        for (HelpDraft& d : help_) buildHelp(d);
        src_.help.clear();
        // Copied only now, since buildHelp() has just added the marks to the drafts. The steps
        // keep their order in the source.
        for (const HelpDraft& d : help_) src_.help.push_back(d.step);
    }

    void buildBoard() {
        src_.boardLine = board_.line;
        if (board_.rows.empty()) fail(board_.line, "the board has no rows");
        const int rows = static_cast<int>(board_.rows.size());
        // The first row drawn sets the width that the other rows must match.
        const int cols = static_cast<int>(board_.rows.front().second.size());
        for (const auto& r : board_.rows)
            if (static_cast<int>(r.second.size()) != cols)
                fail(r.first, "ragged row: " + std::to_string(r.second.size()) + " cells where the first row has " +
                                  std::to_string(cols));
        if (rows > kMaxBoardSide || cols > kMaxBoardSide)
            fail(board_.line,
                 "board of " + std::to_string(cols) + "x" + std::to_string(rows) + " cells is larger than 20x20");
        src_.rows = rows;
        src_.cols = cols;
        // Every cell starts with an empty code list, which is how a plain '.' cell stays.
        src_.cells.assign(rows, std::vector<std::vector<int>>(cols));
        src_.rowLines.assign(rows, 0);
        for (int i = 0; i < rows; ++i) {
            // With 3 rows, the first one drawn (i = 0) becomes row 2 and the last (i = 2) becomes
            // row 0.
            const int row = rows - 1 - i;  // the first row drawn is the top of the board
            const auto& r = board_.rows[i];
            src_.rowLines[row] = r.first;
            for (int col = 0; col < cols; ++col) {
                const char ch = r.second[col];
                if (ch == '.') continue;
                auto it = src_.legend.find(ch);
                if (it == src_.legend.end()) fail(r.first, std::string("unknown legend character '") + ch + "'");
                src_.cells[row][col] = it->second.codes;
            }
        }
    }

    bool isHole(int row, int col) const {
        for (int c : src_.cells[row][col])
            if (codeKind(c) == CodeKind::Hole) return true;
        return false;
    }

    // Turns a step's drawing into marks. The drawing must have exactly the board's rows and
    // columns, since a mark's place in it is its cell on the board.
    void buildHelp(HelpDraft& d) {
        HelpStep& s = d.step;
        if (static_cast<int>(d.grid.rows.size()) != src_.rows)
            fail(d.grid.line, "help grid has " + std::to_string(d.grid.rows.size()) + " rows, the board " +
                                  std::to_string(src_.rows));
        // Booster step 3 gives 103. Board step 2 gives 120, to which the finger marks below add 1
        // to 5, so '^' becomes 121 and '*' 125.
        const int base = s.booster ? 100 + s.number : (10 + s.number) * 10;
        std::vector<HelpMark> fingers, lifted;
        int fingerLine = 0;
        // All widths are checked before a cell is read, which keeps the indexing by column below
        // within each row.
        for (int i = 0; i < src_.rows; ++i) {
            const auto& r = d.grid.rows[i];
            if (static_cast<int>(r.second.size()) != src_.cols)
                fail(r.first, "ragged help row: " + std::to_string(r.second.size()) + " cells where the board has " +
                                  std::to_string(src_.cols));
        }
        // Board order: rows from the bottom, columns from the left.
        for (int row = 0; row < src_.rows; ++row) {
            const auto& r = d.grid.rows[src_.rows - 1 - row];
            for (int col = 0; col < src_.cols; ++col) {
                const char ch = r.second[col];
                if (ch == '.') continue;
                int code = 0;
                bool finger = true;
                // A booster step knows only '*', which counts as its finger, so it ends up with
                // exactly one mark.
                if (s.booster) {
                    if (ch != '*')
                        fail(r.first,
                             std::string("unknown help mark '") + ch + "' (a booster step marks its cell with '*')");
                    code = base;
                } else {
                    switch (ch) {
                        case 'o':
                            code = base;
                            finger = false;
                            break;
                        case '^': code = base + 1; break;
                        case 'v': code = base + 2; break;
                        case '<': code = base + 3; break;
                        case '>': code = base + 4; break;
                        case '*': code = base + 5; break;
                        default: fail(r.first, std::string("unknown help mark '") + ch + "' (use o ^ v < > *)");
                    }
                }
                // Plain '.' cells were skipped above, so a help grid may leave holes unmarked but
                // may not mark them.
                if (isHole(row, col))
                    fail(r.first, "help mark at row " + std::to_string(row) + ", column " + std::to_string(col) +
                                      " lies on a hole, outside the board");
                HelpMark m{row, col, code};
                if (finger) {
                    // A step has exactly one finger: a second is refused here, a missing one after
                    // the loop. 'o' marks may occur in any number.
                    if (!fingers.empty())
                        fail(r.first,
                             "help step has a second finger mark (first on line " + std::to_string(fingerLine) + ")");
                    fingerLine = r.first;
                    fingers.push_back(m);
                } else {
                    lifted.push_back(m);
                }
            }
        }
        if (fingers.empty())
            fail(d.grid.line,
                 s.booster ? "booster help step marks no cell with '*'" : "help step has no finger mark (^ v < > *)");
        // The finger goes first because tipId() reads marks.front(); the 'o' marks follow in board
        // order.
        s.marks = fingers;
        s.marks.insert(s.marks.end(), lifted.begin(), lifted.end());
    }

    std::string file_;
    // A reference, not a copy: the caller's text has to outlive the parser.
    const std::string& text_;
    LevelSource src_;
    Block block_ = Block::None;
    RawGrid board_;
    std::vector<HelpDraft> help_;
};

}  // namespace

LevelSource parseLevelSource(const std::string& file, const std::string& text) { return Parser(file, text).run(); }

}  // namespace levelbuild
