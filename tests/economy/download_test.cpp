// The configuration update against a server inside the test: only a complete, checked
// and newer configuration is installed, and it is what the next start loads.
#include <sys/stat.h>

#include "EconomyFixture.h"
#include "engine/network/HttpClient.h"
#include "engine/testing/HttpTestServer.h"

using economytest::EconomyTest;
using engine::testkit::HttpAnswer;
using purchase::ConfigSystem;

namespace {

// The tests tell configurations apart by their maximum of lives: 5 is the shipped one, and a
// served update carries 7 unless a test asks for another number. `config` claims version 1.0, so
// an update is newer only above that.
class UpdateTest : public EconomyTest {
protected:
    // The base runs first because it loads the `config` edited below, and the server is started
    // before its address is written into that document.
    void SetUp() override {
        EconomyTest::SetUp();
        // A fatal failure here makes googletest skip the test body, though TearDown still runs.
        ASSERT_TRUE(server.start());
        purchase::DownloadLimits limits;
        // 1.5 s is far below the 15 s that waitForDownloads allows, so a stalled request ends
        // inside the wait. The cap of 64 * 1024 is the 65536 that the oversized case looks for in
        // the log.
        limits.timeoutMs = 1500;
        limits.maxBytes = 64 * 1024;
        ConfigSystem::setDownloadLimits(limits);
        set(config, "/PlistURL", "\"" + server.url("/update.plist") + "\"");
        set(config, "/Version", "\"1.0\"");
    }
    void TearDown() override {
        // The base waits for running workers, so the server has to be up until it returns. The
        // limits are set on the class, not on an object, and would otherwise carry over into the
        // next test.
        EconomyTest::TearDown();
        ConfigSystem::setDownloadLimits(purchase::DownloadLimits());
        server.stop();
    }

    // A served update: the configuration with its version and the two update members.
    std::string update(const char* version, bool onlyPlist, int maxLives = 7) {
        // Built from a fresh shipped document, so changes a test makes to `config` never reach the
        // served update.
        rapidjson::Document doc = shippedConfig();
        set(doc, "/Version", std::string("\"") + version + "\"");
        set(doc, "/PlistURL", "\"" + server.url("/update.plist") + "\"");
        set(doc, "/PngURL", "\"" + server.url("/update.png") + "\"");
        set(doc, "/OnlyUpdatePlist", onlyPlist ? "true" : "false");
        set(doc, "/cfg_purchase/LifeSystem/defaultMaxLives", std::to_string(maxLives));
        return economytest::encodeData(economytest::toJson(doc));
    }

    // `name` is relative to the writable folder. A folder of that name counts as existing too, not
    // only a file.
    bool exists(const std::string& name) const {
        struct stat st;
        return ::stat((writable() + name).c_str(), &st) == 0;
    }

    // The first start fetches; the second runs on whatever was installed.
    void startAndFetch() {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        start();
        ASSERT_TRUE(waitForDownloads()) << "the update worker never finished";
    }

    // Looks at the files first, then restarts, because an installed update would show only at the
    // next start. That restart asks the server again, so a caller that goes on to change the
    // answer must wait for the worker first. purchase_online.plist is not checked here: some
    // refusals leave it in place.
    void expectNothingInstalled() {
        EXPECT_FALSE(exists("purchase_default.plist"));
        EXPECT_FALSE(exists("purchase_default.png"));
        EXPECT_FALSE(exists("purchase_online.plist_tmp"));
        EXPECT_FALSE(exists("purchase_online.png_tmp"));
        restart();
        EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 5);
        EXPECT_FLOAT_EQ(purchaseAPI::getConfigVerison(), 1.0f);
    }

    engine::testkit::HttpTestServer server;
};

