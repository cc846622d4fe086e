#pragma once
// The level designer's measure: many bot games per level, summed up per level, and the
// bounds the difficulty curve must keep. The games run in separate `bot` processes (the
// engine's singletons allow one game per process at a time).
#include <map>
#include <string>
#include <vector>

namespace quillbot {

// One game as the `bot` program prints it.
struct GameRecord {
    int level = 0;
    long seed = 0;
    bool won = false;
    bool ended = false;  // won or lost; false for stuck or not started
    int stars = 0;
    int movesUsed = 0;
    int movesGiven = 0;
    long frames = 0;
    bool notes = false;  // the bot remarked on something odd
    // Lost on the last move although its clears met every target, whose credits land 0.8 s
    // after the clear: the round's end must wait for them. Counted as the loss the player
    // sees and shown in the table, not as a broken game.
    bool lostAtTheLine = false;
    std::string line;
};

// Reads one "level 3 seed 2: won, ..." line; false for any other line.
bool parseGameLine(const std::string& line, GameRecord& out);

struct LevelStats {
    int level = 0;
    int movesGiven = 0;
    int games = 0;
    int wins = 0;
    int failed = 0;    // stuck, not started, or remarked on
    int easyWins = 0;  // won with more than half the moves left
    int lostAtTheLine = 0;
    double movesLeft = 0;               // mean over the won games
    double stars = 0;                   // mean over all games (a lost game has none)
    double frames = 0;                  // mean over all games
    std::vector<std::string> problems;  // the lines of failed games

    double winRate() const { return games ? static_cast<double>(wins) / games : 0; }
    // mean moves left of the won games as a share of the moves given
    double movesLeftShare() const { return movesGiven ? movesLeft / movesGiven : 0; }
};

LevelStats summarise(int level, const std::vector<GameRecord>& games);

struct Island {
    int number;  // 1..5
    int first, last;
    const char* name;
};

// The five islands by their level backgrounds.
const std::vector<Island>& islands();
const Island& islandOf(int level);
bool isBattle(int level);
// Battle levels and the last level of an island past the first: where the curve peaks.
bool isPeak(int level);

// What the curve must hold (the first island, designed before the curve, is not held to it):
// - every level reaches a result in every game, and is won in at least a tenth of its games;
// - no level past the first island is won with more than half its moves left in every game;
// - within each island the win rate falls: its first third (peaks aside) wins at least
//   kFall more often than its last third;
// - every peak wins less often than the three ordinary levels before it;
// - each island after the second opens easier than the previous one ended: its first three
//   levels win at least kRise more often than the previous island's last level.
// Island rules are checked only for islands whose every level was played.
constexpr double kFewWins = 0.1;
constexpr double kFall = 0.15;
constexpr double kRise = 0.2;
std::vector<std::string> curveFaults(const std::map<int, LevelStats>& stats);

// Plays `games` seeds from `firstSeed` of each level with the `bot` program at `botExe`,
// running up to `jobs` processes at once. Levels whose program could not be run come back
// with failed games.
std::map<int, LevelStats> measureLevels(const std::string& botExe, const std::string& resources,
                                        const std::vector<int>& levels, long firstSeed, int games, int jobs);

// The table of docs/bot-curve.md: per island, per level, and the bounds' verdict.
std::string curveTable(const std::map<int, LevelStats>& stats, int games, const std::vector<std::string>& faults);

}  // namespace quillbot
