// The content tools' shared reading, atomic writing and word splitting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/jpeg.h"
#include "common/words.h"
#include "engine/Image.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a new empty folder of its own and removes it afterwards, so a test can look at
// the folder as a whole and notice a temporary file left behind.
class ToolFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "toolcommon-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // writable buffer; dir_ is set only once the folder exists.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The error_code overloads report a failure instead of throwing, and the owner's rights
        // are restored first because a folder without them cannot be emptied.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Gives bare names in no particular order, folders included, so compare the count or sort
    // before comparing names.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }
    fs::path dir_;
};

TEST_F(ToolFiles, WritesWholeFilesAndReadsThemBackByteForByte) {
    // The explicit length 5 keeps the zero byte and what follows it; without it the string would
    // end after "a".
    std::string data("a\0b\r\n", 5);
    // Since 7 and 256 share no factor, every 256 steps run through all byte values; the data ends
    // up 70005 bytes long.
    for (int i = 0; i < 70000; ++i) data += static_cast<char>(i * 7);
    ASSERT_TRUE(toolcommon::writeFileAtomically(path("out.bin"), data));
    std::string back;
    ASSERT_TRUE(toolcommon::readFile(path("out.bin"), back));
    EXPECT_EQ(back, data);
    // replacing a longer file leaves nothing of it behind, and no temporary file
    ASSERT_TRUE(toolcommon::writeFileAtomically(path("out.bin"), "short"));
    // back still holds the 70005 bytes read before, so this also shows that readFile replaces its
    // output and does not append.
    ASSERT_TRUE(toolcommon::readFile(path("out.bin"), back));
    EXPECT_EQ(back, "short");
    ASSERT_TRUE(toolcommon::writeFileAtomically(path("empty"), ""));
    ASSERT_TRUE(toolcommon::readFile(path("empty"), back));
    EXPECT_EQ(back, "");
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(ToolFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(toolcommon::writeFileAtomically(path("keep.txt"), "old"));
    // a folder in the way of the new name: the rename fails after the temporary file is written
    fs::create_directory(path("taken"));
    std::ofstream(path("taken/inside")) << "x";
    // Cleared so that a non-zero value below must come from the failed write, and must have
    // outlived the removal of the temporary file.
    errno = 0;
    EXPECT_FALSE(toolcommon::writeFileAtomically(path("taken"), "new"));
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(fs::exists(toolcommon::tempPathFor(path("taken"))));
    EXPECT_TRUE(fs::is_directory(path("taken")));
    // no folder at all
    EXPECT_FALSE(toolcommon::writeFileAtomically(path("none/x.txt"), "new"));
    std::string back;
    ASSERT_TRUE(toolcommon::readFile(path("keep.txt"), back));
    EXPECT_EQ(back, "old");
}

TEST_F(ToolFiles, CommitsAFileWrittenByAnotherWriter) {
    const std::string tmp = toolcommon::tempPathFor(path("pic.png"));
    EXPECT_NE(tmp, path("pic.png"));
    // The temporary file has to be in the target's own folder, because a rename cannot cross file
    // systems.
    EXPECT_EQ(fs::path(tmp).parent_path(), dir_);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // commitFile renames it.
    std::ofstream(tmp) << "picture";
    ASSERT_TRUE(toolcommon::commitFile(tmp, path("pic.png")));
    EXPECT_FALSE(fs::exists(tmp));
    std::string back;
    ASSERT_TRUE(toolcommon::readFile(path("pic.png"), back));
    EXPECT_EQ(back, "picture");
    // nothing to commit: refused, and nothing appears
    EXPECT_FALSE(toolcommon::commitFile(path("gone.tmp"), path("gone")));
    EXPECT_FALSE(fs::exists(path("gone")));
}

TEST_F(ToolFiles, ReadingAMissingFileOrAFolderFails) {
    // Filled beforehand to show that a failed read leaves the caller's string alone.
    std::string out = "untouched";
    EXPECT_FALSE(toolcommon::readFile(path("missing"), out));
    // A separate case, because on Linux a folder can be opened for reading and only the read
    // itself fails.
    EXPECT_FALSE(toolcommon::readFile(dir_.string(), out));
    EXPECT_EQ(out, "untouched");
}

TEST(ToolWords, SplitsOnBlanksAndKeepsQuotedBlanks) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::string> words;
    };
    // Quotes may open in the middle of a word and are dropped, so a"b c"d gives the one word "ab
    // cd", while a bare pair gives an empty word. An unclosed quote returns false, keeps the words
    // finished before it and drops the open one.
    const Case cases[] = {
        {"", true, {}},
        {" \t ", true, {}},
        {"a  b\tc", true, {"a", "b", "c"}},
        {"font size=16 glyphs=\"0 1 2\"", true, {"font", "size=16", "glyphs=0 1 2"}},
        {"\"\" x", true, {"", "x"}},
        {"a\"b c\"d e", true, {"ab cd", "e"}},
        {"x \"open", false, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> words;
        EXPECT_EQ(toolcommon::splitQuoted(c.text, words), c.ok);
        EXPECT_EQ(words, c.words);
    }
    // splitBlanks gives quotes no meaning: they stay in the words, and the blank between them
    // still separates.
    EXPECT_EQ(toolcommon::splitBlanks(" moves 20\t \"a b\" "), (std::vector<std::string>{"moves", "20", "\"a", "b\""}));
    EXPECT_TRUE(toolcommon::splitBlanks("   ").empty());
}

// The encoder's rows come back from the game's own decoder, plain and progressive; a size
// libjpeg refuses gives no bytes and the program goes on (libjpeg's own error exit ends it).
TEST(ToolJpeg, EncodesRowsAndRefusesWithoutEndingTheProgram) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        toolcommon::JpegOptions options;
        options.quality = 95;
        options.progressive = progressive;
        std::string bytes = toolcommon::encodeJpeg(
            16, 8,
            [](int y, unsigned char* rgb) {
                for (int x = 0; x < 16; ++x) {
                    rgb[x * 3 + 0] = y < 4 ? 250 : 10;
                    rgb[x * 3 + 1] = 120;
                    rgb[x * 3 + 2] = y < 4 ? 10 : 250;
                }
            },
            options);
        engine::Image img;
        std::string error;
        ASSERT_TRUE(img.decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error)) << error;
        EXPECT_EQ(img.width, 16);
        EXPECT_EQ(img.height, 8);
        EXPECT_NEAR(img.rgba[0], 250, 12);                      // top row: red
        // Index (7 * 16 + 15) * 4 + 2 = 510 is the blue byte of the last pixel of the 512-byte
        // RGBA picture. The tolerance of 12 allows for JPEG's loss.
        EXPECT_NEAR(img.rgba[(7 * 16 + 15) * 4 + 2], 250, 12);  // bottom row: blue
    }
    int rows = 0;
    auto count = [&](int, unsigned char*) { ++rows; };
    EXPECT_TRUE(toolcommon::encodeJpeg(70000, 2, count).empty());
    EXPECT_TRUE(toolcommon::encodeJpeg(0, 2, count).empty());
    // A refused size must be turned down before the row callback is asked for anything.
    EXPECT_EQ(rows, 0);
}

}  // namespace
