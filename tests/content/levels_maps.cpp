// The shipped tile maps "level%d.tmx": their form, their objects and what the board load makes of them.
#include "levels_support.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <map>
#include <set>

using namespace levels_test;

namespace {

// Codes a map may place as board content. 31 is in none of the ranges, although the fill test
// compares pieces with it after translate().
bool isBoardCode(int k) { return (k >= 6 && k <= 10) || (k >= 20 && k <= 30) || (k >= 35 && k <= 52); }

// Codes 101 to 105 belong to the booster steps. In 110 to 139 the tens select the board step, and
// the last digit tells a lifted cell (0) from a finger.
bool isTutorialCode(int k) { return (k >= 101 && k <= 105) || (k >= 110 && k <= 139); }

// The spawn weights and the targets of one level, parsed from its "show" and "targets" strings.
struct Row {
    std::vector<SpawnItem> show, targets;
};

// The result is keyed by level number, 1 to 100. A table that does not parse gives an empty map,
// and a level with a missing or non-string list is left out. Callers therefore assert a size of
// 100 before using rows.at(n), which throws for an absent key.
std::map<int, Row> tableRows() {
    std::map<int, Row> rows;
    const std::string json = decodedData("e_g.json");
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    if (doc.HasParseError() || !doc.IsObject()) return rows;
    for (int n = 1; n <= 100; ++n) {
        // The table counts from 0, so level 1 is found under "level0" and level 100 under
        // "level99".
        const std::string key = "level" + std::to_string(n - 1);
        if (!doc.HasMember(key.c_str())) continue;
        const rapidjson::Value& r = doc[key.c_str()];
        if (r.HasMember("show") && r["show"].IsString() && r.HasMember("targets") && r["targets"].IsString())
            rows[n] = {parseList(r["show"].GetString()), parseList(r["targets"].GetString())};
    }
    return rows;
}

TEST(LevelMaps, EveryMapLoadsInTheBoardForm) {
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        EXPECT_EQ(m.orientation, "orthogonal") << "level " << n;
        EXPECT_EQ(m.tileW, 78) << "level " << n;
        EXPECT_EQ(m.tileH, 78) << "level " << n;
        // The map includes a ring one tile wide around the board, so boards of 1 to 20 cells a
        // side give 3 to 22 tiles.
        EXPECT_GE(m.width, 3) << "level " << n;
        EXPECT_GE(m.height, 3) << "level " << n;
        EXPECT_LE(m.width, 22) << "level " << n;
        EXPECT_LE(m.height, 22) << "level " << n;
        EXPECT_EQ(m.firstGid, 1) << "level " << n;
        EXPECT_EQ(m.image, "board_tiles.png") << "level " << n;
        EXPECT_TRUE(m.hasObjectGroup) << "level " << n << " has no object group \"object\"";
        // Asserted, because the tile list is read as width * height entries, row after row.
        ASSERT_EQ(m.tiles.size(), static_cast<size_t>(m.width * m.height)) << "level " << n;
        for (int t : m.tiles) EXPECT_TRUE(t >= 1 && t <= 4) << "level " << n << " tile " << t;
    }
}

TEST(LevelMaps, ObjectsLieInsideTheBoard) {
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto board = boardOf(m);
        for (const MapObject& o : m.objects) {
            EXPECT_TRUE(isBoardCode(o.code) || isTutorialCode(o.code)) << "level " << n << " code " << o.code;
            // This has to abort the test on failure, since the row and column index the board a
            // few lines below.
            ASSERT_TRUE(o.row >= 0 && o.row < m.rows() && o.col >= 0 && o.col < m.cols())
                << "level " << n << " object " << o.code << " at x " << o.x << ", y " << o.y;
            // centred on its cell, so rounding never moves it to a neighbour
            EXPECT_DOUBLE_EQ(o.x, (o.col + 1) * 78 + 39) << "level " << n;
            // Here y is measured from the bottom, with row 0 lowest: row 0 gives 78+39 = 117. In
            // the file of a map 390 high the same centre is written as 273.
            EXPECT_DOUBLE_EQ(o.y, (o.row + 1) * 78 + 39) << "level " << n;
            // Codes 6 and 7 make the hole themselves, so they are the ones allowed to stand on it.
            const bool hole = o.code == 6 || o.code == 7;
            if (!hole) {
                EXPECT_FALSE(board[o.row][o.col].hole)
                    << "level " << n << " puts code " << o.code << " on a hole at " << o.row << "," << o.col;
            }
        }
    }
}

