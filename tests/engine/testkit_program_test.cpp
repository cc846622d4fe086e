// The test kit's program runner, which the desktop-host and tool tests rely on: the exit
// code, the output through a file or a pipe, the environment, and arguments passed as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/testing/Harness.h"
#include "engine/testing/Program.h"

using engine::testkit::ProgramRun;
using engine::testkit::runProgram;

namespace {

TEST(TestKitProgram, ExitCodeOutputAndEnvironmentReachTheCaller) {
    engine::testkit::Harness harness;
    ::setenv("QUILL_RUNNER_GONE", "present", 1);
    // Writes to standard output and standard error in turn, so the expected text also shows that
    // both end up in one output in their order. The :-unset form prints unset for a variable that
    // is missing or empty.
    const std::string script =
        "echo out; echo err >&2; echo \"[$QUILL_RUNNER_SET] [${QUILL_RUNNER_GONE:-unset}]\"; exit 3";
    struct Case {
        const char* how;
        std::string outputFile;
    };
    for (const Case& c : {Case{"through a file", harness.writablePath() + "run.log"}, Case{"through a pipe", ""}}) {
        SCOPED_TRACE(c.how);
        // The entries apply on top of the inherited environment: the first adds a variable, the
        // second, with nothing after the equals sign, hides the value set above.
        ProgramRun r =
            runProgram("/bin/sh", {"-c", script}, c.outputFile, {"QUILL_RUNNER_SET=given", "QUILL_RUNNER_GONE="});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.output, "out\nerr\n[given] [unset]\n");
    }
    ::unsetenv("QUILL_RUNNER_GONE");
}

TEST(TestKitProgram, ArgumentsAreNotReadByAShell) {
    // The word sh after the script becomes $0, so the arguments under test start at $1. printf
    // repeats its format for each, and the bars show that blanks, quotes, $HOME and semicolons
    // arrive unchanged.
    ProgramRun r = runProgram("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "'q'", "$HOME", "x;y"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "a b|'q'|$HOME|x;y|");
}

TEST(TestKitProgram, AProgramThatCannotStartAndOneKilledAreTold) {
    // 127 is the code shells use for a command that was not found.
    EXPECT_EQ(runProgram("/nonexistent/quill-program", {}, "").status, 127);
    // $$ is the shell's own process id, so it ends by a signal and has no exit code to give; -1
    // stands for that.
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "kill -9 $$"}, "").status, -1);
}

TEST(TestKitProgram, WordsSplitAtWhiteSpace) {
    // Leading, trailing and repeated white space yields no empty words.
    EXPECT_EQ(engine::testkit::words("  --level 3\t--headless  1 "),
              (std::vector<std::string>{"--level", "3", "--headless", "1"}));
    EXPECT_TRUE(engine::testkit::words(" \n").empty());
}

}  // namespace
