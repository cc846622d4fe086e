// The desktop host program, started as CI starts it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/testing/Harness.h"
#include "HostRun.h"
#include "engine/testing/Program.h"

namespace {

using hostrun::hostProgram;

// Runs the built host program with a given command line and judges it by exit status and printed
// text. This helper hands the program's path, the arguments and a log file to runProgram; the
// fixture places the log and the saves in the harness's writable folder. Status 0 goes with a
// finished run, status 2 with a refused command line. The program has to be built before these
// tests start.
engine::testkit::ProgramRun run(const std::vector<std::string>& args, const std::string& outputFile) {
    return engine::testkit::runProgram(hostProgram(), args, outputFile);
}

struct DesktopHostTest : ::testing::Test {
    engine::testkit::Harness harness;
    // writablePath() has to end in a slash, as the name is appended directly.
    std::string out() { return harness.writablePath() + "host.log"; }
    std::string saves() { return harness.writablePath() + "saves"; }
};

TEST_F(DesktopHostTest, AHeadlessStartReachesTheFirstSceneAndExitsCleanly) {
    ASSERT_EQ(access(hostProgram().c_str(), X_OK), 0) << hostProgram() << " is not built";
    engine::testkit::ProgramRun r = run({"--headless", "1", "--writable", saves()}, out());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("D/main: engine_android_app_init"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("quillonde: first scene running"), std::string::npos) << r.output;
    // The default resource root is the build's Resources beside desktop/.
    const char* build = std::getenv("QUILL_BINARY_DIR");
    if (build && *build) {
        EXPECT_NE(r.output.find(std::string("resources ") + build + "/Resources/"), std::string::npos) << r.output;
    }
    // saves() has no slash at its end; the program prints the folder with one.
    EXPECT_NE(r.output.find("settings in " + saves() + "/"), std::string::npos) << r.output;
}

TEST_F(DesktopHostTest, AGivenSizeAndResourceFolderAreUsed) {
    const char* build = std::getenv("QUILL_BINARY_DIR");
    // Needed to form the folder name, so an unset variable fails the test here, while the test
    // above merely skips its check.
    ASSERT_TRUE(build && *build) << "QUILL_BINARY_DIR is not set";
    std::string res = std::string(build) + "/Resources";
    engine::testkit::ProgramRun r =
        run({"--headless", "0.5", "--size", "720x1280", "--resources", res, "--writable", saves()}, out());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("resources " + res + "/"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("quillonde: first scene running"), std::string::npos) << r.output;
}

TEST_F(DesktopHostTest, ABadCommandLineIsRefused) {
    // In turn: a missing value, a word for a number, a negative number, a size without height, a
    // width of 0, level 0, and an argument that is no option.
    const std::vector<std::vector<std::string>> bad = {
        {"--headless"},    {"--headless", "soon"}, {"--headless", "-1"},
        {"--size", "720"}, {"--size", "0x100"},    {"--level", "0"},
        {"extra"},
    };
    for (const auto& args : bad) {
        engine::testkit::ProgramRun r = run(args, out());
        EXPECT_EQ(r.status, 2) << args[0] << ": " << r.output;
        EXPECT_NE(r.output.find("usage: quillonde"), std::string::npos) << args[0];
    }
}

}  // namespace