// The update has OnlyUpdatePlist false, so both files must arrive before either gets its
// purchase_default name.
TEST_F(UpdateTest, ANewerVersionIsInstalledAndUsedAtTheNextStart) {
    server.setAnswer("/update.plist", HttpAnswer::text(200, update("1.5", false)));
    server.setAnswer("/update.png", HttpAnswer::text(200, "picture bytes"));
    startAndFetch();
    EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 5) << "not in this run";
    EXPECT_TRUE(exists("purchase_default.plist"));
    EXPECT_TRUE(exists("purchase_default.png"));
    // The downloaded file is moved to its installed name, so nothing is left under the online one.
    EXPECT_FALSE(exists("purchase_online.plist"));
    EXPECT_EQ(server.requestCount("/update.png"), 1u);
    EXPECT_TRUE(harness->logged("succeed downloading"));
    EXPECT_TRUE(harness->logged("rs:0"));

    restart();
    // From here on the installed file is the source, not the cfg.json that start() writes again.
    // Its 7 lives and version 1.5 replace 5 and 1.0.
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), writable() + "purchase_default.plist");
    EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 7);
    EXPECT_FLOAT_EQ(purchaseAPI::getConfigVerison(), 1.5f);
    EXPECT_EQ(purchaseAPI::getCurMaxLivesSpace(), 7);
    // The installed update asks the same server again: 1.5 is not above 1.5.
    ASSERT_TRUE(waitForDownloads());
    EXPECT_TRUE(harness->logged("version 1.5 is not above 1.5"));
}

TEST_F(UpdateTest, APropertyListAloneReplacesTheInstalledOne) {
    // An earlier update left both files; this one changes only the configuration.
    writeConfig(shippedConfig(), "purchase_default.plist");
    economytest::writeText(writable() + "purchase_default.png", "old picture");
    set(config, "/Version", "\"1.0\"");
    // The installed file below keeps the shipped version, which 2 has to exceed. 9 lives differ
    // from both the shipped 5 and the helper's usual 7.
    server.setAnswer("/update.plist", HttpAnswer::text(200, update("2", true, 9)));
    // The installed file is the one loaded; give it the test server's address.
    rapidjson::Document installed = shippedConfig();
    set(installed, "/PlistURL", "\"" + server.url("/update.plist") + "\"");
    // Replaces the copy written above. Without the server's address in it the update would never
    // be asked for, since `config` is not the document loaded here.
    writeConfig(installed, "purchase_default.plist");
    startAndFetch();
    // The update does name a picture address; the OnlyUpdatePlist flag alone keeps it from being
    // fetched.
    EXPECT_EQ(server.requestCount("/update.png"), 0u);
    EXPECT_EQ(economytest::readText(writable() + "purchase_default.png"), "old picture");
    restart();
    EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 9);
}

// Versions are compared as numbers, so "1.0" is logged as 1. Equal is not enough: the picture is
// not even requested, and the downloaded list stays under its online name.
TEST_F(UpdateTest, AnEqualVersionInstallsNothing) {
    server.setAnswer("/update.plist", HttpAnswer::text(200, update("1.0", false)));
    startAndFetch();
    EXPECT_TRUE(harness->logged("version 1 is not above 1, nothing installed"));
    EXPECT_TRUE(exists("purchase_online.plist")) << "kept where it was downloaded";
    EXPECT_EQ(server.requestCount("/update.png"), 0u);
    expectNothingInstalled();
}

// `logged` is a piece of the expected log text. `transferFails` separates a download that itself
// fails, which logs "error when download", from one that arrives whole and is then refused for its
// content.
struct Refusal {
    const char* what;
    HttpAnswer answer;
    const char* logged;
    bool transferFails;
};

