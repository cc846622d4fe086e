// A start of the desktop host that cannot work says why instead of showing a black
// window; a run reaches the level map from the loading screen by itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"

namespace {

struct HostResult {
    int status = -1;
    std::string output;
};

// Starts the host with `args`; `env` entries "NAME=value" are set, "NAME=" removed.
HostResult host(const std::vector<std::string>& args, const std::string& log, const std::vector<std::string>& env = {})
{
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    std::string program = std::string(dir && *dir ? dir : ".") + "/desktop/quillonde";
    HostResult r;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

struct StartUp : ::testing::Test {
    engine::testkit::Harness harness;
    std::string log() { return harness.writablePath() + "host.log"; }
    std::string saves() { return harness.writablePath() + "saves"; }
};

TEST_F(StartUp, AResourceFolderWithoutTheGamesFilesStopsNamingThem)
{
    std::string empty = harness.writablePath() + "empty";
    mkdir(empty.c_str(), 0755);
    HostResult r = host({"--headless", "1", "--resources", empty, "--writable", saves()}, log());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("lacks the game's files: data/e_g.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes/LoadingScene.csb"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("first scene running"), std::string::npos) << r.output;

    HostResult gone = host({"--headless", "1", "--resources", empty + "/nowhere", "--writable", saves()}, log());
    EXPECT_EQ(gone.status, 1) << gone.output;
    EXPECT_NE(gone.output.find("'" + empty + "/nowhere' does not exist"), std::string::npos) << gone.output;
}

TEST_F(StartUp, AFolderThatCannotBeWrittenIsToldAndTheGameStillRuns)
{
    std::string file = harness.writablePath() + "plain-file";
    std::ofstream(file) << "x";
    HostResult r = host({"--headless", "0.2", "--writable", file + "/saves"}, log());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("progress will not be saved"), std::string::npos) << r.output;
}

TEST_F(StartUp, NoDisplayWithoutHeadlessIsAnError)
{
    HostResult r = host({"--writable", saves()}, log(), {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no window could be opened"), std::string::npos) << r.output;
}

TEST_F(StartUp, AHeadlessRunGoesFromTheLoadingScreenToTheMap)
{
    HostResult r = host({"--headless", "8", "--writable", saves()}, log());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("################## currentNum=200"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("host: hideAd"), std::string::npos) << "the map hides the banner";
}

}  // namespace
