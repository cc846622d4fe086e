// The level builder on small sources: what it writes, and how it refuses bad input.
#include "levels_support.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace levels_test;

namespace {

// Fixture for running the builder on sources kept in the scratch directory dir_. A test writes its
// files with write(), passes their paths to build(), and judges the tool by the returned status
// and by the text in output. The tests expect 0 for accepted input and 1 for a refusal.
class LevelBuilder : public content_test::ScratchDirTest<> {
protected:
    LevelBuilder() : ScratchDirTest("levelbuild_test_") {}

    // The stream is a temporary, so it is flushed and closed when its statement ends, before the
    // path reaches a caller that starts the tool. Writing a name again truncates the earlier file,
    // which lets the case loops reuse one name. Binary mode keeps each newline a single byte.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    int build(const std::string& args, std::string& output) { return runTool(LEVELBUILD_PATH, args, output); }
};

// Line numbers below refer to this source.
const char* const kBase =
    "level 1\n"                  // 1
    "moves 10\n"                 // 2
    "pos 100,200\n"              // 3
    "spawn 35:30 36:30 38:40\n"  // 4
    "targets 38:5\n"             // 5
    "legend\n"                   // 6
    "  I 26   # ice\n"           // 7
    "board\n"                    // 8
    "  . . .\n"                  // 9
    "  . . .\n"                  // 10
    "  I . .\n";                 // 11

std::string replaceLine(const std::string& text, int line, const std::string& with) {
    std::string out;
    int n = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A text that ends in a newline brings start to text.size() after its last line. Without
        // this break the loop would add one more, empty line: a twelfth for kBase.
        if (start == text.size()) break;
        out += (n == line ? with : text.substr(start, end - start)) + "\n";
        start = end + 1;
        ++n;
    }
    return out;
}

std::string wideBoard(int cols, int rows) {
    std::string s = "level 1\nmoves 10\npos 1,1\nspawn 35:30 36:30 38:40\ntargets 38:5\nboard\n";
    for (int r = 0; r < rows; ++r) s += "  " + std::string(cols, '.') + "\n";
    return s;
}

struct BadCase {
    const char* name;
    std::string source;
    int line;             // 0: the file as a whole
    const char* message;  // part of the error text
};

TEST_F(LevelBuilder, RefusesBadSourcesNamingFileAndLine) {
    const std::string base = kBase;
    const std::vector<BadCase> cases = {
        {"unknown legend character", replaceLine(base, 10, "  . q ."), 10, "unknown legend character 'q'"},
        {"ragged row", replaceLine(base, 10, "  . . . ."), 10, "ragged row"},
        {"too many columns", wideBoard(21, 5), 6, "larger than 20x20"},
        {"too many rows", wideBoard(5, 21), 6, "larger than 20x20"},
        {"five targets", replaceLine(base, 5, "targets 35:1 36:1 38:1 26:1 50:1"), 5, "more than 4 targets"},
        {"21 spawn entries",
         replaceLine(base, 4,
                     "spawn 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 35:1 "
                     "35:1 35:1 35:1 35:1 35:1 35:1"),
         4, "more than 20 spawn entries"},
        {"weights over 100", replaceLine(base, 4, "spawn 35:50 36:50 38:20"), 4, "add up to 120"},
        {"zero weight", replaceLine(base, 4, "spawn 35:50 36:50 38:0"), 4, "at least 1"},
        {"two colours", replaceLine(base, 4, "spawn 35:50 36:50"), 4, "2 colours"},
        {"two colours and stones", replaceLine(base, 4, "spawn 35:40 36:40 50:20"), 4, "2 colours"},
        {"a colour and its spoiled twin", replaceLine(base, 4, "spawn 35:30 40:30 38:40"), 4, "2 colours"},
        {"bomb fruit in the spawn", replaceLine(base, 4, "spawn 35:30 36:30 38:30 45:10"), 4, "bomb fruit"},
        {"hole code in the spawn", replaceLine(base, 4, "spawn 35:30 36:30 38:30 26:10"), 4, "not a piece"},
        {"colour nobody brings", replaceLine(base, 5, "targets 37:5"), 5, "no such piece"},
        {"colour only the board holds, too few of it", replaceLine(replaceLine(base, 7, "  I 37"), 5, "targets 37:5"),
         5, "asks for more pieces than the board holds (1)"},
        {"more ice than there is", replaceLine(base, 5, "targets 26:2"), 5, "more ice than the board holds (1)"},
        {"cat target", replaceLine(base, 5, "targets 29:1"), 5, "nothing in the game credits"},
        {"worm target", replaceLine(base, 5, "targets 30:1"), 5, "nothing in the game credits"},
        {"seedling fruit target", replaceLine(base, 5, "targets 21:1"), 5, "nothing in the game credits"},
        {"dragon fruit without nest", replaceLine(base, 5, "targets 52:2"), 5, "collection point"},
        {"sunflower target without sunflowers", replaceLine(base, 5, "targets 20:1"), 5, "no sunflowers"},
        {"target twice", replaceLine(base, 5, "targets 38:5 38:3"), 5, "only the first would be credited"},
        {"ice on a hole", replaceLine(base, 7, "  I 6 26"), 7, "outside the board"},
        {"piece in a sunflower", replaceLine(base, 7, "  I 20 35"), 7, "keeps pieces out"},
        {"unknown code", replaceLine(base, 7, "  I 99"), 7, "unknown object code 99"},
        {"no moves", replaceLine(base, 2, "# no moves"), 0, "no \"moves\" line"},
        {"no board rows", "level 1\nmoves 3\npos 0,0\nspawn 35:30 36:30 38:40\ntargets 38:5\nboard\n", 6, "no rows"},
        {"unknown keyword", replaceLine(base, 3, "place 100,200"), 3, "unknown keyword"},
        {"level out of range", replaceLine(base, 1, "level 101"), 1, "outside 1..100"},
        // the refill starts at the top of each column and falls or slides down from there
        {"no column to refill from", replaceLine(replaceLine(base, 7, "  I 29"), 9, "  I I I"), 9,
         "no column can take new pieces"},
        {"blocking holes over the whole top", replaceLine(replaceLine(base, 7, "  I 7"), 9, "  I I I"), 9,
         "no column can take new pieces"},
        {"cells under a cat between blocking holes", replaceLine(replaceLine(base, 7, "  I 7\n  c 29"), 11, "  I c I"),
         12, "column 2 of this row can never be refilled"},
    };
    // The expectations do not abort, so one failing case still lets the rest run. The case name
    // goes into each failure message because all cases share the file name bad.txt.
    for (const BadCase& c : cases) {
        const std::string path = write("bad.txt", c.source);
        std::string out;
        EXPECT_EQ(build("--check " + path, out), 1) << c.name << ": " << out;
        const std::string where = c.line ? path + ":" + std::to_string(c.line) + ": error: " : path + ": error: ";
        EXPECT_NE(out.find(where), std::string::npos) << c.name << ": wanted \"" << where << "\" in " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": wanted \"" << c.message << "\" in " << out;
    }
}