TEST_F(UpdateTest, FailedOrBadDownloadsInstallNothing) {
    rapidjson::Document missing = shippedConfig();
    set(missing, "/Version", "\"5\"");
    set(missing, "/PngURL", "\"" + server.url("/update.png") + "\"");
    set(missing, "/OnlyUpdatePlist", "false");
    // Version, picture address and flag are all in order, so the erased member is the only thing
    // that can stop this update.
    erase(missing, "/cfg_purchase/PropSystem/AllProps/SHOVEL/purchaseWay");
    // OnlyUpdatePlist is left unset here, and the shipped source is expected not to have it
    // either.
    rapidjson::Document noFlag = shippedConfig();
    set(noFlag, "/Version", "\"5\"");
    set(noFlag, "/PngURL", "\"" + server.url("/update.png") + "\"");
    // Ended by the 1500 ms limit from SetUp.
    HttpAnswer stall;
    stall.stall = true;
    HttpAnswer cut = HttpAnswer::text(200, update("5", false));
    cut.closeWithoutAnswer = true;
    // Redirects are not followed: the address given is the one fetched.
    server.setAnswer("/moved.plist", HttpAnswer::text(200, update("5", true)));

    // The error answers carry a complete version 5 update, so ignoring the status would install
    // it. 100 * 1024 is 102400 bytes, above the cap of 65536. For "stall" and "closed" only the
    // log prefix is compared, which leaves the wording of the reason open.
    const Refusal cases[] = {
        {"404", HttpAnswer::text(404, update("5", false)), "HTTP status 404", true},
        {"500", HttpAnswer::text(500, update("5", false)), "HTTP status 500", true},
        {"stall", stall, "purchase update: ", true},
        {"closed", cut, "purchase update: ", true},
        {"oversized", HttpAnswer::text(200, std::string(100 * 1024, 'A')), "larger than 65536 bytes", true},
        {"redirected", HttpAnswer::redirect(server.url("/moved.plist")), "HTTP status 302", true},
        {"garbage", HttpAnswer::text(200, "<html>not found</html>"), "is refused", false},
        {"missing member", HttpAnswer::text(200, economytest::encodeData(economytest::toJson(missing))),
         "SHOVEL/purchaseWay: missing", false},
        {"no update flag", HttpAnswer::text(200, economytest::encodeData(economytest::toJson(noFlag))),
         "/OnlyUpdatePlist: missing", false},
    };
    // The picture would be served if asked for, so a count of 0 below means that no request was
    // made.
    server.setAnswer("/update.png", HttpAnswer::text(200, "picture"));
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left an economy running and its lines in the log. Both must go, or
        // this case could pass on the last one's messages.
        purchase::resetEconomyState();
        harness->clearLogs();
        server.setAnswer("/update.plist", c.answer);
        startAndFetch();
        EXPECT_TRUE(harness->logged(c.logged)) << c.what;
        // Compares two bools, so the line has to be absent in the cases where the transfer
        // succeeds.
        EXPECT_EQ(harness->logged("error when download " + server.url("/update.plist")), c.transferFails);
        EXPECT_EQ(server.requestCount("/update.png"), 0u);
        EXPECT_FALSE(exists("purchase_online.plist"));
        expectNothingInstalled();
        // The restart inside expectNothingInstalled began another download of the same answer. It
        // has to end before the next case changes that answer.
        waitForDownloads();
    }
    EXPECT_EQ(server.requestCount("/moved.plist"), 0u);
}

