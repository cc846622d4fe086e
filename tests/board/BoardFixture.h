#pragma once
// Boards for the tests: a clean engine with the game's resource folders, every
// sprite frame the board asks for (plain 78 x 78 stand-ins, so no test depends
// on the art), and boards built from small ASCII pictures written as tile maps.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Box.h"
#include "GameScene.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "Level.h"
#include "TopGame.h"
#include "engine/Ref.h"
#include "engine/testing/Harness.h"

namespace board_test {

// The eight resource folders in their order.
std::vector<std::string> resourceFolders();

// The object codes of an ASCII cell, top row first in the picture.
//   b g r p y      blue, green, red, purple, yellow     B G R P Y   their spoiled pieces
//   1 2 3 4 5      bomb fruits of blue .. yellow (by piece colour)
//   e k c          egg, broken egg, chick                o d         stone, dragon fruit
//   #  _           blocking hole, pass-through hole      s C w       sunflower, cat, worm
//   .              nothing: the random fill decides
// More characters (layers, combinations) come through the legend argument.
using Legend = std::map<char, std::vector<int>>;

struct BoardSketch {
    std::vector<std::string> rows;  // top row first; spaces are ignored
    Legend legend;
    // Spawn weights of the random fill and the refill, as piece types.
    std::vector<_Show> spawn{{BOX_TYPE_BLUE, 25}, {BOX_TYPE_GREEN, 25}, {BOX_TYPE_RED, 25}, {BOX_TYPE_YELLOW, 25}};
    std::vector<_Target> targets;
};

// Writes the tile map of a picture; returns the number of cells (rows, cols).
std::string mapText(const std::vector<std::string>& rows, const Legend& legend, int* outRows = nullptr,
                    int* outCols = nullptr);

// Each swap of neighbours whose cells let them move, in board order (a piece, then its
// 'w' and 'd' neighbours): `look` sees the board with the two exchanged, then they go back.
void trySwaps(KernelGame* board, const std::function<void(Box* a, Box* b)>& look);
// Puts a piece of a type on a cell (replacing the one there) at its point.
Box* putPiece(KernelGame* board, int row, int col, int type);

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the round state from the plan, writes the map, creates the board and
    // starts it (without a round controller); returns the board.
    KernelGame* load(const BoardSketch& plan);
    // Fills the round state from the plan and writes `map` as the map of a new level number.
    void writeRound(const BoardSketch& plan, const std::string& map);
    KernelGame* load(const std::vector<std::string>& rows, const Legend& legend = {});
    // Lets the entrance animation finish.
    void settle(float seconds = 1.3f);
    // The board as text, top row first: type letters as in the picture (spoiled in
    // capitals), '#' for a placeholder, ' ' for an empty cell.
    std::string picture() const;
    Box* at(int row, int col) const { return KernelGame::boxAt(row, col); }
    BoxContainer* cell(int row, int col) const { return KernelGame::cellAt(row, col); }
    void trySwaps(const std::function<void(Box* a, Box* b)>& look) { board_test::trySwaps(board, look); }
    Box* put(int row, int col, int type) { return putPiece(board, row, col, type); }
    void step(int frames = 1) { harness->step(frames); }
    void advance(float seconds) { harness->advance(seconds); }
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
    bool cascadeScheduled() const { return board->isScheduled("KernelGame::updateClear"); }

    std::unique_ptr<engine::testkit::Harness> harness;
    engine::RefPtr<engine::Node> host;  // a scene on screen holding the board
    engine::RefPtr<KernelGame> board;
    std::vector<_Show> spawn;
    std::vector<_Target> targets;
    std::vector<int> scores;
    static int s_level;
};

// A round on a play screen: the board and the round controller under the heads-up
// display of "GameScene.csb", set up as the play screen does.
class PlayTest : public BoardTest {
protected:
    void TearDown() override;
    // Writes the map, fills the round state and opens the play screen on it.
    GameScene* open(const BoardSketch& plan, int moves = 20);
    // The same on a map of our own text.
    GameScene* openMap(const BoardSketch& plan, const std::string& map, int moves = 20);
    engine::Node* hud(const std::string& name) const;
    bool shown(const std::string& name) const;
    // Steps until the board is idle and the entrance is over.
    void settleRound() { settle(1.3f); }
    // Opens shipped level n (in place of any open play screen) with the round state the
    // level map fills on a tap of its button.
    void openLevel(int n);
    // The player may swap: in play, nothing marked, moving or about to be resolved.
    bool idle() const;
    // Steps until the player may swap again, or the round has left play.
    bool waitForTurn(float limit = 60);

    engine::RefPtr<GameScene> screen;
    engine::RefPtr<TopGame> top;
};

// A round on a play screen with the economy started from the shipped configuration
// (its state cleared before and after).
class EconomyPlayTest : public PlayTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Registers a stand-in frame under every name the board and its animations ask for.
void addStandInFrames();
// The named animation whose range a timeline plays or last played; "" for none.
std::string animationShown(const engine::ActionTimeline* timeline);
// The type letter of the pictures.
char letterOf(int type);

}  // namespace board_test