// A 4x3 board with one help step, whose grid lies over the board row for row. The finger v is on
// the 38 in the top row and points down at the 36 below. Swapping the two puts three 38s side by
// side in the middle row, the cells marked o. The top right cell is a hole, which the mark and
// tile tests use.
const char* const kTaught =
    "level 1\n"                  // 1
    "moves 10\n"                 // 2
    "pos 100,200\n"              // 3
    "spawn 35:30 36:30 38:40\n"  // 4
    "targets 38:5\n"             // 5
    "legend\n"                   // 6
    "  r 38\n"                   // 7
    "  g 36\n"                   // 8
    "  _ 6\n"                    // 9
    "board\n"                    // 10
    "  . . r _\n"                // 11
    "  r r g .\n"                // 12
    "  . . . .\n"                // 13
    "help 1\n"                   // 14
    "  . . v .\n"                // 15
    "  o o o .\n"                // 16
    "  . . . .\n";               // 17

// Tips that fit kTaught. The table counts levels from 0, so level 1 is "level0", and the tip
// carries the code of the step's finger, 112. The line breaks and spaces are there to be removed
// by the build.
const char* const kTaughtTips =
    "{\n"
    "  \"level0\": {\n"
    "    \"tip_112\": { \"role_pos\": \"{110,840}\", \"tip_pos\": \"{470,1040}\", \"txt\": \"Swap!\" }\n"
    "  }\n"
    "}\n";

// The tutorial file is valid and stays the same for every case, so a refusal comes from the
// changed help step.
TEST_F(LevelBuilder, RefusesHelpStepsThatDoNotFit) {
    const std::string taught = kTaught;
    const std::vector<BadCase> cases = {
        {"mark on a hole", replaceLine(taught, 15, "  . . v o"), 15, "outside the board"},
        {"ragged help row", replaceLine(taught, 16, "  o o o"), 16, "ragged help row"},
        {"no finger", replaceLine(taught, 15, "  . . o ."), 14, "no finger mark"},
        {"two fingers", replaceLine(taught, 16, "  o o ^ ."), 15, "second finger mark"},
        {"unknown mark", replaceLine(taught, 16, "  o x o ."), 16, "unknown help mark 'x'"},
        {"step out of range", replaceLine(taught, 14, "help 4"), 14, "numbered 1..3"},
    };
    const std::string tips = write("tips.json", kTaughtTips);
    for (const BadCase& c : cases) {
        const std::string path = write("bad.txt", c.source);
        std::string out;
        EXPECT_EQ(build("--check --tutorial " + tips + " " + path, out), 1) << c.name << ": " << out;
        const std::string where = path + ":" + std::to_string(c.line) + ": error: ";
        EXPECT_NE(out.find(where), std::string::npos) << c.name << ": wanted \"" << where << "\" in " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": wanted \"" << c.message << "\" in " << out;
    }
}