// The download's own low-speed limit (1 byte a second) holds, not the HTTP client's default.
TEST_F(UpdateTest, TheLowSpeedLimitIsTheDownloadsOwn) {
    HttpAnswer stall;
    stall.stall = true;
    HttpAnswer trickle = HttpAnswer::text(200, std::string(40, 'x'));
    // 40 bytes in pieces of 4 make ten pieces, one every 200 ms.
    trickle.trickleBytes = 4;
    trickle.trickleEveryMs = 200;  // 20 bytes a second for two seconds
    // The two cases bracket the limit: silence must be cut off, while 20 bytes a second is above 1
    // and must get through. The slow body then fails as a configuration, so "is refused" proves
    // that it arrived whole.
    struct Case {
        const char* what;
        HttpAnswer answer;
        const char* logged;
        bool transferFails;
    } cases[] = {
        {"silent server", stall, "Less than 1 bytes/sec transferred the last 1 seconds", true},
        {"slow but steady", trickle, "is refused", false},
    };
    purchase::DownloadLimits limits;
    // 30 s is longer than the 15 s wait, so only the low-speed limit can end the silent case in
    // time.
    limits.timeoutMs = 30000;
    limits.lowSpeedSeconds = 1;
    ConfigSystem::setDownloadLimits(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        purchase::resetEconomyState();
        harness->clearLogs();
        // A client default that would cut the slow answer off.
        engine::network::HttpClient::getInstance()->setLowSpeedLimit(1000, 1);
        server.setAnswer("/update.plist", c.answer);
        startAndFetch();
        EXPECT_TRUE(harness->logged(c.logged));
        EXPECT_EQ(harness->logged("error when download " + server.url("/update.plist")), c.transferFails);
        EXPECT_FALSE(exists("purchase_online.plist_tmp"));
    }
}

TEST_F(UpdateTest, ProgressIsLoggedInPercent) {
    HttpAnswer pieces = HttpAnswer::text(200, update("1.5", true));
    // Rounding up gives at most four pieces. A body of 1000 bytes goes out as 251, 251, 251 and
    // 247, which is about 25, 50, 75 and 100 percent.
    pieces.trickleBytes = pieces.body.size() / 4 + 1;
    pieces.trickleEveryMs = 30;
    server.setAnswer("/update.plist", pieces);
    startAndFetch();
    const std::string line = server.url("/update.plist") + " downloading... ";
    EXPECT_TRUE(harness->logged(line + "100%"));
    size_t parts = 0;
    // The address and the fixed text stand directly before the number, so looking for 5% does not
    // also match 25%. One line below 100 is enough, as pieces may arrive together.
    for (int percent = 1; percent < 100; ++percent) parts += harness->countLogged(line + std::to_string(percent) + "%");
    EXPECT_GE(parts, 1u) << "only the end was logged";
    EXPECT_TRUE(exists("purchase_default.plist"));
}

// A download cut short by the shutdown leaves no temporary file and counts as ended.
TEST_F(UpdateTest, ShuttingDownMidDownloadLeavesNoFileBehind) {
    HttpAnswer stall;
    stall.stall = true;
    server.setAnswer("/update.plist", stall);
    start();
    // No frame has been stepped yet: start() itself counts the download and creates the temporary
    // file.
    EXPECT_EQ(ConfigSystem::runningDownloads(), 1);
    EXPECT_TRUE(exists("purchase_online.plist_tmp"));
    // Waits up to about 5 s for the request to reach the server, so that the shutdown hits a
    // transfer under way and not one still waiting to begin.
    for (int i = 0; i < 5000 && server.requestCount("/update.plist") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.requestCount("/update.plist"), 1u);
    // The checks below follow without stepping a frame, so the count and the temporary file must
    // be settled by the time this call returns.
    engine::network::HttpClient::destroyInstance();
    EXPECT_EQ(ConfigSystem::runningDownloads(), 0);
    EXPECT_FALSE(exists("purchase_online.plist_tmp"));
    EXPECT_FALSE(exists("purchase_online.plist"));
    EXPECT_FALSE(exists("purchase_default.plist"));
}

// The installed file allows 8 lives, a number that neither the shipped configuration nor the usual
// update has, so the last check shows which file was loaded.
TEST_F(UpdateTest, ABadUpdateLeavesTheInstalledOneAlone) {
    rapidjson::Document installed = shippedConfig();
    set(installed, "/PlistURL", "\"" + server.url("/update.plist") + "\"");
    set(installed, "/cfg_purchase/LifeSystem/defaultMaxLives", "8");
    writeConfig(installed, "purchase_default.plist");
    economytest::writeText(writable() + "purchase_default.png", "picture");
    // Kept as raw bytes, so even a rewrite with the same meaning but another layout would be
    // noticed.
    const std::string before = economytest::readText(writable() + "purchase_default.plist");
    server.setAnswer("/update.plist", HttpAnswer::text(200, "garbage"));
    startAndFetch();
    restart();
    EXPECT_EQ(economytest::readText(writable() + "purchase_default.plist"), before);
    EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 8);
}

