#pragma once
// One round of a level played by the bot on the real game code, headless: the level
// started as the desktop host starts it, a greedy swap whenever the board is idle,
// the five-moves offer declined, until the round controller hands over to the result.
#include <functional>
#include <string>
#include <vector>

namespace quillbot {

struct GameOptions {
    std::string resources;  // the build's Resources/ folder
    int level = 1;
    long seed = 1;
    // Seconds of one frame. The game is written for 1/60 s.
    float dt = 1.0f / 60;
    // How long the board must have been idle before the bot swaps, as a player's
    // reaction: the round controller looks at the board only every 0.1 s, and a
    // cleared target piece is credited 0.8 s after it left.
    float thinkSeconds = 0.5f;
    // Frames the board may take to become idle again after a move (or after the
    // start), and frames the round may take from leaving play to its result.
    int settleFrames = 60 * 60;
    int resultFrames = 120 * 60;
    // Each chosen swap as it is made, and every game log line to stderr.
    bool verbose = false;
    std::function<void(const std::string&)> trace;  // the verbose lines; stdout when empty
    // Keep the pictures, sheets, animations and fonts loaded from one game to the next
    // (the command line's batches); tests start every game clean.
    bool reuseContent = false;
    // Runs once the play screen is open, before its first frame (tests change the round here).
    std::function<void()> onOpened;
};

struct GameResult {
    enum Outcome { WON, LOST, STUCK, NOT_STARTED };
    int level = 0;
    long seed = 0;
    Outcome outcome = NOT_STARTED;
    int stars = 0;
    int score = 0;
    int movesUsed = 0;   // swaps that stood
    int movesGiven = 0;  // the level's moves
    long frames = 0;     // engine frames from the level's start to the result
    double seconds = 0;  // wall-clock time of the game
    // The longest frame of the round (wall clock, so an upper bound of its CPU time).
    double worstFrameSeconds = 0;
    // What went wrong for STUCK and NOT_STARTED: level, move and the board's state.
    std::string problem;
    // Remarks on a round that ended, e.g. lost although every target was met.
    std::vector<std::string> notes;
    // The last game log lines when the round got stuck.
    std::vector<std::string> log;
};

GameResult playGame(const GameOptions& options);

const char* outcomeName(GameResult::Outcome outcome);
// "level 3 seed 2: won, 2 stars, score 812, moves 14/22, frames 3101, 0.41 s"
std::string formatResult(const GameResult& result);

}  // namespace quillbot
