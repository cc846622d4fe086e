// The log's two kinds of line: notices for the terminal, the game's trace for the log file,
// which is replaced at each start and kept under its cap.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/testing/Harness.h"

namespace {

// A missing file reads as "" just like an empty one, so tests that must tell them apart use
// exists() or sizeOf().
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Gives -1 for a missing file, which passes an upper bound but fails a lower one.
long sizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The default outputs (no sink), with the terminal caught in `terminal`.
struct LogTest : ::testing::Test {
    engine::testkit::Harness harness;  // a fresh folder; its sink is taken off below
    std::vector<std::string> terminal;
    // Built from the harness, so it has to stay declared after it.
    std::string path = harness.writablePath() + "game.log";

    void SetUp() override {
        engine::setLogSink(nullptr);
        engine::setLogTerminal([this](const std::string& line) { terminal.push_back(line); });
    }
    // The log's settings outlive a test, and the terminal callback holds this fixture's pointer,
    // so it must be gone before the fixture is.
    void TearDown() override {
        engine::closeLogFile();
        engine::setLogVerbose(true);
        engine::setLogTerminal(nullptr);
    }
    size_t onTerminal(const std::string& line) const {
        size_t n = 0;
        // Adds one for each line equal as a whole; a line that merely contains the text does not
        // count.
        for (const std::string& l : terminal) n += l == line;
        return n;
    }
};

TEST_F(LogTest, TraceGoesToTheFileAndTheTerminalOnlyWhenVerbose) {
    const struct {
        bool verbose;
        size_t traceOnTerminal;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
        terminal.clear();
        engine::setLogVerbose(c.verbose);
        // The same path is opened in both rounds, so the exact contents expected below also show
        // that the first round's lines were replaced.
        ASSERT_TRUE(engine::openLogFile(path));
        EXPECT_EQ(engine::logFilePath(), path);
        engine::trace("################## currentNum=%d", 7);
        engine::log("TextureCache: cannot load image '%s': file not found", "x.png");
        EXPECT_EQ(onTerminal("################## currentNum=7"), c.traceOnTerminal);
        EXPECT_EQ(onTerminal("TextureCache: cannot load image 'x.png': file not found"), 1u);
        // Read while the log is still open: a line has to reach the file as it is written, not at
        // closing.
        EXPECT_EQ(readWhole(path),
                  "################## currentNum=7\nTextureCache: cannot load image 'x.png': file not found\n");
        engine::closeLogFile();
        EXPECT_EQ(engine::logFilePath(), "");
    }
}

TEST_F(LogTest, ASinkGetsEveryLineInsteadOfTheTerminalAndTheFile) {
    std::vector<std::string> caught;
    std::vector<engine::LogLevel> levels;
    // Quiet on purpose: the trace line must reach the sink even when the terminal would not show
    // it.
    engine::setLogVerbose(false);
    ASSERT_TRUE(engine::openLogFile(path));
    engine::setLogSink([&](const std::string& line) { caught.push_back(line); });
    // The observer works beside the sink, not in its place, and is told the level that the sink
    // does not get.
    engine::setLogObserver([&](engine::LogLevel level, const std::string&) { levels.push_back(level); });
    engine::trace("a move");
    engine::log("a warning");
    // Both callbacks refer to locals of this test and TearDown resets neither, so they have to be
    // taken off here.
    engine::setLogObserver(nullptr);
    engine::setLogSink(nullptr);
    EXPECT_EQ(caught, (std::vector<std::string>{"a move", "a warning"}));
    EXPECT_EQ(levels, (std::vector<engine::LogLevel>{engine::LogLevel::TRACE, engine::LogLevel::NOTICE}));
    EXPECT_TRUE(terminal.empty());
    EXPECT_EQ(readWhole(path), "");
}

TEST_F(LogTest, TheFileIsReplacedAtEachOpening) {
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the log opens.
    std::ofstream(path) << "a line of the start before\n";
    std::ofstream(path + ".1") << "an older half\n";
    ASSERT_TRUE(engine::openLogFile(path));
    EXPECT_EQ(readWhole(path), "");
    EXPECT_FALSE(exists(path + ".1"));
    engine::trace("this start");
    EXPECT_EQ(readWhole(path), "this start\n");
}

TEST_F(LogTest, TheCapHoldsWithOneOlderHalfKept) {
    const size_t cap = 1000;
    ASSERT_TRUE(engine::openLogFile(path, cap));
    engine::setLogVerbose(false);
    std::string last;
    // Some 75,000 bytes pass through a cap of 1000, so the file is turned over many times and the
    // limit is checked after each line.
    for (int i = 0; i < 2000; ++i) {
        last = "######this->clearAllBox() before " + std::to_string(i);
        engine::trace("%s", last.c_str());
        ASSERT_LE(sizeOf(path), static_cast<long>(cap)) << "after line " << i;
        // Until the first turnover there is no ".1" and its size of -1 passes; the check after the
        // loop that it exceeds 500 proves that one was made.
        ASSERT_LE(sizeOf(path + ".1"), static_cast<long>(cap)) << "after line " << i;
    }
    // The newest lines are kept, the oldest are gone.
    std::string now = readWhole(path);
    EXPECT_NE(now.find(last + "\n"), std::string::npos);
    EXPECT_EQ((readWhole(path + ".1") + now).find("before 0\n"), std::string::npos);
    EXPECT_GT(sizeOf(path + ".1"), static_cast<long>(cap / 2));

    // A line longer than the cap is cut to fit.
    engine::trace("%s", std::string(5000, 'x').c_str());
    EXPECT_LE(sizeOf(path), static_cast<long>(cap));
    // 999 characters and the newline make exactly 1000 bytes. The long line stands alone, so what
    // was in the file before it has been moved out.
    EXPECT_EQ(readWhole(path), std::string(cap - 1, 'x') + "\n");
    EXPECT_TRUE(terminal.empty());
}

TEST_F(LogTest, APlaceThatCannotTakeTheFileGivesNoFileAndDoesNotBlock) {
    std::string fifo = harness.writablePath() + "fifo.log";
    // Nothing reads from this pipe, so a plain open for writing would wait for ever and the test
    // would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& bad : {harness.writablePath() + "no/such/folder/game.log", harness.writablePath(), fifo}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(engine::openLogFile(bad));
        EXPECT_EQ(engine::logFilePath(), "");
        // With no file open, a notice must still reach the terminal, exactly once.
        engine::log("still told");
        EXPECT_EQ(onTerminal("still told"), 1u);
        terminal.clear();
    }
}

}  // namespace
