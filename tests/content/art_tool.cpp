// The art generator itself, run on small recipes: errors name file and line,
// output is the same on every run, series expand their names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "content/art_support.h"
#include "content/scratch_dir.h"
#include "engine/testing/Program.h"

namespace {

using namespace art_test;
namespace fs = std::filesystem;

// Each test writes a recipe into its scratch folder, runs the generator on it as a separate
// process, and judges the exit code, the printed text and the files that appear. write() returns
// the path that run() then gets on its command line. run() replaces out_ each time, so a check on
// the messages belongs right after its run. The results are read back with the helpers from
// art_support.h, and most tests that need a working recipe share kGood.
class ArtTool : public content_test::ScratchDirTest<fs::path> {
protected:
    ArtTool() : ScratchDirTest("artgen-test-") {}

    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // the generator can read it. The path is also what error messages are searched for.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs artgen; returns its exit code and leaves its output in out_.
    int run(const std::string& args) {
        // Leak detection is switched off for the child, because in an AddressSanitizer build a
        // leak report would change the exit code that the tests judge.
        engine::testkit::ProgramRun r = engine::testkit::runProgram(QUILL_ARTGEN_EXE, engine::testkit::words(args), "",
                                                                    {"ASAN_OPTIONS=detect_leaks=0"});
        out_ = r.output;
        return r.status;
    }

