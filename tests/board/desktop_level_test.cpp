// The desktop host's --level option: a first-island level opened at its start dialog, headless.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct HostRun {
    int status = -1;
    std::string output;
};

HostRun run(const std::string& args) {
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    char folder[] = "/tmp/quill-level-XXXXXX";
    std::string writable = ::mkdtemp(folder) ? folder : "/tmp";
    std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          std::string(dir && *dir ? dir : ".") + "/desktop/quillonde --writable " + writable + " " +
                          args + " 2>&1";
    HostRun r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::system(("rm -rf " + writable).c_str());
    return r;
}

}  // namespace

TEST(DesktopLevel, OpensTheStartDialogOfALevelOfTheFirstIslandHeadless) {
    HostRun r = run("--headless 4 --level 3");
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
        HostRun r = run(std::string("--headless 1 --level ") + bad);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--level wants a level from 1 to 100"), std::string::npos) << r.output;
    }
}
