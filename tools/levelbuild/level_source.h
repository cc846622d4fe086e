#pragma once

#include <map>
#include <string>
#include <vector>

namespace levelbuild {

// One "code:amount" item of a spawn or target list.
struct ListItem {
    int code = 0;
    int amount = 0;
};

struct LegendEntry {
    std::vector<int> codes;
    int line = 0;
};

// One tutorial step drawn over the board. Board steps 1..3 use the codes 110-119,
// 120-129 and 130-139; booster steps 1..5 the codes 101-105.
struct HelpMark {
    int row = 0;
    int col = 0;
    int code = 0;
};

struct HelpStep {
    bool booster = false;
    int number = 0;               // 1..3 for a board step, 1..5 for a booster step
    int line = 0;                 // the "help" line
    std::vector<HelpMark> marks;  // finger mark first (it names the tip), then board order

    int stepIndex() const { return booster ? number : number + 5; }  // the game's step 1..8
    int tipId() const;  // the "tip_%d" number the game looks up for this step
};

struct LevelSource {
    std::string file;
    int number = 0;
    int numberLine = 0;
    int moves = 0;
    int movesLine = 0;
    double posX = 0, posY = 0;
    int posLine = 0;
    std::vector<ListItem> spawn;
    int spawnLine = 0;
    std::vector<ListItem> targets;
    int targetsLine = 0;
    std::map<char, LegendEntry> legend;
    int boardLine = 0;
    int rows = 0;
    int cols = 0;
    // cells[row][col], row 0 at the bottom: the object codes of the cell in legend order.
    std::vector<std::vector<std::vector<int>>> cells;
    std::vector<int> rowLines;  // source line of each row, row 0 first
    std::vector<HelpStep> help;

    bool battle() const { return number % 10 == 0; }
};

constexpr int kMaxBoardSide = 20;

// Reads and checks the form of one level source; throws BuildError.
LevelSource parseLevelSource(const std::string& file, const std::string& text);

}  // namespace levelbuild
