// The level table: rows read from "e_g.json", odd and bad items, code translation.
#include <cstdio>
#include <fstream>

#include "BaseData.h"
#include "BoardFixture.h"
#include "engine/FileUtils.h"

using namespace engine;
using namespace board_test;

namespace {

// Fixture for reading the level table. Level keeps the records it has read in static state, so the
// fixture drops them on both sides of a test; otherwise a test would get the previous test's rows
// without its own file being opened.
class LevelTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Level::resetLevelsForTest();
        // the fixture folder comes first, so its table hides the build's
        path = harness->writablePath() + "maps/e_g.json";
    }
    void TearDown() override {
        Level::resetLevelsForTest();
        BoardTest::TearDown();
    }
    // Puts a new table where the reader will look. The JSON goes through BaseData::saveData
    // because the reader expects the stored form, not plain text. The stream is closed before the
    // cache is purged, so that the next lookup finds the finished file. Call it before
    // getLevels(), since rows already read are kept.
    void writeTable(const std::string& json) {
        std::ofstream out(path);
        out << BaseData::saveData(json.data(), static_cast<unsigned>(json.size()));
        out.close();
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // Builds one row without the outer braces or a separating comma; callers add both. Each value
    // is written as quoted text, numbers included: row(0, "35:50", "35:1") gives "level0" with
    // "move":"25" and "pos":"{120,340}". A test that needs an unquoted number has to write its row
    // by hand.
    static std::string row(int n, const std::string& show, const std::string& targets, const char* moves = "25",
                           const char* pos = "{120,340}") {
        return "\"level" + std::to_string(n) + "\":{\"type\":\"0\",\"move\":\"" + moves + "\",\"pos\":\"" + pos +
               "\",\"show\":\"" + show + "\",\"targets\":\"" + targets + "\"}";
    }
    std::string path;
};

}  // namespace

// Items are "code:number" pairs and the code is translated on reading: 35, 36 and 37 become types
// 1, 2 and 4, while 8 and 26 become 7 and 29. The target sum adds the counts, 12 + 20 = 32.
TEST_F(LevelTest, RowsBecomeRecordsWithTranslatedCodes) {
    writeTable("{" + row(0, "35:30,36:30,37:40", "8:12,26:20") + "," +
               row(1, "35:50,,36:50", "31:5", "7", "{1.5, -2}") + "}");
    Level** levels = Level::getLevels();
    ASSERT_NE(levels[0], nullptr);
    const Level& one = *levels[0];
    EXPECT_EQ(one.moves, 25);
    EXPECT_EQ(one.pos, Vec2(120, 340));
    EXPECT_EQ(one.button, nullptr);
    ASSERT_EQ(one.showNum, 3);
    EXPECT_EQ(one.show[0].type, 1);
    EXPECT_EQ(one.show[0].weight, 30);
    EXPECT_EQ(one.show[1].type, 2);
    EXPECT_EQ(one.show[2].type, 4);
    EXPECT_EQ(one.show[2].weight, 40);
    ASSERT_EQ(one.targetNum, 2);
    EXPECT_EQ(one.targets[0].type, 7);
    EXPECT_EQ(one.targets[0].count, 12);
    EXPECT_EQ(one.targets[1].type, 29);
    EXPECT_EQ(one.targets[1].count, 20);
    EXPECT_EQ(one.GetTargetSum(), 32);

    ASSERT_NE(levels[1], nullptr);
    EXPECT_EQ(levels[1]->showNum, 2);  // the empty item between the commas is skipped
    EXPECT_EQ(levels[1]->moves, 7);
    EXPECT_EQ(levels[1]->pos, Vec2(1.5f, -2));
    ASSERT_EQ(levels[1]->targetNum, 1);
    EXPECT_EQ(levels[1]->targets[0].type, 0);  // no translation for 31
    EXPECT_EQ(levels[1]->targets[0].count, 5);
    // Two rows were written, so the slot after them stays null; that null marks the end of the
    // table.
    EXPECT_EQ(levels[2], nullptr);
    EXPECT_TRUE(harness->logged("........................getLevels:34"));
    EXPECT_TRUE(harness->logged("........................getLevels:44"));
}

// Rows 0 to 9 and row 11 are present and row 10 is missing. Row 11 is valid, yet its slot must
// stay null, because reading ends at the gap instead of skipping it.
TEST_F(LevelTest, ReadingStopsAtTheFirstMissingRow) {
    std::string json = "{";
    for (int n = 0; n < 10; ++n) json += (n ? "," : "") + row(n, "35:50,36:50", "35:10");
    json += "," + row(11, "35:50", "35:1") + "}";
    writeTable(json);
    Level** levels = Level::getLevels();
    for (int n = 0; n < 10; ++n) EXPECT_NE(levels[n], nullptr) << n;
    for (int n = 10; n < 100; ++n) EXPECT_EQ(levels[n], nullptr) << n;
}

