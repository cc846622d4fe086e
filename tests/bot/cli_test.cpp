// The bot's command line: one line per game, a summary, and refusals of bad options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "board/BoardFixture.h"

namespace {

// Runs the bot program as a child process and judges it by its exit status and its standard
// output. The tests tell three outcomes apart: 0 for a run that went through or a call for help, 1
// for a game that could not start, and 2 for refused options, which must print nothing to standard
// output. Each test starts its own process, so no state passes between them.
struct BotRun {
    // Stays -1 when the pipe cannot be opened; a real exit status is never negative, so the two
    // cannot be confused.
    int status = -1;
    std::string out;
};

// Runs the bot with `args`; stdout is kept, stderr (the game's log) dropped.
BotRun bot(const std::string& args) {
    BotRun run;
    // The shell splits the arguments at spaces, so one string can carry several options.
    std::string command = std::string(QUILL_BOT_EXE) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code; the code may be taken out only after a normal
    // exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string resources() { return "--resources " + engine::testkit::Harness::resourcesDir(); }

}  // namespace

TEST(BotCommandLine, PrintsALinePerGameAndASummary) {
    BotRun run = bot(resources() + " --level 2 --seed 7 --games 2");
    EXPECT_EQ(run.status, 0) << run.out;
    // Two games from seed 7 use seeds 7 and 8. The pattern must match the whole output, so a stray
    // extra line fails the test as well.
    std::regex expected(
        "level 2 seed 7: (won|lost), [0-3] stars?, score \\d+, moves \\d+/20, frames \\d+, [0-9.]+ s\n"
        "level 2 seed 8: (won|lost), [0-3] stars?, score \\d+, moves \\d+/20, frames \\d+, [0-9.]+ s\n"
        "level 2: [0-2] of 2 won \\(\\d+%\\), [0-2] lost, 0 stuck or not started; \\d+ frames and [0-9.]+ s per game; "
        "\\d+ moves/s, \\d+ frames/s, CPU per frame [0-9.]+ us mean, \\d+ us worst\n");
    EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out;
}

// Several levels over worker processes: the same games as one process plays, in
// level and seed order, each level's summary, and the whole run's speed.
TEST(BotCommandLine, WorkersPlayTheSameGamesAsOneProcess) {
    BotRun alone = bot(resources() + " --levels 1-2 --seed 3 --games 2");
    // Four games on three workers need not finish in the order they were started, which is what
    // the comparison puts to the test.
    BotRun workers = bot(resources() + " --levels 1-2 --seed 3 --games 2 --jobs 3");
    ASSERT_EQ(alone.status, 0) << alone.out;
    ASSERT_EQ(workers.status, 0) << workers.out;
    // the game lines without their times
    auto games = [](const std::string& out) {
        // The group ends before the time, the one part of a game line that differs from run to
        // run.
        std::regex line("(level \\d+ seed \\d+: [^\n]*), [0-9.]+ s\n");
        std::string kept;
        for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) kept += (*it)[1].str() + "\n";
        return kept;
    };
    EXPECT_EQ(games(workers.out), games(alone.out));
    EXPECT_NE(games(alone.out).find("level 1 seed 3: "), std::string::npos) << alone.out;
    EXPECT_LT(workers.out.find("level 1 seed 4: "), workers.out.find("level 2 seed 3: ")) << workers.out;
    // The dot does not match a line break, so the summary of level 1 must stand directly before
    // the first game of level 2.
    EXPECT_TRUE(std::regex_search(workers.out, std::regex("\nlevel 1: [0-2] of 2 won .*\nlevel 2 seed 3: ")))
        << workers.out;
    EXPECT_TRUE(std::regex_search(
        workers.out, std::regex("\nall: 4 games of 2 levels, [0-4] won, [0-4] lost, 0 stuck or not started; \\d+ moves "
                                "in [0-9.]+ s on 3 jobs \\(\\d+ cores\\): \\d+ moves/s in all; per core \\d+ moves/s")))
        << workers.out;
}

TEST(BotCommandLine, VerboseShowsEverySwap) {
    // Neither seed nor number of games is given; the line for seed 1 shows the default seed.
    BotRun run = bot(resources() + " --level 1 --verbose");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("move 1: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("level 1 seed 1: "), std::string::npos) << run.out;
}

TEST(BotCommandLine, RefusesBadOptions) {
    const char* const bad[] = {
        "",                            // nothing
        "--level 3",                   // no resources
        "--resources /tmp",            // no level
        "--resources /tmp --level 0",  // out of range
        "--resources /tmp --level 101",
        "--resources /tmp --level 3x",
        "--resources /tmp --level 3 --games 0",
        "--resources /tmp --level 3 --seed",  // missing value
        "--resources /tmp --level 3 --fast",  // unknown
        "--resources /tmp --levels 5-2",      // backwards
        "--resources /tmp --levels 1-101",
        "--resources /tmp --level 1 --levels 1-2",  // both
        "--resources /tmp --level 1 --jobs -1",
    };
    for (const char* args : bad) {
        BotRun run = bot(args);
        // Status 2 sets a refusal apart from status 1, a run whose options were fine but whose
        // game did not start.
        EXPECT_EQ(run.status, 2) << "bot " << args;
        EXPECT_TRUE(run.out.empty()) << "bot " << args << ": " << run.out;
    }
    EXPECT_EQ(bot("--help").status, 0);
}

TEST(BotCommandLine, AGameThatCannotStartFailsTheRun) {
    // The options are well formed, so the failure comes from the missing folder and not from the
    // option check.
    BotRun run = bot("--resources /nonexistent/ --level 1");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("NOT STARTED"), std::string::npos) << run.out;
}