// Both files or none: the list arrives and is newer, but the failed picture keeps it under its
// online name.
TEST_F(UpdateTest, AMissingCompanionFileInstallsNothing) {
    server.setAnswer("/update.plist", HttpAnswer::text(200, update("3", false)));
    server.setAnswer("/update.png", HttpAnswer::text(404, "no"));
    startAndFetch();
    EXPECT_EQ(server.requestCount("/update.png"), 1u);
    EXPECT_TRUE(harness->logged("error when download " + server.url("/update.png")));
    EXPECT_TRUE(exists("purchase_online.plist"));
    expectNothingInstalled();
}

TEST_F(UpdateTest, FileTroubleEndsTheDownloadWithALogLine) {
    server.setAnswer("/update.plist", HttpAnswer::text(200, update("6", true)));
    // The temporary file cannot be opened: a folder stands in its place.
    ASSERT_EQ(::mkdir((writable() + "purchase_online.plist_tmp").c_str(), 0700), 0);
    startAndFetch();
    EXPECT_TRUE(harness->logged("cannot open " + writable() + "purchase_online.plist_tmp"));
    // The temporary file is opened before anything is sent, so this failure costs no request.
    EXPECT_EQ(server.requestCount("/update.plist"), 0u);
    ::rmdir((writable() + "purchase_online.plist_tmp").c_str());

    // The download cannot be moved into place: tried a few times, then given up.
    purchase::resetEconomyState();
    harness->clearLogs();
    ASSERT_EQ(::mkdir((writable() + "purchase_online.plist").c_str(), 0700), 0);
    // The entry inside makes the folder non-empty, so a file can neither be renamed over it nor a
    // plain remove clear it away.
    ASSERT_EQ(::mkdir((writable() + "purchase_online.plist/x").c_str(), 0700), 0);
    startAndFetch();
    // One "rs:-1" for each failed attempt, so three tries in all. The temporary file is deleted
    // once they are used up.
    EXPECT_EQ(harness->countLogged("rs:-1"), 3u);
    EXPECT_TRUE(harness->logged("cannot move the download to"));
    EXPECT_FALSE(exists("purchase_online.plist_tmp"));
    ::rmdir((writable() + "purchase_online.plist/x").c_str());
    ::rmdir((writable() + "purchase_online.plist").c_str());
    // With the folders gone, the restart inside can fetch version 6 properly. The checks still
    // hold, because an update takes effect only at the start after it.
    expectNothingInstalled();
}

TEST_F(UpdateTest, OnlyHttpAddressesAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x"}) {
        purchase::resetEconomyState();
        set(config, "/PlistURL", std::string("\"") + url + "\"");
        // No wait is needed: the address is turned down within start(), before a worker is
        // counted. The log is not cleared between passes, but each expected line holds its own
        // address.
        start();
        EXPECT_EQ(ConfigSystem::runningDownloads(), 0) << url;
        EXPECT_TRUE(harness->logged(std::string("error when download ") + url));
    }
    EXPECT_TRUE(harness->logged("only http and https"));
    expectNothingInstalled();
}

// Version 4 is complete and newer, so only the reset during the 200 ms delay keeps it from being
// installed. The worker still ends normally and hands over its result, which the wait steps
// through.
TEST_F(UpdateTest, AResultForAnEarlierConfigurationIsIgnored) {
    HttpAnswer slow = HttpAnswer::text(200, update("4", true));
    slow.delayMs = 200;
    server.setAnswer("/update.plist", slow);
    start();
    purchase::resetEconomyState();  // the configuration it was for is gone
    ASSERT_TRUE(waitForDownloads());
    EXPECT_TRUE(harness->logged("arrived for an earlier configuration, ignored"));
    EXPECT_FALSE(exists("purchase_default.plist"));
}