TEST_F(LevelTest, SecondCallKeepsTheRecords) {
    writeTable("{" + row(0, "35:50,36:50", "35:10") + "}");
    Level** first = Level::getLevels();
    Level* record = first[0];
    // With the file gone and the log emptied, the second call can pass just by returning the array
    // and record it already holds. A fresh read would lose the row or leave a getLevels line in
    // the log.
    std::remove(path.c_str());
    harness->clearLogs();
    Level** second = Level::getLevels();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second[0], record);
    EXPECT_FALSE(harness->logged("getLevels"));
}

TEST_F(LevelTest, MissingOrBrokenFileLeavesTheTableEmptyAndIsReadAgain) {
    // The search is narrowed to the fixture's folder, where no table has been written yet. With
    // the usual paths the build's own table would be found instead.
    FileUtils::getInstance()->setSearchPaths({harness->writablePath() + "maps/"});
    Level** levels = Level::getLevels();
    for (int n = 0; n < 100; ++n) EXPECT_EQ(levels[n], nullptr);
    EXPECT_TRUE(harness->logged("\"e_g.json\" was not found"));

    writeTable("{\"level0\":");
    EXPECT_EQ(Level::getLevels()[0], nullptr);
    EXPECT_TRUE(harness->logged("does not parse"));

    // The third read succeeds without a reset in between: a failed read must not count as done, or
    // the table would stay empty for the rest of the run.
    writeTable("{" + row(0, "35:50,36:50", "35:10") + "}");
    EXPECT_NE(Level::getLevels()[0], nullptr);
}

// Weights and counts rise by one per item, so the last kept value tells which part survived:
// weight 20 in slot 19 and count 10 in slot 9 mean the first items are kept and the tail is
// dropped.
TEST_F(LevelTest, LongListsAreCutAtTheirLimits) {
    std::string show, targets;
    for (int i = 0; i < 25; ++i) show += (i ? "," : "") + std::to_string(35 + i % 5) + ":" + std::to_string(i + 1);
    for (int i = 0; i < 12; ++i) targets += (i ? "," : "") + std::string("36:") + std::to_string(i + 1);
    // The list is 140 characters long, and its twentieth item ends at character 110. Finding that
    // item intact shows that the cut is made by item count and not by text length.
    ASSERT_GT(show.size(), 99u);
    writeTable("{" + row(0, show, targets) + "}");
    const Level* level = Level::getLevels()[0];
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->showNum, 20);
    EXPECT_EQ(level->show[19].weight, 20);
    EXPECT_EQ(level->targetNum, 10);
    EXPECT_EQ(level->targets[9].count, 10);
    EXPECT_TRUE(harness->logged("5 spawn items over the limit of 20 dropped"));
    EXPECT_TRUE(harness->logged("2 target items over the limit of 10 dropped"));
}

// Malformed items still take a slot, with zero for the part that can't be read. In ":9" the code
// reads as 0, which has no translation, so the type is 0 with weight 9. In "39:3:4" the count is 3
// and the third part is ignored.
TEST_F(LevelTest, OddItemsReadAsZero) {
    writeTable("{" + row(0, "35,36:x,:9,0000000000000000000000035:4", "39:3:4") + "," +
               "\"level1\":{\"move\":12,\"pos\":\"{3,4}\",\"show\":\"35:1\",\"targets\":\"35:1\"}}");
    const Level* level = Level::getLevels()[0];
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->showNum, 4);
    EXPECT_EQ(level->show[0].type, 1);
    EXPECT_EQ(level->show[0].weight, 0);  // no ':'
    EXPECT_EQ(level->show[1].weight, 0);
    EXPECT_EQ(level->show[2].type, 0);
    EXPECT_EQ(level->show[2].weight, 9);
    EXPECT_EQ(level->show[3].type, 1);  // a long item is read whole
    EXPECT_EQ(level->show[3].weight, 4);
    EXPECT_EQ(level->targets[0].type, 5);
    EXPECT_EQ(level->targets[0].count, 3);
    // a number where text belongs reads as 0 and is logged
    ASSERT_NE(Level::getLevels()[1], nullptr);
    EXPECT_EQ(Level::getLevels()[1]->moves, 0);
    EXPECT_TRUE(harness->logged("\"move\" is not a string"));
}

