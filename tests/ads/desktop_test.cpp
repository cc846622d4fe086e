// The desktop host pointed at a local ad server, started as a player starts it.
#include "ads/AdFixture.h"
#include "engine/testing/Harness.h"
#include "HostRun.h"
#include "engine/testing/Program.h"

namespace adtest {
namespace {

hostrun::HostRun runHost(const std::vector<std::string>& args, const std::string& outputFile) {
    return hostrun::runHost(args, outputFile);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character past each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa". A text that lacks the word gives 0.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct DesktopAdsTest : AdTest {
    std::string home() const { return root + "host/"; }
};

TEST_F(DesktopAdsTest, TheGameAsShippedStartsNoAdClient) {
    engine::testkit::ProgramRun r = runHost({"--headless", "5", "--writable", home()}, root + "out.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("initConfig"), std::string::npos);
    EXPECT_EQ(r.output.find("downConfig"), std::string::npos);
}

TEST_F(DesktopAdsTest, PointedAtALocalServerItFetchesAndShowsThePromotions) {
    // The entry lists kinds 2 to 6 and leaves out 0 and 1, so the run should ask for five pictures
    // and for the configuration once.
    std::vector<Entry> entries = {{"farm", "com.example.farm", {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, {}}};
    serve(1, entries);
    hostrun::HostRun r =
        runHost({"--headless", "600", "--writable", home(), "--ad-server", server.url("")}, root + "out.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(requests(configPath()), 1u);
    EXPECT_EQ(pictureRequests(), 5u);
    for (const char* shown :
         {"getImage ", "ad_icon_farm.png", "ad_pause_farm.png", "ad_fail_farm.png", "ad_banner_farm.png"})
        EXPECT_NE(r.output.find(shown), std::string::npos) << shown << "\n" << r.output.substr(0, 2000);
    EXPECT_TRUE(exists(home() + "cf_" + norrim::getAppId() + ".json"));
    // Its line of every second goes to the log file, not to the terminal.
    EXPECT_GE(count(r.logFile, "updateRes.............."), 500u);
    // The same line is counted in the log file above, so finding none here shows it was kept off
    // the terminal rather than never written.
    EXPECT_EQ(r.terminal.find("updateRes"), std::string::npos);
    EXPECT_LE(count(r.terminal, "\n"), 40u) << r.terminal;
}

TEST_F(DesktopAdsTest, OptionsItDoesNotTake) {
    // Each set holds one unacceptable option. The second names the working server, so only the
    // view name can cause its refusal.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--ad-server", "ftp://127.0.0.1/"},
                                                 {"--ad-server", server.url(""), "--ad-views", "popup"}}) {
        // The common options are valid and come first, which leaves the appended ones as the
        // reason for exit status 2.
        std::vector<std::string> all = {"--headless", "1", "--writable", home()};
        all.insert(all.end(), args.begin(), args.end());
        engine::testkit::ProgramRun r = runHost(all, root + "out.txt");
        EXPECT_EQ(r.status, 2) << r.output;
    }
    // Checked after both runs: the bad view name must be refused before the host contacts the
    // server it was given.
    EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace adtest