// The reverse arrangement: the level source stays correct and the tutorial JSON varies. Agreement
// is checked both ways. A step without a tip is reported at its "help" line in the level source, a
// tip without a step at its own line in the JSON.
TEST_F(LevelBuilder, TutorialAndStepsMustAgree) {
    const std::string level = write("level.txt", kTaught);
    struct TipCase {
        const char* name;
        std::string json;
        bool inTips;  // the error names the tutorial file (else the level source)
        int line;
        const char* message;
    };
    const std::vector<TipCase> cases = {
        {"missing tip", "{\n  \"level0\": {}\n}\n", false, 14, "needs \"level0\" / \"tip_112\""},
        {"tip of no step",
         "{\n  \"level0\": {\n    \"tip_112\": {\"role_pos\": \"{1,1}\", \"tip_pos\": \"{1,1}\", \"txt\": \"a\"},\n"
         "    \"tip_120\": {\"role_pos\": \"{1,1}\", \"tip_pos\": \"{1,1}\", \"txt\": \"b\"}\n  }\n}\n",
         true, 4, "no help step whose tip is 120"},
        {"level without source",
         "{\n  \"level0\": {\n    \"tip_112\": {\"role_pos\": \"{1,1}\", \"tip_pos\": \"{1,1}\", \"txt\": \"a\"}\n  "
         "},\n"
         "  \"level5\": {}\n}\n",
         true, 5, "which has no level source"},
        {"point off screen",
         "{\n  \"level0\": {\n    \"tip_112\": {\"role_pos\": \"{1,1}\", \"tip_pos\": \"{900,1}\", \"txt\": \"a\"}\n  "
         "}\n}\n",
         true, 3, "off the 800x1280 screen"},
        {"bad point",
         "{\n  \"level0\": {\n    \"tip_112\": {\"role_pos\": \"1,1\", \"tip_pos\": \"{1,1}\", \"txt\": \"a\"}\n  "
         "}\n}\n",
         true, 3, "is not a point"},
        {"missing text",
         "{\n  \"level0\": {\n    \"tip_112\": {\"role_pos\": \"{1,1}\", \"tip_pos\": \"{1,1}\"}\n  }\n}\n", true, 3,
         "needs role_pos, tip_pos and txt"},
        {"text outside the font",
         "{\n  \"level0\": {\n    \"tip_112\": {\"role_pos\": \"{1,1}\", \"tip_pos\": \"{1,1}\", \"txt\": "
         "\"caf\xc3\xa9\"}\n  }\n}\n",
         true, 3, "font lacks"},
        {"not JSON", "{\n  \"level0\": {\n    \"tip_112\": \n}\n", true, 4, "not valid JSON"},
    };
    for (const TipCase& c : cases) {
        const std::string tips = write("tips.json", c.json);
        std::string out;
        EXPECT_EQ(build("--check --tutorial " + tips + " " + level, out), 1) << c.name << ": " << out;
        // inTips picks which of the two paths must open the message, so an error with the right
        // text but blamed on the wrong file still fails.
        const std::string where = (c.inTips ? tips : level) + ":" + std::to_string(c.line) + ": error: ";
        EXPECT_NE(out.find(where), std::string::npos) << c.name << ": wanted \"" << where << "\" in " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": wanted \"" << c.message << "\" in " << out;
    }
}

TEST_F(LevelBuilder, RefusesMissingAndDoubledLevels) {
    const std::string one = write("one.txt", kBase);
    const std::string again = write("again.txt", kBase);
    std::string out;
    // With --expect 2 the single source for level 1 leaves level 2 uncovered.
    EXPECT_EQ(build("--check --expect 2 " + one, out), 1);
    EXPECT_NE(out.find("no source for level 2"), std::string::npos) << out;
    EXPECT_EQ(build("--check " + one + " " + again, out), 1);
    // The later file on the command line gets the error, at its "level" line, and the text points
    // back to the first one.
    EXPECT_NE(out.find(again + ":1: error: level 1 is also defined in " + one), std::string::npos) << out;
    // The same source passes on its own, which shows that the two refusals above came from the set
    // of levels and not from the file.
    EXPECT_EQ(build("--check " + one, out), 0) << out;
}

