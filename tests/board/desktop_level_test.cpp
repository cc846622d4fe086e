// The desktop host's --level option: a first-island level opened at its start dialog, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"
#include "engine/testing/Program.h"

namespace {

// The host headless in a fresh writable folder, without leak checks; `args` split at spaces.
engine::testkit::ProgramRun run(const std::string& args) {
    char folder[] = "/tmp/quill-level-XXXXXX";
    std::string writable = ::mkdtemp(folder) ? folder : "/tmp";
    std::vector<std::string> argv{"--writable", writable};
    std::istringstream words(args);
    for (std::string word; words >> word;) argv.push_back(word);
    engine::testkit::ProgramRun r = engine::testkit::runProgram(
        engine::testkit::Harness::binaryDir() + "desktop/quillonde", argv, writable + "/host.log",
        {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    std::error_code ignored;
    if (writable != "/tmp") std::filesystem::remove_all(writable, ignored);
    return r;
}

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
    for (const char* bad : {"0", "101", "x"}) {
        engine::testkit::ProgramRun r = run(std::string("--headless 1 --level ") + bad);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--level wants a level from 1 to 100"), std::string::npos) << r.output;
    }
}