TEST(LevelMaps, TilesDrawTheBoardAndItsHoles) {
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto board = boardOf(m);
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.cols(); ++c) {
                const int t = m.tileAt(r, c);
                // Cells form a checkerboard from the bottom left: (0,0) is tile 1, (0,1) and (1,0)
                // are tile 2. A hole shows tile 4 whatever its position.
                if (board[r][c].hole) EXPECT_EQ(t, 4) << "level " << n << " hole " << r << "," << c;
                else EXPECT_EQ(t, (r + c) % 2 == 0 ? 1 : 2) << "level " << n << " cell " << r << "," << c;
            }
        for (int tc = 0; tc < m.width; ++tc) {  // the ring around the board is frame or empty
            EXPECT_NE(m.tiles[tc], 1);
            EXPECT_NE(m.tiles[tc], 2);
            EXPECT_NE(m.tiles[(m.height - 1) * m.width + tc], 1);
            EXPECT_NE(m.tiles[(m.height - 1) * m.width + tc], 2);
        }
    }
}

// The fill draws like the board load: rows from the bottom, columns from the left, again while
// the piece would complete a run with what stands below and to its left (or was placed by the map),
// or while a stone lands on ice.
bool runThrough(const std::vector<std::vector<int>>& p, int r, int c) {
    const int t = p[r][c];
    // An empty cell, 8 and 31 cannot form a run, so the fill can place them next to their own
    // kind.
    if (t == 0 || t == 8 || t == 31) return false;
    // Every neighbour is compared with the piece at (r, c), not with the one beside it. The bounds
    // are tested first, so the index is valid when p is read; the edge, an empty cell or an 8 ends
    // the run.
    auto like = [&](int rr, int cc) {
        return rr >= 0 && cc >= 0 && rr < static_cast<int>(p.size()) && cc < static_cast<int>(p[0].size()) &&
               p[rr][cc] != 0 && p[rr][cc] != 8 && canMatch(t, p[rr][cc]);
    };
    // Both counts start at 1 for the piece itself. The row and the column are judged separately:
    // two matching pieces to the left give h = 3 and a run, while one to the left and one below
    // give 2 and 2 and no run.
    int h = 1, v = 1;
    for (int cc = c - 1; like(r, cc); --cc) ++h;
    for (int cc = c + 1; like(r, cc); ++cc) ++h;
    for (int rr = r - 1; like(rr, c); --rr) ++v;
    for (int rr = r + 1; like(rr, c); ++rr) ++v;
    return h >= 3 || v >= 3;
}

TEST(LevelMaps, FixedPiecesDoNotStartInARun) {
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto board = boardOf(m);
        // Cells for which the map sets no piece stay 0, so a run found here consists of fixed
        // pieces alone.
        std::vector<std::vector<int>> p(m.rows(), std::vector<int>(m.cols()));
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.cols(); ++c) p[r][c] = board[r][c].piece;
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.cols(); ++c)
                EXPECT_FALSE(runThrough(p, r, c)) << "level " << n << " starts with a run at " << r << "," << c;
    }
}

TEST(LevelMaps, RandomFillAlwaysFindsAPiece) {
    const std::map<int, Row> rows = tableRows();
    ASSERT_EQ(rows.size(), 100u);
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto board = boardOf(m);
        // Each code is repeated by its weight, so an even draw over the slots follows the weights:
        // 35:30 36:30 38:40 gives 100 slots, 40 of them from code 38. The list stops at 100
        // entries.
        std::vector<int> slots;
        for (const SpawnItem& s : rows.at(n).show)
            for (int i = 0; i < s.amount && slots.size() < 100; ++i) slots.push_back(translate(s.code));
        // An empty list would make the modulo in the draw below divide by zero.
        ASSERT_FALSE(slots.empty());
        for (long seed = 1; seed <= 25; ++seed) {
            // Fixed seeds make a failure repeatable. The level number is added so that levels do
            // not share one sequence: seed 1 gives 7920 for level 1 and 7921 for level 2.
            srand48(seed * 7919 + n);
            std::vector<std::vector<int>> p(m.rows(), std::vector<int>(m.cols()));
            for (int r = 0; r < m.rows(); ++r)
                for (int c = 0; c < m.cols(); ++c) p[r][c] = board[r][c].piece;
            for (int r = 0; r < m.rows(); ++r)
                for (int c = 0; c < m.cols(); ++c) {
                    // Pieces set by the map stay; the fill works around them.
                    if (p[r][c] != 0) continue;
                    int draws = 0;
                    // The piece is put on the board before the test because runThrough reads it
                    // from there. A rejected draw is overwritten by the next one. The limit of
                    // 10000 turns a cell that no slot fits into a failure instead of an endless
                    // loop.
                    do {
                        p[r][c] = slots[lrand48() % static_cast<long>(slots.size())];
                        ++draws;
                    } while ((runThrough(p, r, c) || (board[r][c].ice && p[r][c] == 31)) && draws < 10000);
                    ASSERT_LT(draws, 10000) << "level " << n << " cannot fill cell " << r << "," << c;
                }
        }
    }
}

