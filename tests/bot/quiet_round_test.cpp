// A round played through, from its start to its result: everything the game says on the way
// is trace for the log file; nothing of it is for the terminal.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "BotRound.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"

namespace {

TEST(QuietRound, ARoundPlayedThroughSaysNothingForTheTerminal) {
    std::mutex mutex;
    std::vector<std::string> notices;
    size_t traces = 0;
    engine::setLogObserver([&](engine::LogLevel level, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (level == engine::LogLevel::TRACE) ++traces;
        else notices.push_back(line);
    });
    for (int level : {1, 8}) {
        quillbot::GameOptions o;
        o.resources = engine::testkit::Harness::resourcesDir();
        o.level = level;
        o.seed = 1;
        quillbot::GameResult r = quillbot::playGame(o);
        EXPECT_NE(r.outcome, quillbot::GameResult::STUCK) << quillbot::formatResult(r);
        EXPECT_GE(r.movesUsed, 1);
    }
    engine::setLogObserver(nullptr);
    EXPECT_GT(traces, 200u) << "the trace of loading, moves and cascades";
    // Only the start-up lines of each round: the economy's start, and the round's as the host says it.
    EXPECT_LE(notices.size(), 4u);
    for (const std::string& line : notices)
        EXPECT_TRUE(line.rfind("quillonde: level ", 0) == 0 || line.rfind("purchase update: ", 0) == 0) << line;
}

}  // namespace