TEST_F(LevelBuilder, WritesTheTableAndTheMap) {
    const std::string src = write("level.txt", kBase);
    // The two output directories are made before the tool runs. These are assertions because
    // nothing after them can work without the directories.
    ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/map").c_str(), 0755), 0);
    std::string out;
    ASSERT_EQ(build("--out " + dir_ + " " + src, out), 0) << out;

    std::string table;
    ASSERT_TRUE(readFile(dir_ + "/data/e_g.json", table));
    // The shipped form is one line of encoded text; the decoded content is compared separately
    // through BaseData::parseData.
    EXPECT_EQ(table.find('\n'), std::string::npos);
    // Level 1 is stored as "level0". Every value is a string, even the number of moves, and the
    // spaces between spawn entries become commas.
    EXPECT_EQ(BaseData::parseData(table),
              "{\"level0\":{\"type\":\"0\",\"move\":\"10\",\"pos\":\"{100,200}\",\"show\":\"35:30,36:30,38:40\","
              "\"targets\":\"38:5\"}}");
    std::string tips;
    ASSERT_TRUE(readFile(dir_ + "/data/e_t.json", tips));
    // Without a tutorial file the tips table is still written, as an empty object.
    EXPECT_EQ(BaseData::parseData(tips), "{}");

    std::string tmx;
    ASSERT_TRUE(readFile(dir_ + "/map/level1.tmx", tmx));
    // 3x3 board plus its border: 5x5 tiles; the ice sits on row 0 (the bottom), column 0.
    EXPECT_NE(tmx.find("width=\"5\" height=\"5\" tilewidth=\"78\" tileheight=\"78\""), std::string::npos) << tmx;
    EXPECT_NE(tmx.find("<image source=\"board_tiles.png\""), std::string::npos);
    // The border shifts the board by one tile, so column 0 has its centre at x = 78+39 = 117. The
    // file measures y from the top: the map is 5*78 = 390 high, and row 0 at the bottom gives
    // 390-117 = 273.
    EXPECT_NE(tmx.find("<object id=\"1\" name=\"26\" x=\"117\" y=\"273\">"), std::string::npos) << tmx;
    // Tile rows run from the top down. Tile 3 is the frame, and 1 and 2 alternate over the cells,
    // starting with 1 at the bottom left. The iced cell keeps its ordinary tile.
    EXPECT_NE(tmx.find("3,3,3,3,3,\n3,1,2,1,3,\n3,2,1,2,3,\n3,1,2,1,3,\n3,3,3,3,3\n"), std::string::npos) << tmx;
}

TEST_F(LevelBuilder, TutorialObjectsPutTheFingerFirst) {
    const std::string src = write("level.txt", kTaught);
    const std::string tips = write("tips.json", kTaughtTips);
    ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/map").c_str(), 0755), 0);
    std::string out;
    ASSERT_EQ(build("--tutorial " + tips + " --out " + dir_ + " " + src, out), 0) << out;

    // The game names the step's tip after its first object: the finger (112, pointing down).
    std::string tmx;
    // Tile 4 is the transparent one. The top right corner of the ring touches nothing but the
    // hole, so it becomes 4. Its neighbours to the left and below each touch a real cell
    // diagonally and stay 3.
    ASSERT_TRUE(readFile(dir_ + "/map/level1.tmx", tmx));
    const size_t finger = tmx.find("name=\"112\"");
    const size_t lifted = tmx.find("name=\"110\"");
    ASSERT_NE(finger, std::string::npos) << tmx;
    ASSERT_NE(lifted, std::string::npos) << tmx;
    // Both offsets are first occurrences, so the finger precedes all the lifted cells. If a 110
    // came first, the step's tip would be sought as "tip_110", which the table does not have.
    EXPECT_LT(finger, lifted);
    // finger on row 2, column 2 of a 4x3 board in a 6x5 map: x = 3*78+39, y = 390 - (3*78+39)
    EXPECT_NE(tmx.find("name=\"112\" x=\"273\" y=\"117\""), std::string::npos) << tmx;
    // the hole at the top right is transparent, and so is the ring where it touches no cell
    EXPECT_NE(tmx.find("3,3,3,3,3,4,\n3,1,2,1,4,3,\n"), std::string::npos) << tmx;

    std::string text;
    ASSERT_TRUE(readFile(dir_ + "/data/e_t.json", text));
    EXPECT_EQ(BaseData::parseData(text),
              "{\"level0\":{\"tip_112\":{\"role_pos\":\"{110,840}\",\"tip_pos\":\"{470,1040}\",\"txt\":\"Swap!\"}}}");
}

// The same source builds in the test above when --tutorial is given, so leaving that option out is
// the one thing refused here. The error names the "help" line.
TEST_F(LevelBuilder, HelpStepsNeedATutorialFile) {
    const std::string src = write("level.txt", kTaught);
    ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/map").c_str(), 0755), 0);
    std::string out;
    EXPECT_EQ(build("--out " + dir_ + " " + src, out), 1);
    EXPECT_NE(out.find(src + ":14: error: help steps need a tutorial file"), std::string::npos) << out;
}

}  // namespace
