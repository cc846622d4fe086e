// The desktop host program, started as CI starts it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/testing/Harness.h"

namespace {

std::string hostProgram()
{
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    return std::string(dir && *dir ? dir : ".") + "/desktop/quillonde";
}

struct HostRun {
    int status = -1;  // exit code, or -1 when it did not exit normally
    std::string output;
};

HostRun run(const std::vector<std::string>& args, const std::string& outputFile)
{
    HostRun r;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        std::string program = hostProgram();
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    std::ifstream in(outputFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

struct DesktopHostTest : ::testing::Test {
    engine::testkit::Harness harness;
    std::string out() { return harness.writablePath() + "host.log"; }
    std::string saves() { return harness.writablePath() + "saves"; }
};

TEST_F(DesktopHostTest, AHeadlessStartReachesTheFirstSceneAndExitsCleanly)
{
    ASSERT_EQ(access(hostProgram().c_str(), X_OK), 0) << hostProgram() << " is not built";
    HostRun r = run({"--headless", "1", "--writable", saves()}, out());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("D/main: engine_android_app_init"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("quillonde: first scene running"), std::string::npos) << r.output;
    // The default resource root is the build's Resources beside desktop/.
    const char* build = std::getenv("QUILL_BINARY_DIR");
    if (build && *build) {
        EXPECT_NE(r.output.find(std::string("resources ") + build + "/Resources/"), std::string::npos) << r.output;
    }
    EXPECT_NE(r.output.find("settings in " + saves() + "/"), std::string::npos) << r.output;
}

TEST_F(DesktopHostTest, AGivenSizeAndResourceFolderAreUsed)
{
    const char* build = std::getenv("QUILL_BINARY_DIR");
    ASSERT_TRUE(build && *build) << "QUILL_BINARY_DIR is not set";
    std::string res = std::string(build) + "/Resources";
    HostRun r = run({"--headless", "0.5", "--size", "720x1280", "--resources", res, "--writable", saves()}, out());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("resources " + res + "/"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("quillonde: first scene running"), std::string::npos) << r.output;
}

TEST_F(DesktopHostTest, ABadCommandLineIsRefused)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--headless"}, {"--headless", "soon"}, {"--headless", "-1"}, {"--size", "720"},
        {"--size", "0x100"}, {"--level", "0"}, {"extra"},
    };
    for (const auto& args : bad) {
        HostRun r = run(args, out());
        EXPECT_EQ(r.status, 2) << args[0] << ": " << r.output;
        EXPECT_NE(r.output.find("usage: quillonde"), std::string::npos) << args[0];
    }
}

} // namespace