// Every target can be met by something the board holds or the spawn brings.
TEST(LevelMaps, TargetsCanBeCredited) {
    const std::map<int, Row> rows = tableRows();
    ASSERT_EQ(rows.size(), 100u);
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        // Counts the objects by code. Asking for a code the map lacks yields 0.
        std::map<int, int> onMap;
        for (const MapObject& o : m.objects) ++onMap[o.code];
        std::set<int> spawn;
        for (const SpawnItem& s : rows.at(n).show) spawn.insert(s.code);
        for (const SpawnItem& t : rows.at(n).targets) {
            const int k = t.code;
            const std::string what = "level " + std::to_string(n) + " target " + std::to_string(k);
            // A code in the spawn keeps coming, so its amount does not matter. Otherwise the map
            // must hold the full number from the start.
            if ((k >= 35 && k <= 44) || k == 50) {
                EXPECT_TRUE(spawn.count(k) || onMap[k] >= t.amount) << what;
            } else if (k == 8) {
                EXPECT_TRUE(spawn.count(8) || onMap[8] >= t.amount) << what;
            } else if (k == 9 || k == 10) {
                // One source is enough for 9 and 10, and the amount is not compared: 8 or 9 in the
                // spawn, or 8, 9 or 10 on the map.
                EXPECT_TRUE(spawn.count(8) || spawn.count(9) || onMap[8] || onMap[9] || onMap[10]) << what;
            } else if (k == 20 || k == 26 || (k >= 45 && k <= 49)) {
                EXPECT_GE(onMap[k], t.amount) << what;  // sunflowers, ice and bomb fruits come only from the map
            } else if (k == 52) {
                EXPECT_GT(onMap[51], 0) << what << ": dragon fruits need a nest";
            } else {
                // A target code without a branch above fails here, so a newly allowed target needs
                // its own rule in this chain.
                ADD_FAILURE() << what << ": nothing credits this code";
            }
        }
    }
}

TEST(LevelMaps, FirstIslandBoardsAreNineBySevenAtMost) {
    for (int n = 1; n <= 20; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        EXPECT_TRUE(m.rows() >= 7 && m.rows() <= 9) << "level " << n << " has " << m.rows() << " rows";
        EXPECT_TRUE(m.cols() >= 7 && m.cols() <= 9) << "level " << n << " has " << m.cols() << " columns";
    }
}

// Tutorial objects of a map, grouped by the game's step (1..5 boosters, 6..8 board steps), in map order.
std::map<int, std::vector<MapObject>> tutorialSteps(const LevelMap& m) {
    std::map<int, std::vector<MapObject>> steps;
    for (const MapObject& o : m.objects) {
        // 101 to 105 become steps 1 to 5. For the others integer division drops the last digit:
        // 112 / 10 - 5 = 6, and 130 to 139 give 8.
        if (o.code >= 101 && o.code <= 105) steps[o.code - 100].push_back(o);
        else if (o.code >= 110 && o.code <= 139) steps[o.code / 10 - 5].push_back(o);
    }
    return steps;
}

