// The data encoder that makes the shipped data files from readable JSON.
#include "levels_support.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace levels_test;

namespace {

// Runs the built encoder as a separate program on files in a scratch directory, and judges it by
// exit status, messages and the files it leaves.
class DataCodecTool : public content_test::ScratchDirTest<> {
protected:
    DataCodecTool() : ScratchDirTest("datacodec_test_") {}
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& text) {
        // Binary mode keeps every byte as given, which the offsets checked below rely on. The
        // temporary stream closes at the end of the statement, so the file is complete before the
        // tool reads it.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // Returns the tool's status: the tests expect 0 for success, 1 for input it can't use and 2
    // for a wrong command line. What it printed lands in out.
    int run(const std::string& args, std::string& out) { return runTool(DATACODEC_PATH, args, out); }
};

TEST_F(DataCodecTool, EncodesMinifiedJsonOnOneLine) {
    // The number 2.50 is there on purpose: an encoder that parsed it and printed it again would
    // write 2.5.
    write("in.json", "{\n  \"level0\" : { \"txt\": \"Swap two fruits!\",\n \"n\": [1, 2.50] }\n}\n");
    std::string out;
    ASSERT_EQ(run("encode " + path("in.json") + " " + path("out"), out), 0) << out;
    std::string encoded;
    ASSERT_TRUE(readFile(path("out"), encoded));
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    // spaces inside strings and the spelling of numbers survive
    EXPECT_EQ(BaseData::parseData(encoded), "{\"level0\":{\"txt\":\"Swap two fruits!\",\"n\":[1,2.50]}}");

    // Decoding gives back the minified text, not the line breaks and spacing of the input.
    ASSERT_EQ(run("decode " + path("out") + " " + path("back.json"), out), 0) << out;
    std::string back;
    ASSERT_TRUE(readFile(path("back.json"), back));
    EXPECT_EQ(back, "{\"level0\":{\"txt\":\"Swap two fruits!\",\"n\":[1,2.50]}}");
}

TEST_F(DataCodecTool, WritesThroughALinkInsteadOfReplacingIt) {
    write("in.json", "[1]");
    write("target", "old");
    ASSERT_EQ(symlink(path("target").c_str(), path("link").c_str()), 0);
    std::string out;
    ASSERT_EQ(run("encode " + path("in.json") + " " + path("link"), out), 0) << out;
    struct stat st;
    // lstat looks at the link itself; stat would follow it to the target, and the check below
    // could never hold.
    ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    std::string encoded;
    ASSERT_TRUE(readFile(path("target"), encoded));
    EXPECT_EQ(BaseData::parseData(encoded), "[1]");
}

TEST_F(DataCodecTool, RefusesBrokenJsonNamingFileAndOffset) {
    // Offsets count from 0, so 12 is the closing bracket after the stray comma, where a value had
    // to follow.
    write("bad.json", "{\"a\": [1, 2,]}");
    std::string out;
    EXPECT_EQ(run("encode " + path("bad.json") + " " + path("out"), out), 1);
    EXPECT_NE(out.find(path("bad.json") + ": JSON: "), std::string::npos) << out;
    EXPECT_NE(out.find(" at offset 12"), std::string::npos) << out;
    std::string none;
    EXPECT_FALSE(readFile(path("out"), none)) << "nothing is written for bad input";
}

TEST_F(DataCodecTool, RefusesTrailingGarbage) {
    // The first object ends at offset 1 and the blank is at 2; the second object, at 3, is the
    // garbage.
    write("two.json", "{} {}");
    std::string out;
    EXPECT_EQ(run("encode " + path("two.json") + " " + path("out"), out), 1);
    EXPECT_NE(out.find(path("two.json") + ": JSON: "), std::string::npos) << out;
    EXPECT_NE(out.find(" at offset 3"), std::string::npos) << out;
}

// Nesting the game would refuse to read is refused when encoding, with a message and
// without recursing: a million levels once crashed the encoder on its stack.
TEST_F(DataCodecTool, RefusesNestingDeeperThanTheGameReads) {
    struct Case {
        const char* name;
        size_t depth;
        // A close of '\0' means that the brackets are never closed.
        char open, close;
        bool accepted;
    };
    const Case cases[] = {
        {"at the bound", 64, '[', ']', true},    {"one past it", 65, '[', ']', false},
        {"objects", 100000, '{', '}', false},    {"a hundred thousand", 100000, '[', ']', false},
        {"a million", 1000000, '[', ']', false}, {"a million, unclosed", 1000000, '[', '\0', false},
    };
    for (const Case& c : cases) {
        std::string text;
        // The innermost object is left empty so that the text is valid JSON: depth 3 gives
        // {"a":{"a":{}}}.
        for (size_t i = 0; i < c.depth; ++i)
            text += c.open == '{' && i + 1 < c.depth ? std::string("{\"a\":") : std::string(1, c.open);
        // The unclosed text must still be refused for its depth, so the bound has to strike before
        // the end of the input is reached.
        if (c.close) text += std::string(c.depth, c.close);
        write("deep.json", text);
        ::unlink(path("out").c_str());
        std::string out;
        const int status = run("encode " + path("deep.json") + " " + path("out"), out);
        std::string encoded;
        if (c.accepted) {
            EXPECT_EQ(status, 0) << c.name << ": " << out;
            ASSERT_TRUE(readFile(path("out"), encoded)) << c.name;
            // The text holds no blanks, so minifying must leave it as it was.
            EXPECT_EQ(BaseData::parseData(encoded), text) << c.name;
        } else {
            EXPECT_EQ(status, 1) << c.name << ": " << out;
            EXPECT_NE(out.find(path("deep.json") + ": nested deeper than 64 levels"), std::string::npos)
                << c.name << ": " << out;
            // The output is removed at the start of each pass; otherwise the file from the
            // accepted case would still be found here.
            EXPECT_FALSE(readFile(path("out"), encoded)) << c.name << ": nothing is written";
        }
    }
}

TEST_F(DataCodecTool, ReportsMissingFilesAndBadUsage) {
    std::string out;
    EXPECT_EQ(run("encode " + path("none.json") + " " + path("out"), out), 1);
    EXPECT_NE(out.find(path("none.json") + ": cannot read file"), std::string::npos) << out;
    // Neither a nor b exists, yet the status is 2 and not 1: an unknown command is reported as
    // wrong usage, not as an unreadable file.
    EXPECT_EQ(run("squash a b", out), 2);
    EXPECT_NE(out.find("usage"), std::string::npos);
}

}  // namespace
