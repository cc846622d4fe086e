// The desktop host's --level option: a first-island level opened at its start dialog, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"
#include "HostRun.h"
#include "engine/testing/Program.h"

namespace {

// Hands the arguments on with one fixed folder tag. The tests look at nothing but the status and
// the captured output of the returned ProgramRun, and print that output when a check fails.
engine::testkit::ProgramRun run(const std::string& args) { return hostrun::runInFreshFolder(args, "quill-level"); }

}  // namespace

TEST(DesktopLevel, OpensTheStartDialogOfALevelOfTheFirstIslandHeadless) {
    engine::testkit::ProgramRun r = run("--headless 4 --level 3");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("quillonde: level 3 waits at its start dialog (22 moves, 2 targets)"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Target icon name:"), std::string::npos) << r.output;
    // the round starts only from the dialog's play button
    EXPECT_EQ(r.output.find("........................init top"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("SceneFile"), std::string::npos) << r.output;
}

TEST(DesktopLevel, RefusesALevelOutsideTheTable) {
    // 0 and 101 lie one step outside either end of the accepted range 1 to 100, and x is no number
    // at all. The three must end alike, with status 2 and the message that names the range.
    for (const char* bad : {"0", "101", "x"}) {
        engine::testkit::ProgramRun r = run(std::string("--headless 1 --level ") + bad);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--level wants a level from 1 to 100"), std::string::npos) << r.output;
    }
}
