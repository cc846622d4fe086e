// A start of the desktop host that cannot work says why instead of showing a black
// window; a run reaches the level map from the loading screen by itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"
#include "HostRun.h"
#include "engine/testing/Program.h"

namespace {

// Starts the host with `args`; `env` entries "NAME=value" are set, "NAME=" removed.
engine::testkit::ProgramRun host(const std::vector<std::string>& args, const std::string& log,
                                 const std::vector<std::string>& env = {}) {
    return hostrun::runHost(args, log, env);
}

struct StartUp : ::testing::Test {
    engine::testkit::Harness harness;
    std::string log() { return harness.writablePath() + "host.log"; }
    std::string saves() { return harness.writablePath() + "saves"; }
};

// Status 1 marks a start that failed. An existing but empty folder and one that was never made
// must give different messages.
TEST_F(StartUp, AResourceFolderWithoutTheGamesFilesStopsNamingThem) {
    std::string empty = harness.writablePath() + "empty";
    mkdir(empty.c_str(), 0755);
    engine::testkit::ProgramRun r = host({"--headless", "1", "--resources", empty, "--writable", saves()}, log());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("lacks the game's files: data/e_g.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes/LoadingScene.csb"), std::string::npos) << r.output;
    // The start has to stop before the first scene, not just complain and go on.
    EXPECT_EQ(r.output.find("first scene running"), std::string::npos) << r.output;

    engine::testkit::ProgramRun gone =
        host({"--headless", "1", "--resources", empty + "/nowhere", "--writable", saves()}, log());
    EXPECT_EQ(gone.status, 1) << gone.output;
    EXPECT_NE(gone.output.find("'" + empty + "/nowhere' does not exist"), std::string::npos) << gone.output;
}

TEST_F(StartUp, AFolderThatCannotBeWrittenIsToldAndTheGameStillRuns) {
    std::string file = harness.writablePath() + "plain-file";
    // A plain file as the parent makes the folder impossible to create, even for root, whom file
    // permissions would not stop. The temporary stream is closed at the end of its statement, so
    // the file is complete before the host starts.
    std::ofstream(file) << "x";
    engine::testkit::ProgramRun r = host({"--headless", "0.2", "--writable", file + "/saves"}, log());
    // Status 0, unlike a bad resource folder: lost saves are reported, but do not end the run.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("progress will not be saved"), std::string::npos) << r.output;
}

TEST_F(StartUp, NoDisplayWithoutHeadlessIsAnError) {
    // The x11 driver is forced and both display variables are removed, so SDL has no server to
    // connect to even on a machine with a desktop.
    engine::testkit::ProgramRun r =
        host({"--writable", saves()}, log(), {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no window could be opened"), std::string::npos) << r.output;
}

TEST_F(StartUp, AHeadlessRunGoesFromTheLoadingScreenToTheMap) {
    // No input is sent, so the game has to leave the loading screen by itself; a shorter run could
    // end before the map's lines appear.
    engine::testkit::ProgramRun r = host({"--headless", "8", "--writable", saves()}, log());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("################## currentNum=200"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("host: hideAd"), std::string::npos) << "the map hides the banner";
}

}  // namespace