// A daily-reward section of `cycle` days followed by `extra` further numbered days, which
// only the size of the file notices.
std::string dailySection(int cycle, int extra) {
    // The two members written first let every day start with a comma. Counts run from 1 to 97 and
    // then repeat: day 96 gives 97, day 97 gives 1 and day 366 gives 366 % 97 + 1 = 76.
    std::string json = "{\"active\":true,\"cycle\":" + std::to_string(cycle);
    for (int d = 1; d <= cycle + extra; ++d)
        json += ",\"" + std::to_string(d) +
                "\":{\"type\":\"coins\",\"kind\":\"coins\",\"count\":" + std::to_string(d % 97 + 1) + "}";
    return json + "}";
}

TEST_F(UpdateTest, ACycleOfAYearAtMostIsInstalledEvenNearTheSizeCap) {
    // Starts from the limits set in SetUp, so only the size cap changes, to 4194304 bytes.
    purchase::DownloadLimits limits = ConfigSystem::getDownloadLimits();
    limits.maxBytes = 4L << 20;
    ConfigSystem::setDownloadLimits(limits);
    // `cycle` is what the configuration declares and `extra` only adds bulk, so length and size
    // can be tested separately.
    auto served = [this](int cycle, int extra) {
        rapidjson::Document doc = shippedConfig();
        set(doc, "/Version", "\"5\"");
        set(doc, "/PngURL", "\"" + server.url("/update.png") + "\"");
        set(doc, "/OnlyUpdatePlist", "false");
        set(doc, "/cfg_purchase/DailyRewordSystem", dailySection(cycle, extra));
        return economytest::encodeData(economytest::toJson(doc));
    };
    server.setAnswer("/update.png", HttpAnswer::text(200, "picture"));

    // A year of days and 58,000 more members: 3.9 MB encoded, under the 4 MiB cap.
    const std::string nearCap = served(366, 58000);
    // These two checks guard the test's own premise: should the shipped source or the encoding
    // change in size, they fail before the update is blamed.
    ASSERT_GT(nearCap.size(), 3900000u);
    ASSERT_LT(nearCap.size(), size_t(4) << 20);
    server.setAnswer("/update.plist", HttpAnswer::text(200, nearCap));
    startAndFetch();
    EXPECT_TRUE(exists("purchase_default.plist"));
    restart();
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), writable() + "purchase_default.plist");
    EXPECT_EQ(purchaseAPI::getRewordDaysCycle(), 366);
    std::string type, kind;
    int count = 0;
    // The last day of the cycle must be reachable; its count is 76, as worked out by dailySection.
    purchaseAPI::getDailyRewordStuffs(366, type, kind, count);
    EXPECT_EQ(count, 366 % 97 + 1);

    // Longer cycles are refused, the log naming the member.
    for (int cycle : {367, 50000}) {
        SCOPED_TRACE(cycle);
        purchase::resetEconomyState();
        // An installed file would be loaded in place of `config` and would also fail the checks
        // for nothing installed.
        std::remove((writable() + "purchase_default.plist").c_str());
        std::remove((writable() + "purchase_default.png").c_str());
        harness->clearLogs();
        // 367 is the first length refused. 50000 days are fewer entries than the 58366 accepted
        // above, so it is the cycle and not the size cap that turns the file down.
        server.setAnswer("/update.plist", HttpAnswer::text(200, served(cycle, 0)));
        startAndFetch();
        EXPECT_TRUE(harness->logged("cfg_purchase/DailyRewordSystem/cycle: above 366 days"));
        expectNothingInstalled();
        waitForDownloads();
    }
}

}  // namespace