TEST(LevelMaps, TutorialStepsHaveTheirTipsAndAFinger) {
    const std::string json = decodedData("e_t.json");
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    ASSERT_FALSE(doc.HasParseError()) << "e_t.json does not decode to JSON";
    ASSERT_TRUE(doc.IsObject());

    // Collects each tip that a step asked for, so that the loop at the end can find tips left over
    // in the table.
    std::set<std::string> used;
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto board = boardOf(m);
        for (const auto& step : tutorialSteps(m)) {
            // A step enters the map together with its first object, so the list is not empty and
            // front() is valid.
            const std::vector<MapObject>& objs = step.second;
            // the game names the tip after the step's first object (a booster step: its step number)
            const int tip = step.first <= 5 ? step.first : objs.front().code;
            const std::string levelKey = "level" + std::to_string(n - 1);
            const std::string tipKey = "tip_" + std::to_string(tip);
            // Asserted before the lookup, because RapidJSON does not allow operator[] with a
            // member that does not exist.
            ASSERT_TRUE(doc.HasMember(levelKey.c_str())) << "level " << n << " teaches but has no tips";
            const rapidjson::Value& lv = doc[levelKey.c_str()];
            ASSERT_TRUE(lv.HasMember(tipKey.c_str())) << "level " << n << " lacks " << tipKey;
            const rapidjson::Value& t = lv[tipKey.c_str()];
            for (const char* k : {"role_pos", "tip_pos", "txt"})
                EXPECT_TRUE(t.HasMember(k) && t[k].IsString()) << "level " << n << " " << tipKey << " " << k;
            used.insert(levelKey + "/" + tipKey);
            if (step.first >= 6) {
                int fingers = 0;
                for (const MapObject& o : objs) {
                    // Adds 1 for a finger and 0 for a lifted cell, whose code ends in 0.
                    fingers += o.code % 10 != 0;
                    EXPECT_FALSE(board[o.row][o.col].hole) << "level " << n << " lifts a hole";
                }
                EXPECT_EQ(fingers, 1) << "level " << n << " step " << step.first << " wants one finger";
            }
        }
    }
    // The opposite direction: every tip in the table must have been used by a step of its level.
    for (auto l = doc.MemberBegin(); l != doc.MemberEnd(); ++l)
        for (auto t = l->value.MemberBegin(); t != l->value.MemberEnd(); ++t)
            EXPECT_TRUE(used.count(std::string(l->name.GetString()) + "/" + t->name.GetString()))
                << l->name.GetString() << "/" << t->name.GetString() << " belongs to no step";
}

// The swap a board step shows must stand on the pieces the map itself places: the finger's cell and
// the cell it points at are lifted and movable, and swapping them lines up three lifted pieces.
TEST(LevelMaps, TaughtSwapsMakeAMatch) {
    for (int n = 1; n <= 100; ++n) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto board = boardOf(m);
        for (const auto& step : tutorialSteps(m)) {
            if (step.first < 6) continue;
            // Just the cells of this step are filled in and the rest stay 0, so the match has to
            // come from lifted pieces.
            std::vector<std::vector<int>> p(m.rows(), std::vector<int>(m.cols()));
            // Points into the step list, which the outer range-for keeps alive until it ends. It
            // stays null when no code has a nonzero last digit.
            const MapObject* finger = nullptr;
            for (const MapObject& o : step.second) {
                p[o.row][o.col] = board[o.row][o.col].piece;
                if (o.code % 10 != 0) finger = &o;
            }
            ASSERT_NE(finger, nullptr);
            const int dir = finger->code % 10;
            if (dir < 1 || dir > 4) continue;  // a motionless finger shows no swap
            const int r1 = finger->row, c1 = finger->col;
            // Rows grow upwards, so 1 is up, 2 down, 3 left and 4 right. A 112 on row 2, column 2
            // points at row 1, column 2.
            const int r2 = r1 + (dir == 1) - (dir == 2), c2 = c1 + (dir == 4) - (dir == 3);
            const std::string what = "level " + std::to_string(n) + " step " + std::to_string(step.first);
            ASSERT_TRUE(r2 >= 0 && r2 < m.rows() && c2 >= 0 && c2 < m.cols()) << what << " points off the board";
            ASSERT_NE(p[r2][c2], 0) << what << ": the finger points at a cell that is not lifted";
            // Round 0 looks at the finger's cell, round 1 at the cell it points to; both ends of
            // the swap must be free to move.
            for (int k = 0; k < 2; ++k) {
                const Cell& c = k ? board[r2][c2] : board[r1][c1];
                EXPECT_FALSE(c.keepsOut || c.ice) << what << ": a swapped cell cannot move";
                EXPECT_NE(k ? p[r2][c2] : p[r1][c1], 8) << what;
            }
            // Checked before the swap, so that a match found afterwards is the work of the swap.
            // Looking at the two swapped cells is enough, since a new run must include one of
            // them.
            EXPECT_FALSE(runThrough(p, r1, c1) || runThrough(p, r2, c2)) << what << ": matches before the swap";
            std::swap(p[r1][c1], p[r2][c2]);
            EXPECT_TRUE(runThrough(p, r1, c1) || runThrough(p, r2, c2)) << what << ": the taught swap matches nothing";
        }
    }
}

TEST(LevelMaps, FirstTwoLevelsTeachTheSwap) {
    for (int n : {1, 2}) {
        const LevelMap m = loadMap(n);
        ASSERT_TRUE(m.loaded) << m.error;
        const auto steps = tutorialSteps(m);
        // Step 6 is the first board step, made of the codes 110 to 119.
        EXPECT_TRUE(steps.count(6)) << "level " << n << " shows no board step";
    }
}

}  // namespace