TEST_F(LevelTest, TranslationOfEveryCode) {
    // Pairs of file code and piece type. The order is irregular, for instance 37 gives 4 and 38
    // gives 3, so no fixed offset can replace the list.
    const std::vector<std::pair<int, int>> table = {
        {8, 7},   {9, 14},  {10, 15}, {20, 16}, {21, 17}, {22, 18}, {23, 20}, {24, 19}, {25, 21}, {26, 29},
        {29, 27}, {30, 28}, {35, 1},  {36, 2},  {37, 4},  {38, 3},  {39, 5},  {40, 9},  {41, 10}, {42, 12},
        {43, 11}, {44, 13}, {45, 22}, {46, 23}, {47, 25}, {48, 24}, {49, 26}, {50, 31}, {52, 32},
    };
    // The range runs past both ends of the list and through its gaps, such as 31 and 51, so codes
    // without a translation are checked to give 0 as well.
    for (int code = -1; code < 120; ++code) {
        int expected = 0;
        for (const auto& p : table)
            if (p.first == code) expected = p.second;
        EXPECT_EQ(Level::TranslateType(code), expected) << "code " << code;
    }
}

TEST_F(LevelTest, TheShippedTableHasEveryLevel) {
    // Reads from the resources folder alone, so the rows under test are the shipped ones.
    FileUtils::getInstance()->setSearchPaths({engine::testkit::Harness::resourcesDir()});
    Level** levels = Level::getLevels();
    for (int n = 0; n < 100; ++n) {
        ASSERT_NE(levels[n], nullptr) << "level " << n + 1;
        EXPECT_GT(levels[n]->moves, 0);
        EXPECT_GE(levels[n]->showNum, 3);
        EXPECT_GE(levels[n]->targetNum, 1);
        EXPECT_LE(levels[n]->targetNum, 4);
        int weights = 0;
        for (int i = 0; i < levels[n]->showNum; ++i) weights += levels[n]->show[i].weight;
        EXPECT_GE(weights, 1);
        EXPECT_LE(weights, 100);
    }
    // level 1: 20 moves, twelve red
    EXPECT_EQ(levels[0]->moves, 20);
    EXPECT_EQ(levels[0]->targets[0].type, 3);
    EXPECT_EQ(levels[0]->targets[0].count, 12);
}

// Deep nesting would overflow the stack of the recursive parse: the table is refused
// with a line naming the file, and a sound table reads again afterwards.
TEST_F(LevelTest, ADeeplyNestedTableIsRefused) {
    // The brackets are balanced, so depth is the one thing wrong with this text: 200000 levels
    // against a limit of 64.
    writeTable("{\"level0\":" + std::string(200000, '[') + std::string(200000, ']') + "}");
    EXPECT_EQ(Level::getLevels()[0], nullptr);
    EXPECT_TRUE(harness->logged("e_g.json\" does not parse: nested deeper than 64 levels"));
    writeTable("{" + row(0, "35:50,36:50", "35:10") + "}");
    EXPECT_NE(Level::getLevels()[0], nullptr);
}

// Numbers beyond any level's needs are bad data, not an overflow: such an item is dropped,
// and the targets of a row always sum.
TEST_F(LevelTest, OutOfRangeNumbersAreDropped) {
    // In row 0 one spawn item and two targets are out of range, which leaves 36:50 and 37:7. Row 1
    // has a bad move count, and that costs the whole row, not just an item. The log counts from
    // one, so row 0 is reported as "Level 1".
    writeTable("{" + row(0, "35:99999999999999999999,36:50", "35:2147483647,36:2147483647,37:7") + "," +
               row(1, "35:50", "35:1", "99999999999") + "}");
    const Level* level = Level::getLevels()[0];
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->showNum, 1);
    EXPECT_EQ(level->show[0].weight, 50);
    ASSERT_EQ(level->targetNum, 1);
    EXPECT_EQ(level->targets[0].count, 7);
    EXPECT_EQ(level->GetTargetSum(), 7);
    EXPECT_TRUE(harness->logged("Level 1: target item \"35:2147483647\" is out of range; dropped"));
    EXPECT_EQ(Level::getLevels()[1], nullptr) << "moves beyond range end the table";

    // Built directly, this record bypasses the reader's range check. The two counts would add up
    // to 4294967294, which an int can't hold, so the sum has to stop at 2147483647.
    _Target big[2] = {{1, 2147483647}, {2, 2147483647}};
    Level made(Point(), 0, 10, 0, nullptr, 2, big);
    EXPECT_EQ(made.GetTargetSum(), 2147483647);
}
