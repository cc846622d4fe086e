#pragma once

#include "engine/Geometry.h"

namespace engine {
class Node;
}

// A spawn entry: a piece type and its weight in the draw of new pieces.
struct _Show {
    int type;
    int weight;
};

// A target: a piece or obstacle kind and how many of it to collect.
struct _Target {
    int type;
    int count;
};

// One row of the level table "e_g.json".
class Level {
public:
    static constexpr int kLevels = 100;
    static constexpr int kMaxShow = 20;
    static constexpr int kMaxTargets = 10;

    Level(engine::Point pos, int type, int moves, int showNum, _Show* show, int targetNum, _Target* targets);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The table of 100 rows (entry n - 1 for level n), read on the first call and kept.
    static Level** getLevels();
    // Level-data code to piece type; 0 for a code without one.
    static int TranslateType(int code);
    // Unused: kept because the game's interface names it.
    int GetTargetSum() const;

    engine::Point pos;
    engine::Node* button = nullptr;
    int moves = 0;
    int showNum = 0;
    _Show* show = nullptr;
    int targetNum = 0;
    _Target* targets = nullptr;

    // Tests only: forget the table so the next getLevels reads the file again.
    static void resetLevelsForTest();
};
