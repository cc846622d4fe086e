// The desktop host pointed at a local ad server, started as a player starts it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ads/AdFixture.h"

namespace adtest {
namespace {

struct HostRun {
    int status = -1;
    std::string output;
};

HostRun runHost(const std::vector<std::string>& args, const std::string& outputFile)
{
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    std::string program = std::string(dir && *dir ? dir : ".") + "/desktop/quillonde";
    HostRun r;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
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
    std::ifstream in(outputFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

struct DesktopAdsTest : AdTest {
    std::string home() const { return root + "host/"; }
};

TEST_F(DesktopAdsTest, TheGameAsShippedStartsNoAdClient)
{
    HostRun r = runHost({"--headless", "5", "--writable", home()}, root + "out.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("initConfig"), std::string::npos);
    EXPECT_EQ(r.output.find("downConfig"), std::string::npos);
}

TEST_F(DesktopAdsTest, PointedAtALocalServerItFetchesAndShowsThePromotions)
{
    std::vector<Entry> entries = {{"farm", "com.example.farm", {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, {}}};
    serve(1, entries);
    HostRun r = runHost({"--headless", "600", "--writable", home(), "--ad-server", server.url("")}, root + "out.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(requests(configPath()), 1u);
    EXPECT_EQ(pictureRequests(), 5u);
    for (const char* shown : {"getImage " , "ad_icon_farm.png", "ad_pause_farm.png", "ad_fail_farm.png",
                              "ad_banner_farm.png"})
        EXPECT_NE(r.output.find(shown), std::string::npos) << shown << "\n" << r.output.substr(0, 2000);
    EXPECT_TRUE(exists(home() + "cf_" + norrim::getAppId() + ".json"));
}

TEST_F(DesktopAdsTest, OptionsItDoesNotTake)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--ad-server", "ftp://127.0.0.1/"}, {"--ad-server", server.url(""), "--ad-views", "popup"}}) {
        std::vector<std::string> all = {"--headless", "1", "--writable", home()};
        all.insert(all.end(), args.begin(), args.end());
        HostRun r = runHost(all, root + "out.txt");
        EXPECT_EQ(r.status, 2) << r.output;
    }
    EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace adtest