    std::string out_;
};

// A working recipe with one sheet and two pictures. The series ranges include both ends, so
// "burst_%02d.png 1 3" makes burst_01 to burst_03 and "gk-%d.png 0 1" makes gk-0 and gk-1. With
// one.png and empty.png the sheet has seven frames. The group dot takes r and c from the line that
// uses it.
const char* const kGood =
    "color sky #88ccff\n"
    "group dot\n"
    "  circle 0 0 r fill=$c\n"
    "end\n"
    "sheet demo\n"
    "frame one.png 20 10\n"
    "  rect 0 0 W H fill=v($sky,#ffffff)\n"
    "end\n"
    "series burst_%02d.png 1 3 16 16\n"
    "  use dot 8 8 r=2+5*t c=#ff0000~(1-t/2)\n"
    "end\n"
    "series gk-%d.png 0 1 8 8\n"
    "  circle 4 4 1+i fill=#00ff00\n"
    "end\n"
    "frame empty.png 6 6\n"
    "end\n"
    "picture bg/sky.jpg 32 16\n"
    "  rect 0 0 W H fill=$sky\n"
    "end\n"
    "picture map/tiles.png 8 8\n"
    "  rect 0 0 4 8 fill=#ffffff\n"
    "end\n";

TEST_F(ArtTool, DrawsSheetsAndPicturesFromARecipe) {
    std::string recipe = write("good.art", kGood);
    ASSERT_EQ(run("--out " + (dir_ / "res").string() + " " + recipe), 0) << out_;
    Sheet s = readSheet((dir_ / "res/altas/demo.plist").string());
    ASSERT_EQ(s.error, "");
    std::set<std::string> names;
    // A set makes the comparison independent of the order in which the frames were packed.
    for (const SheetFrame& f : s.frames) names.insert(f.name);
    EXPECT_EQ(names, (std::set<std::string>{"one.png", "burst_01.png", "burst_02.png", "burst_03.png", "gk-0.png",
                                            "gk-1.png", "empty.png"}));
    Image sheet = readPng((dir_ / "res/altas/demo.png").string());
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(s.size, "{" + std::to_string(sheet.width) + "," + std::to_string(sheet.height) + "}");
    int w = 0, h = 0;
    EXPECT_TRUE(jpegSize((dir_ / "res/bg/sky.jpg").string(), w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    Image tiles = readPng((dir_ / "res/map/tiles.png").string());
    ASSERT_EQ(tiles.width, 8);
    // The recipe fills x 0 to 3 of the eight columns, so x 1 is opaque and x 6 stays transparent.
    EXPECT_EQ(tiles.at(1, 1)[3], 255);
    EXPECT_EQ(tiles.at(6, 1)[3], 0);
}

TEST_F(ArtTool, SameRecipeGivesTheSameBytes) {
    std::string recipe = write("good.art", kGood);
    // Two separate output folders make sure that the second run writes its own files instead of
    // finding those of the first.
    ASSERT_EQ(run("--out " + (dir_ / "a").string() + " " + recipe), 0) << out_;
    ASSERT_EQ(run("--out " + (dir_ / "b").string() + " " + recipe), 0) << out_;
    for (const char* file : {"altas/demo.png", "altas/demo.plist", "bg/sky.jpg", "map/tiles.png"}) {
        std::string a = readFile((dir_ / "a" / file).string()), b = readFile((dir_ / "b" / file).string());
        // readFile returns an empty string for a missing file, so without this check two missing
        // files would count as equal.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, b) << file << " differs between two runs";
    }
}

TEST_F(ArtTool, ContactSheetShowsTheFrames) {
    std::string recipe = write("good.art", kGood);
    ASSERT_EQ(run("--out " + (dir_ / "res").string() + " " + recipe), 0) << out_;
    std::string contact = (dir_ / "contact.png").string();
    // This mode takes a finished plist instead of a recipe, so the sheet has to be generated
    // first.
    ASSERT_EQ(run("--contact " + contact + " " + (dir_ / "res/altas/demo.plist").string()), 0) << out_;
    Image img = readPng(contact);
    ASSERT_FALSE(img.empty());
    EXPECT_GT(img.width, 100);
    EXPECT_GT(img.height, 50);
}

TEST_F(ArtTool, BadRecipeLinesNameFileAndLineAndFail) {
    // The line counts from 1 and says is a part of the expected message.
    struct Case {
        const char* recipe;
        int line;
        const char* says;
    };
    // Where an error spans several lines, the table fixes which one is named. A frame that is
    // never closed is reported at its opening line, 3 in that case because the blank line counts
    // too. A repeated frame is reported at its second appearance, and a group that uses itself at
    // the inner use line.
    const Case cases[] = {
        {"sheet s\nwibble 1 2\n", 2, "unknown top-level keyword"},
        {"sheet s\nframe a.png 10 10\n  circle 5 5 3 fill=#12345\nend\n", 3, "bad colour"},
        {"sheet s\nframe a.png 10 10\n  circle 5 5 3 fil=#123456\nend\n", 3, "unknown option 'fil'"},
        {"sheet s\nframe a.png 10 10\n  circle 5 5 fill=#123\nend\n", 3, "takes 3 values"},
        {"sheet s\nframe a.png 10 10\n  circle 5 5 3\nend\n", 3, "needs fill= or stroke="},
        {"sheet s\nframe a.png 10 10\n  circle 5 5 (3+ fill=#123\nend\n", 3, "missing ')'"},
        {"sheet s\nframe a.png 10 10\n  circle 5 5 r fill=#123\nend\n", 3, "unknown variable 'r'"},
        {"sheet s\nframe a.png 10 10\n  use nothing 0 0\nend\n", 3, "unknown group"},
        {"sheet s\n\nframe a.png 10 10\n  circle 5 5 3 fill=#123\n", 3, "never closed"},
        {"sheet s\nframe a.png 10 10\nend\nend\n", 4, "without an open block"},
        {"sheet s\nframe a.png 10 10\nend\nframe a.png 10 10\nend\n", 4, "already made"},
        {"frame a.png 10 10\nend\n", 1, "before any 'sheet'"},
        {"sheet s\nframe a.png 4000 10\nend\n", 2, "size must be"},
        {"sheet s\nseries a_%d.png 1 2 10 10\n  circle 5 5 3/(i-i) fill=#123\nend\n", 3, "division by zero"},
        {"sheet s\nframe a.png 10 10\n  bogus 1\nend\n", 3, "unknown drawing command"},
        {"picture nowhere/a.png 10 10\nend\n", 1, "resource folder"},
        {"group g\n  use g 0 0\nend\nsheet s\nframe a.png 10 10\n  use g 0 0\nend\n", 2, "nested too deeply"},
        {"sheet s\nframe ../a.png 10 10\nend\n", 2, "plain words"},
        {"sheet s\nframe a/b/c.png 10 10\nend\n", 2, "plain words"},
        {"sheet s\nframe /a.png 10 10\nend\n", 2, "plain words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::string recipe = write("bad.art", c.recipe);
        EXPECT_NE(run("--out " + (dir_ / "res").string() + " " + recipe), 0);
        // The message has to contain the path as it was passed, then the line, as in "bad.art:3:".
        EXPECT_NE(out_.find(recipe + ":" + std::to_string(c.line) + ":"), std::string::npos) << out_;
        EXPECT_NE(out_.find(c.says), std::string::npos) << out_;
    }
}

TEST_F(ArtTool, AFrameMayCarryOneFolderWordInItsName) {
    std::string recipe =
        write("folder.art", "sheet demo\nframe ui_small1/btn.png 10 10\n  circle 5 5 3 fill=#123\nend\n");
    ASSERT_EQ(run("--out " + (dir_ / "res").string() + " " + recipe), 0) << out_;
    // The folder word stays part of the key in the plist. Names with two folders, a leading slash
    // or ".." are refused in the table above.
    EXPECT_NE(readFile((dir_ / "res/altas/demo.plist").string()).find("<key>ui_small1/btn.png</key>"),
              std::string::npos);
}

TEST_F(ArtTool, AFailedRunLeavesEarlierOutputAlone) {
    std::string good = write("good.art", kGood);
    ASSERT_EQ(run("--out " + (dir_ / "res").string() + " " + good), 0) << out_;
    std::string before = readFile((dir_ / "res/altas/demo.plist").string());
    // The fault is a circle without fill or stroke at the very end, after a complete good recipe.
    // The extra frame goes into the same sheet, so a partial write would show up as a changed
    // demo.plist.
    std::string bad = write("bad.art", std::string(kGood) + "sheet demo\nframe late.png 10 10\n  circle 1 1 1\nend\n");
    EXPECT_NE(run("--out " + (dir_ / "res").string() + " " + bad), 0);
    EXPECT_EQ(readFile((dir_ / "res/altas/demo.plist").string()), before);
}

TEST_F(ArtTool, SheetThatCannotFitIsRefused) {
    std::string text = "sheet big\n";
    // Five frames of 1000 by 1000 cover 5,000,000 pixels, more than the 4,194,304 of a sheet of
    // 2048 by 2048.
    for (int i = 0; i < 5; ++i) text += "frame f" + std::to_string(i) + ".png 1000 1000\nend\n";
    std::string recipe = write("big.art", text);
    EXPECT_NE(run("--out " + (dir_ / "res").string() + " " + recipe), 0);
    EXPECT_NE(out_.find("does not fit"), std::string::npos) << out_;
    EXPECT_FALSE(fs::exists(dir_ / "res/altas/big.png"));
}

}  // namespace
