// The configuration request and the cache in the writable folder, against the in-test server.
#include <climits>
#include <filesystem>
#include <fstream>

#include "ads/AdFixture.h"

namespace adtest {
namespace {

using norrim::SDK;

// Gives every kind from 0 up to kKindCount - 1 the same version. The 14 picture requests expected
// for two apps mean seven kinds, so allPictures(1) is {0:1, 1:1, ... 6:1}.
std::map<int, int> allPictures(int version) {
    std::map<int, int> p;
    for (int kind = 0; kind < norrim::kKindCount; ++kind) p[kind] = version;
    return p;
}

// Builds fresh entries on each call, so a test can edit its own copy into a version 2 and still
// compare against an unchanged twoApps() later.
std::vector<Entry> twoApps() {
    return {{"alpha", "com.example.alpha", allPictures(1), {}}, {"beta", "com.example.beta", allPictures(1), {}}};
}

struct CacheTest : AdTest {
    // A first run that cached version 1 of twoApps(); returns what the folder holds.
    std::map<std::string, std::string> cacheVersionOne() {
        // serve() has to come before run(), because the run asks for the configuration as soon as
        // it ticks. The function returns a value, so only EXPECT checks can be used here: a
        // failure is recorded and the calling test goes on.
        serve(1, twoApps());
        run();
        EXPECT_TRUE(sdk()->isLoaded());
        return cacheContents();
    }
};

TEST_F(CacheTest, FirstRunAsksOnceThenFetchesAndCachesEveryPicture) {
    serve(1, twoApps());
    run();

    EXPECT_EQ(requests(configPath()), 1u);
    // Two apps with seven kinds each make 14 requests.
    EXPECT_EQ(pictureRequests(), 14u);
    // ad_ver is the version found in the cache when the run began, not the one just fetched.
    // Nothing was cached yet, hence -1; the second run in the next test sees 1.
    EXPECT_EQ(SDK::ad_ver, -1);
    EXPECT_EQ(SDK::ad_length, 2);
    // The cache holds the server's text byte for byte, not a rewritten form of it, so any limit on
    // its contents has to be applied again when it is read back.
    EXPECT_EQ(readFile(cacheFile()), config(1, twoApps()));
    for (const char* id : {"alpha", "beta"})
        for (int kind = 0; kind < norrim::kKindCount; ++kind) {
            EXPECT_EQ(readFile(cacheDir() + fileName(id, kind)), pictureFor(id, kind, 1)) << id << " " << kind;
            EXPECT_EQ(server.requestCount(picturePath(id, kind)), 1u);
        }
    expectTidy();

    // Loaded: the tick only logs from now on.
    stepSeconds(10);
    EXPECT_EQ(requests(configPath()), 1u);
    EXPECT_EQ(SDK::m_ads[0]->m_store_url, "market://details?id=com.example.alpha");
}

TEST_F(CacheTest, SecondRunWithTheSameVersionFetchesNoPicture) {
    auto before = cacheVersionOne();
    size_t pictures = pictureRequests();

    run();
    EXPECT_EQ(SDK::ad_ver, 1);
    EXPECT_EQ(sdk()->m_cached_count, 2);
    // The configuration is asked for in every run, since only the answer tells whether the version
    // moved. What an equal version saves is the pictures.
    EXPECT_EQ(requests(configPath()), 2u);
    EXPECT_EQ(pictureRequests(), pictures);
    // Both maps go from file name to bytes, so this one comparison catches a lost file, an extra
    // file and a changed one.
    EXPECT_EQ(cacheContents(), before);
    EXPECT_TRUE(h->logged("old_ver:1,new_ver:1,isUpdate false"));
    expectTidy();
}

TEST_F(CacheTest, NewerVersionFetchesOnlyTheChangedOrMissingPictures) {
    cacheVersionOne();
    std::vector<Entry> v2 = twoApps();
    v2[0].pictures[norrim::kKindFull] = 2;
    v2[1].pictures[norrim::kKindIcon] = 5;
    serve(2, v2);
    // A missing picture of an unchanged version is fetched too.
    std::remove((cacheDir() + fileName("beta", norrim::kKindPause)).c_str());
    size_t pictures = pictureRequests();

    run();
    // Three requests on top of the first 14: alpha's full picture at version 2, beta's icon at
    // version 5, and beta's pause picture, which is still version 1 but was deleted above.
    EXPECT_EQ(pictureRequests(), pictures + 3);
    // The server's counts run on across both runs, so 2 means once in the first run and once in
    // this one.
    EXPECT_EQ(server.requestCount(picturePath("alpha", norrim::kKindFull)), 2u);
    EXPECT_EQ(server.requestCount(picturePath("beta", norrim::kKindIcon)), 2u);
    EXPECT_EQ(server.requestCount(picturePath("beta", norrim::kKindPause)), 2u);
    EXPECT_EQ(readFile(cacheDir() + fileName("alpha", norrim::kKindFull)), pictureFor("alpha", 1, 2));
    EXPECT_EQ(readFile(cacheDir() + fileName("beta", norrim::kKindIcon)), pictureFor("beta", 4, 5));
    EXPECT_EQ(readFile(cacheFile()), config(2, v2));
    expectTidy();
}

// With an equal configuration version the client does not look for gaps in the folder. A deleted
// picture comes back only when a configuration with another version arrives, as in the test
// before.
TEST_F(CacheTest, SameVersionWithAMissingIconIsNotFetchedAgain) {
    cacheVersionOne();
    std::remove((cacheDir() + fileName("alpha", norrim::kKindIcon)).c_str());
    size_t pictures = pictureRequests();
    run();
    EXPECT_EQ(pictureRequests(), pictures);
}

// A configuration answer that must not replace the cache: the old state stays whole.
struct BadConfig {
    const char* name;
    // Receives the text of a valid version 2 configuration, so a case can cut it, pad it or send
    // it under the wrong status, and only that one defect can explain the refusal.
    std::function<HttpAnswer(const std::string& good)> answer;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// messages instead of the raw bytes of the struct.
void PrintTo(const BadConfig& c, std::ostream* os) { *os << c.name; }

class BadConfigTest : public CacheTest, public ::testing::WithParamInterface<BadConfig> {};

TEST_P(BadConfigTest, KeepsTheOldCacheAndBacksOff) {
    auto before = cacheVersionOne();
    std::vector<Entry> v2 = twoApps();
    // One picture is raised to version 2 so that accepting the configuration would cause a picture
    // request. The unchanged picture count below then shows that the answer was refused before any
    // picture was asked for.
    v2[0].pictures[norrim::kKindBanner] = 2;
    server.setAnswer(configPath(), GetParam().answer(config(2, v2)));
    size_t pictures = pictureRequests();

    run();
    EXPECT_FALSE(sdk()->isLoaded());
    EXPECT_EQ(sdk()->failedLoads(), 1);
    // After a failed configuration load the table in use is empty, although the cache file with
    // its two entries is still on disk.
    EXPECT_EQ(SDK::ad_length, 0);
    EXPECT_EQ(pictureRequests(), pictures);
    EXPECT_EQ(cacheContents(), before);
    expectTidy();

    // One request at a time, and a pause after a failure before the next.
    size_t asked = requests(configPath());
    // 1.5 s stays inside the 2 s pause that follows a first failure, so the request count must not
    // move.
    stepSeconds(1.5f);
    EXPECT_EQ(requests(configPath()), asked);
    // The server mends: the next try installs version 2 whole.
    serve(2, v2);
    // Waits for the client to be idle as well as loaded, so the files are compared only once
    // nothing is on its way.
    ASSERT_TRUE(pumpUntil([this] { return sdk()->isLoaded() && !sdk()->isBusy(); }));
    EXPECT_EQ(readFile(cacheFile()), config(2, v2));
    EXPECT_EQ(readFile(cacheDir() + fileName("alpha", norrim::kKindBanner)), pictureFor("alpha", 2, 2));
    expectTidy();
}

// The outer object counts as a level too, so the text nests depth + 1 deep: deepJson(15) has the
// 16 levels that are still read, deepJson(16) has 17 and is refused.
std::string deepJson(int depth) {
    return "{\"ver\":2,\"ads\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Each row runs KeepsTheOldCacheAndBacksOff once. The last argument turns the row's name into the
// test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadConfigTest,
    ::testing::Values(
        BadConfig{"NotFound", [](const std::string&) { return HttpAnswer::text(404, "no"); }},
        BadConfig{"ServerErrorWithAGoodBody", [](const std::string& good) { return HttpAnswer::text(500, good); }},
        BadConfig{"Redirected", [](const std::string& good) { return HttpAnswer::text(302, good); }},
        BadConfig{"TruncatedAgainstItsLength",
                  [](const std::string& good) {
                      // Half of the body goes out under a Content-Length that gives the full size.
                      // The server's own length header is switched off so that the one set by hand
                      // is the one sent.
                      HttpAnswer a = HttpAnswer::text(200, good.substr(0, good.size() / 2));
                      a.sendContentLength = false;
                      a.headers = {{"Content-Length", std::to_string(good.size())}};
                      return a;
                  }},
        BadConfig{"TruncatedWithoutALength",
                  [](const std::string& good) {
                      // Here no length is sent, so the transfer gives no sign of the loss. The cut
                      // removes the closing brace, and only parsing the text can show that it is
                      // incomplete.
                      HttpAnswer a = HttpAnswer::text(200, good.substr(0, good.size() - 3));
                      a.sendContentLength = false;
                      return a;
                  }},
        BadConfig{"Oversized",
                  [](const std::string& good) {
                      std::string big = good;
                      // The padding goes in just before the closing brace, so the document stays
                      // valid JSON. Its 102400 extra characters are then the only ground for
                      // refusing it.
                      big.insert(big.size() - 1, ",\"pad\":\"" + std::string(100 * 1024, 'p') + "\"");
                      return HttpAnswer::text(200, big);
                  }},
        BadConfig{"ClosedWithoutAnswer",
                  [](const std::string&) {
                      HttpAnswer a;
                      a.closeWithoutAnswer = true;
                      return a;
                  }},
        BadConfig{"EmptyBody", [](const std::string&) { return HttpAnswer::text(200, ""); }},
        BadConfig{"NotJson", [](const std::string&) { return HttpAnswer::text(200, "<html>busy</html>"); }},
        BadConfig{"NotAnObject", [](const std::string&) { return HttpAnswer::text(200, "[1,2,3]"); }},
        BadConfig{"AdsNotAList", [](const std::string&) { return HttpAnswer::text(200, "{\"ver\":2,\"ads\":{}}"); }},
        BadConfig{"NoAds", [](const std::string&) { return HttpAnswer::text(200, "{\"ver\":2}"); }},
        BadConfig{"TooDeep", [](const std::string&) { return HttpAnswer::text(200, deepJson(20000)); }},
        // The ad client's own bound: 16 levels, far below the game's other documents.
        BadConfig{"SeventeenLevels", [](const std::string&) { return HttpAnswer::text(200, deepJson(16)); }},
        BadConfig{"TextAfterTheDocument", [](const std::string& good) { return HttpAnswer::text(200, good + "{}"); }}),
    [](const ::testing::TestParamInfo<BadConfig>& info) { return std::string(info.param.name); });

// A picture answer that must not be kept: neither the new configuration nor any of its pictures are.
struct BadPicture {
    const char* name;
    std::function<HttpAnswer()> answer;
};

void PrintTo(const BadPicture& c, std::ostream* os) { *os << c.name; }

class BadPictureTest : public CacheTest, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictureTest, KeepsTheWholeOldState) {
    auto before = cacheVersionOne();
    std::vector<Entry> v2 = twoApps();
    // Two pictures change, one in each app, and only beta's is spoiled. A good download next to a
    // bad one is what shows that new pictures are put in place together or not at all.
    v2[0].pictures[norrim::kKindExit] = 2;
    v2[1].pictures[norrim::kKindFail] = 2;
    serve(2, v2);
    // Must follow serve(), which sets a good answer for every picture and would replace this one.
    server.setAnswer(picturePath("beta", norrim::kKindFail), GetParam().answer());

    run();
    EXPECT_FALSE(sdk()->isLoaded());
    // alpha's new exit picture arrived but is not put in place without the rest: it waits,
    // checked and whole, beside the old state for the next try.
    std::map<std::string, std::string> now = cacheContents();
    const std::string staged = fileName("alpha", norrim::kKindExit) + ".part";
    // Stops the test if the staged file is absent, because now[staged] on the next line would
    // otherwise insert an empty entry.
    ASSERT_EQ(now.count(staged), 1u);
    EXPECT_EQ(now[staged], pictureFor("alpha", norrim::kKindExit, 2));
    now.erase(staged);
    EXPECT_EQ(now, before);
    EXPECT_TRUE(strayFiles().empty());
    // The new table is in use for this run, with the pictures already in the folder.
    EXPECT_EQ(SDK::ad_length, 2);
    EXPECT_NE(sdk()->getImage(SDK::m_ads[0], norrim::kKindExit), nullptr);
    // A client that goes leaves nothing half done.
    norrim::SDK::destroyInstance();
    // expectTidy() fits only here: before the client was destroyed, the staged \".part\" file was
    // still in the folder on purpose.
    expectTidy();
}

// Each case fails at a different point. ServerError sends a whole picture, so the status alone
// must refuse it. Undecodable has a plausible 8 x 4 header and bad data. AbsurdlyLarge claims
// 40000 x 40000 pixels, which at 4 bytes each would decode to 6.4 billion bytes.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadPictureTest,
    ::testing::Values(BadPicture{"ServerError", [] { return HttpAnswer::text(500, AdTest::pictureFor("beta", 6, 2)); }},
                      BadPicture{"NotAPicture", [] { return HttpAnswer::text(200, "<html>gone</html>"); }},
                      BadPicture{"Undecodable", [] { return HttpAnswer::text(200, pngHeaderOnly(8, 4)); }},
                      BadPicture{"AbsurdlyLarge", [] { return HttpAnswer::text(200, pngHeaderOnly(40000, 40000)); }},
                      BadPicture{"OverTheSizeCap",
                                 [] { return HttpAnswer::text(200, std::string(3 * 1024 * 1024, 'x')); }},
                      BadPicture{"Truncated",
                                 [] {
                                     std::string png = AdTest::pictureFor("beta", 6, 2);
                                     // Ten bytes are missing while the header still gives the full
                                     // size, as when a connection drops near the end.
                                     HttpAnswer a = HttpAnswer::text(200, png.substr(0, png.size() - 10));
                                     a.sendContentLength = false;
                                     a.headers = {{"Content-Length", std::to_string(png.size())}};
                                     return a;
                                 }}),
    [](const ::testing::TestParamInfo<BadPicture>& info) { return std::string(info.param.name); });

// A 404 for a picture is taken as a final answer: the load succeeds and the entry goes without
// that picture. A 500, as in BadPictureTest, counts as a failure for now and holds back the whole
// new version.
TEST_F(CacheTest, APictureTheServerNoLongerHasLeavesTheEntryWithoutIt) {
    cacheVersionOne();
    std::vector<Entry> v2 = twoApps();
    v2[1].pictures[norrim::kKindPause] = 2;
    serve(2, v2);
    server.setAnswer(picturePath("beta", norrim::kKindPause), HttpAnswer::text(404, "gone"));

    run();
    EXPECT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(readFile(cacheFile()), config(2, v2));
    // The old picture does not stand in for the one the new configuration names.
    EXPECT_FALSE(exists(cacheDir() + fileName("beta", norrim::kKindPause)));
    expectTidy();
}

TEST_F(CacheTest, AStallingServerTimesOutWithoutAPileOfRequests) {
    // Changes one field of the current limits and puts the whole set back, so the other limits
    // keep their values. This has to be done before the request is sent.
    norrim::RequestLimits limits = norrim::requestLimits();
    limits.configSeconds = 3;
    norrim::setRequestLimits(limits);
    HttpAnswer stall;
    stall.stall = true;
    server.setAnswer(configPath(), stall);

    startRun();
    ASSERT_TRUE(pumpUntil([this] { return requests(configPath()) == 1; }));
    // Many ticks while the answer hangs: still the one request.
    stepSeconds(30);
    EXPECT_EQ(requests(configPath()), 1u);
    ASSERT_TRUE(pumpUntil([this] { return sdk()->failedLoads() == 1; }));
    EXPECT_TRUE(h->logged("Receive Error!"));

    // The waits grow: 2 s after the first failure, 4 s after the second.
    stepSeconds(1.5f);
    EXPECT_EQ(requests(configPath()), 1u);
    ASSERT_TRUE(pumpUntil([this] { return requests(configPath()) == 2; }));
    ASSERT_TRUE(pumpUntil([this] { return sdk()->failedLoads() == 2; }));
    // 3.5 s is past the first pause of 2 s but short of the second of 4 s, so a pause that did not
    // grow would show up as a third request.
    stepSeconds(3.5f);
    EXPECT_EQ(requests(configPath()), 2u);
    expectTidy();
}

TEST_F(CacheTest, ARunStopsAskingAfterItsTriesAreSpent) {
    server.setAnswer(configPath(), HttpAnswer::text(500, "down"));
    startRun();
    for (int k = 1; k <= norrim::kMaxConfigAttempts; ++k) {
        // Waits for the k-th failure with nothing under way before time is moved on, so each round
        // covers one try. The test is >= because a later failure must not make the wait miss its
        // mark; k is printed to tell which try got stuck.
        ASSERT_TRUE(pumpUntil([this, k] { return sdk()->failedLoads() >= k && !sdk()->isBusy(); })) << k;
        stepSeconds(norrim::kLastRetryTicks + 2);
    }
    // Far longer than any pause stepped over above, so a client that was merely waiting would ask
    // again here.
    stepSeconds(1000);
    EXPECT_EQ(requests(configPath()), static_cast<size_t>(norrim::kMaxConfigAttempts));
    EXPECT_TRUE(h->logged("no more requests in this run"));
}

TEST_F(CacheTest, TemporaryFilesOfARunThatDiedAreRemovedAtTheStart) {
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the client starts.
    for (const char* name : {"ad_icon_x.png.part", "cf_quillonde123456.json.part", "notes.part"})
        std::ofstream(cacheDir() + name) << "half";
    // No frame is pumped between the start and the checks, so the removal has to happen within the
    // start itself.
    startRun();
    EXPECT_FALSE(exists(cacheDir() + "ad_icon_x.png.part"));
    EXPECT_FALSE(exists(cacheDir() + "cf_quillonde123456.json.part"));
    EXPECT_TRUE(exists(cacheDir() + "notes.part"));  // not the client's
}

TEST_F(CacheTest, AnEmptyTableCountsAsLoaded) {
    serve(1, {});
    run();
    EXPECT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(SDK::ad_length, 0);
    // An empty table looks like a failed load, as both leave ad_length at 0. The difference is
    // that a failure would be followed by another request within these 20 s.
    stepSeconds(20);
    EXPECT_EQ(requests(configPath()), 1u);
}

TEST_F(CacheTest, HostileIdsAreSkippedAndWriteNothingOutside) {
    std::vector<Entry> entries;
    // Nine ids that must be refused, matching the nine log lines counted below. The last one has
    // 65 characters, one more than the longest accepted; LongFolderAndIdMakePathsOfAnyLength loads
    // one of 64.
    for (const std::string& id :
         {std::string("../x"), std::string("a/b"), std::string("/abs"), std::string(".."), std::string("a.png"),
          std::string("a b"), std::string("%2e%2e"), std::string("\xc3\xa9t\xc3\xa9"), std::string(65, 'a')})
        entries.push_back({id, "com.example.bad", {{norrim::kKindIcon, 1}}, {}});
    // The one entry of thirteen that survives. It comes before its own duplicate, and the checks
    // on the package name show that the first of two equal ids wins.
    entries.push_back({"good-one_2", "com.example.good", {{norrim::kKindIcon, 1}}, {}});
    // Ids that are not even text, and a package that would change the store link.
    entries.push_back({"numeric", "com.example.n", {{norrim::kKindIcon, 1}}, {{"m_id", "7"}}});
    entries.push_back({"pkg", "com.example&x=1", {{norrim::kKindIcon, 1}}, {}});
    entries.push_back({"good-one_2", "com.example.twice", {{norrim::kKindIcon, 1}}, {}});
    // Set directly instead of through serve(), so that only the sound entry's picture gets an
    // answer and a single picture request is expected.
    server.setAnswer(configPath(), HttpAnswer::text(200, config(1, entries)));
    server.setAnswer(picturePath("good-one_2", norrim::kKindIcon),
                     HttpAnswer::text(200, pictureFor("good-one_2", 4, 1)));

    run();
    ASSERT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(SDK::ad_length, 1);
    EXPECT_EQ(SDK::m_ads[0]->m_id, "good-one_2");
    EXPECT_EQ(SDK::m_ads[0]->m_package_name, "com.example.good");
    EXPECT_EQ(pictureRequests(), 1u);
    EXPECT_EQ(h->countLogged("is not a short plain name"), 9u);
    EXPECT_TRUE(h->logged("repeats the id good-one_2"));
    EXPECT_TRUE(h->logged("package id is not a package name"));
    std::set<std::string> names;
    for (const auto& [name, bytes] : cacheContents()) names.insert(name);
    // Compares the complete list of names, so a file written under any altered form of a refused
    // id would fail here too.
    EXPECT_EQ(names, (std::set<std::string>{"cf_" + norrim::getAppId() + ".json", "ad_icon_good-one_2.png"}));
    expectTidy();
}

TEST_F(CacheTest, LongFolderAndIdMakePathsOfAnyLength) {
    std::string deep = cacheDir() + std::string(120, 'd') + "/";
    std::filesystem::create_directories(deep);
    // The client has to start with this folder, so it is set before run(). cacheDir() still names
    // the old one, which is why the paths below are built from deep.
    engine::FileUtils::getInstance()->setWritablePath(deep);
    std::string id(64, 'k');
    serve(1, {{id, "com.example.long", {{norrim::kKindIcon, 1}}, {}}});
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    // The folder part adds 121 characters and ad_icon_ + 64 + .png another 76, so with the
    // fixture's own folder in front the path passes 200.
    EXPECT_GT((deep + fileName(id, norrim::kKindIcon)).size(), 200u);
    EXPECT_NE(sdk()->getImage(SDK::m_ads[0], norrim::kKindIcon), nullptr);
    // FileUtils is shared by the whole process, so the fixture's folder is put back for what runs
    // after this.
    engine::FileUtils::getInstance()->setWritablePath(cacheDir());
}

TEST_F(CacheTest, SixtyEntriesKeepTheFirstFifty) {
    std::vector<Entry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back(
            {"app" + std::to_string(i), "com.example.app" + std::to_string(i), {{norrim::kKindIcon, 1}}, {}});
    serve(1, entries);
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(SDK::ad_length, 50);
    // Ids count from 0, so the fiftieth entry is app49 and app50 is the first one left out, with
    // no picture requested for it.
    EXPECT_EQ(SDK::m_ads[49]->m_id, "app49");
    EXPECT_EQ(pictureRequests(), 50u);
    EXPECT_EQ(server.requestCount(picturePath("app50", norrim::kKindIcon)), 0u);
    EXPECT_TRUE(h->logged("has 60 entries; the 10 past the first 50 are left out"));

    // The cached table of the next run is bounded the same way.
    run();
    EXPECT_EQ(sdk()->m_cached_count, 50);
    expectTidy();
}

struct Mistyped {
    const char* name;
    // The values are pasted in as JSON source, so 12 becomes a number while \"3\" with its own
    // quotes becomes a string.
    std::map<std::string, std::string> raw;
    bool kept;
    bool hasExit;  // the exit picture pair survived
};

void PrintTo(const Mistyped& c, std::ostream* os) { *os << c.name; }

class MistypedTest : public CacheTest, public ::testing::WithParamInterface<Mistyped> {};

TEST_P(MistypedTest, SkipsTheEntryOrThePicture) {
    std::vector<Entry> entries = {
        {"odd", "com.example.odd", {{norrim::kKindExit, 1}, {norrim::kKindIcon, 1}}, GetParam().raw},
        {"plain", "com.example.plain", {{norrim::kKindIcon, 1}}, {}}};
    serve(1, entries);
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    ASSERT_EQ(SDK::ad_length, GetParam().kept ? 2 : 1);
    // plain is last in either case: at index 1 when odd is kept, at index 0 when odd is dropped
    // and the table closes up.
    EXPECT_EQ(SDK::m_ads[SDK::ad_length - 1]->m_id, "plain");
    if (GetParam().kept) {
        EXPECT_EQ(!SDK::m_ads[0]->m_pic_x.empty(), GetParam().hasExit);
    }
    // Only the odd entry lists an exit picture, so the flag can be true only if both that entry
    // and its address and version pair were accepted.
    EXPECT_EQ(sdk()->m_has_exit_ad, GetParam().kept && GetParam().hasExit);
    expectTidy();
}

// Two degrees of damage. A member of the wrong type or range, or a missing package, costs the
// whole entry. An address without a version, a version without an address, or an address that
// cannot be used costs only that picture, and the entry stays.
INSTANTIATE_TEST_SUITE_P(Members, MistypedTest,
                         ::testing::Values(Mistyped{"IdIsANumber", {{"m_id", "12"}}, false, false},
                                           Mistyped{"IdIsNull", {{"m_id", "null"}}, false, false},
                                           Mistyped{"NoPackage", {{"m_package_name", ""}}, false, false},
                                           Mistyped{"PackageIsAList", {{"m_package_name", "[\"a\"]"}}, false, false},
                                           Mistyped{"VersionIsText", {{"m_picx_ver", "\"3\""}}, false, false},
                                           Mistyped{"VersionIsFractional", {{"m_picx_ver", "1.5"}}, false, false},
                                           Mistyped{"VersionTooLarge", {{"m_picx_ver", "99999999999"}}, false, false},
                                           Mistyped{"AddressIsANumber", {{"m_pic_x", "7"}}, false, false},
                                           Mistyped{"AddressWithoutVersion", {{"m_picx_ver", ""}}, true, false},
                                           Mistyped{"VersionWithoutAddress", {{"m_pic_x", ""}}, true, false},
                                           Mistyped{
                                               "AddressNotHttp", {{"m_pic_x", "\"file:///etc/passwd\""}}, true, false},
                                           Mistyped{"AddressWithASpace", {{"m_pic_x", "\"http://a b/\""}}, true, false},
                                           Mistyped{"UnknownMembersAreFine", {{"m_extra", "{\"a\":[1]}"}}, true, true}),
                         [](const ::testing::TestParamInfo<Mistyped>& info) { return std::string(info.param.name); });

// Four of the five elements are skipped without failing the load. The fifth lists no picture at
// all and is still kept.
TEST_F(CacheTest, EntriesThatAreNotObjectsAreSkipped) {
    std::string text = "{\"ver\":1,\"ads\":[3,\"x\",null,[],{\"m_id\":\"ok\",\"m_package_name\":\"com.ok\"}]}";
    server.setAnswer(configPath(), HttpAnswer::text(200, text));
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(SDK::ad_length, 1);
    EXPECT_EQ(SDK::m_ads[0]->m_id, "ok");
}

// The nested list is valid but is not an object, so it is skipped as an entry. The load succeeds
// with an empty table, where one level more would make it fail.
TEST_F(CacheTest, SixteenLevelsOfNestingAreRead) {
    server.setAnswer(configPath(), HttpAnswer::text(200, deepJson(15)));
    run();
    EXPECT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(SDK::ad_length, 0);
}

// The text \"1\" is not converted to the number 1. It reads as -1, which differs from the cached 1
// and so counts as an update, although it is lower.
TEST_F(CacheTest, AVersionThatIsNotAnIntegerCountsAsNone) {
    cacheVersionOne();
    server.setAnswer(configPath(), HttpAnswer::text(200, "{\"ver\":\"1\",\"ads\":[]}"));
    run();
    EXPECT_TRUE(h->logged("old_ver:1,new_ver:-1,isUpdate true"));
}

struct Scale {
    const char* text;
    int expected;
};

void PrintTo(const Scale& c, std::ostream* os) { *os << c.text; }

class AdScaleTest : public CacheTest, public ::testing::WithParamInterface<Scale> {};

TEST_P(AdScaleTest, IsClampedWhenRead) {
    // The value is spliced in as raw JSON; the leading comma joins it to the members before it.
    serve(1, twoApps(), std::string(",\"ad_scale\":") + GetParam().text);
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    EXPECT_EQ(SDK::ad_scale, GetParam().expected);
    // The full-screen rotation divides by it: every call still works.
    for (int i = 0; i < 5; ++i) {
        sdk()->showAd();
        h->advance(1);
        engine::Director::getInstance()->popScene();
        h->advance(1);
    }
    EXPECT_EQ(sdk()->m_show_count, 5);
    expectTidy();

    // The cached copy of the next run is clamped the same way.
    norrim::SDK::destroyInstance();
    // A new client reads the cached file here. No frame is pumped before the check, so the value
    // cannot come from a fresh answer of the server.
    sdk()->initConfig(holder);
    EXPECT_EQ(SDK::ad_scale, GetParam().expected);
}

// Integers are held to 0..100, including those beyond 32 bits: 99999999999 gives 100, -1 gives 0.
// Text and fractions are not integers and give 1.
INSTANTIATE_TEST_SUITE_P(Values, AdScaleTest,
                         ::testing::Values(Scale{"0", 0}, Scale{"-1", 0}, Scale{"2", 2}, Scale{"2147483647", 100},
                                           Scale{"-2147483648", 0}, Scale{"99999999999", 100}, Scale{"\"2\"", 1},
                                           Scale{"1.5", 1}),
                         [](const ::testing::TestParamInfo<Scale>& info) {
                             std::string name;
                             // Test names allow no signs or quotes, so -1 becomes Scale_m1, 1.5
                             // becomes Scale_1_5 and the quoted 2 becomes Scale__2_, distinct from
                             // Scale_2. The cast is needed because isalnum() is undefined for
                             // negative char values.
                             for (const char* c = info.param.text; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : (*c == '-' ? 'm' : '_');
                             return "Scale_" + name;
                         });

TEST_F(CacheTest, AnUnusableCacheFileCountsAsNoCache) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"not json", -1},
        {"[]", -1},
        {deepJson(50000), -1},
        {"{\"ver\":4,\"ads\":\"x\"}", -1},
        // A usable document whose one entry is not: the version holds, the table is empty.
        {"{\"ver\":4,\"ads\":[{\"m_id\":\"../../x\",\"m_package_name\":\"a\"}]}", 4},
    };
    for (const auto& [text, version] : cases) {
        {
            // The inner block closes the stream, so the whole text is on disk before the client
            // reads it.
            std::ofstream out(cacheFile(), std::ios::binary);
            out << text;
        }
        // The configuration is read by a new client, so the old one is dropped in each round;
        // otherwise the version of the previous case could be reported.
        norrim::SDK::destroyInstance();
        EXPECT_EQ(sdk()->getAdVersion(), version) << text.substr(0, 40);
        EXPECT_EQ(sdk()->m_cached_count, 0);
    }
}

TEST_F(CacheTest, WithoutAServerAddressNothingIsAsked) {
    EXPECT_TRUE(norrim::setDomain(""));
    // A working configuration is on offer, so zero requests shows that the client never asked, not
    // that it got no answer.
    serve(1, twoApps());
    startRun();
    stepSeconds(10);
    EXPECT_EQ(server.requests().size(), 0u);
    // Logged once in ten seconds of ticks, not once per tick.
    EXPECT_EQ(h->countLogged("no ad server address, nothing to request"), 1u);

    // Only web addresses are taken.
    EXPECT_FALSE(norrim::setDomain("file:///tmp"));
    // A refused address leaves the stored one, here the empty one, as it was.
    EXPECT_EQ(norrim::getDomain(), "");
    EXPECT_TRUE(norrim::setDomain("http://127.0.0.1:1/"));
    EXPECT_EQ(norrim::getDomain(), "http://127.0.0.1:1");
}

TEST_F(CacheTest, ARetryAsksOnlyForThePicturesThatDidNotArrive) {
    serve(1, twoApps());
    server.setAnswer(picturePath("beta", norrim::kKindFail), HttpAnswer::text(500, "busy"));
    run();
    ASSERT_FALSE(sdk()->isLoaded());
    EXPECT_EQ(pictureRequests(), 14u);

    // The server mends; the next try fetches the one picture that failed, and the rest arrived whole.
    serve(1, twoApps());
    ASSERT_TRUE(pumpUntil([this] { return sdk()->isLoaded() && !sdk()->isBusy(); }));
    EXPECT_EQ(requests(configPath()), 2u);
    // The 13 pictures that arrived in the first try wait in the folder, so the retry adds one
    // request to the 14. The configuration itself is asked for again.
    EXPECT_EQ(pictureRequests(), 15u);
    EXPECT_EQ(server.requestCount(picturePath("beta", norrim::kKindFail)), 2u);
    for (const char* id : {"alpha", "beta"})
        for (int kind = 0; kind < norrim::kKindCount; ++kind)
            EXPECT_EQ(readFile(cacheDir() + fileName(id, kind)), pictureFor(id, kind, 1)) << id << " " << kind;
    expectTidy();
}

TEST_F(CacheTest, AKeptPictureIsAskedForAgainWhenTheRetryWantsAnotherVersion) {
    serve(1, twoApps());
    server.setAnswer(picturePath("beta", norrim::kKindFail), HttpAnswer::text(500, "busy"));
    run();
    ASSERT_FALSE(sdk()->isLoaded());
    // The next answer changes alpha's icon: the one that arrived for version 1 is not used.
    std::vector<Entry> v2 = twoApps();
    v2[0].pictures[norrim::kKindIcon] = 2;
    serve(2, v2);
    ASSERT_TRUE(pumpUntil([this] { return sdk()->isLoaded() && !sdk()->isBusy(); }));
    // 14 from the first try, then beta's failed picture and alpha's icon at version 2. The other
    // 12 staged pictures still match their versions and are used.
    EXPECT_EQ(pictureRequests(), 16u);
    EXPECT_EQ(readFile(cacheDir() + fileName("alpha", norrim::kKindIcon)), pictureFor("alpha", 4, 2));
    expectTidy();
}

std::set<std::string> pictureNames(const std::map<std::string, std::string>& files) {
    std::set<std::string> names;
    // rfind() from position 0 tests for the prefix, which leaves the cf_ configuration file out of
    // the set.
    for (const auto& [name, bytes] : files)
        if (name.rfind("ad_", 0) == 0) names.insert(name);
    return names;
}

TEST_F(CacheTest, PicturesTheNewConfigurationNoLongerListsAreRemoved) {
    cacheVersionOne();
    // A server that renames its entries at each start: the old ones' pictures must not pile up.
    std::vector<Entry> renamed = {{"gamma", "com.example.gamma", allPictures(1), {}},
                                  {"beta", "com.example.beta", {{norrim::kKindIcon, 1}}, {}}};
    serve(2, renamed);
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    std::set<std::string> expected = {fileName("beta", norrim::kKindIcon)};
    for (int kind = 0; kind < norrim::kKindCount; ++kind) expected.insert(fileName("gamma", kind));
    EXPECT_EQ(pictureNames(cacheContents()), expected);
    EXPECT_TRUE(h->logged("ads: ad_x_alpha.png is no longer listed; removed"));
    expectTidy();
}

uintmax_t picturesBytes(const std::map<std::string, std::string>& files) {
    uintmax_t total = 0;
    for (const auto& [name, bytes] : files)
        if (name.rfind("ad_", 0) == 0) total += bytes.size();
    return total;
}

TEST_F(CacheTest, TheCacheKeepsToItsSizeDroppingTheOldestPicturesFirst) {
    cacheVersionOne();
    // alpha's pictures are the oldest, beta's next.
    namespace fs = std::filesystem;
    // Files written in one run are too close in time to order reliably, so the ages are set by
    // hand: alpha a year old, beta an hour younger, gamma new.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (int kind = 0; kind < norrim::kKindCount; ++kind) {
        fs::last_write_time(cacheDir() + fileName("alpha", kind), old);
        fs::last_write_time(cacheDir() + fileName("beta", kind), old + std::chrono::hours(1));
    }
    std::vector<Entry> three = twoApps();
    three.push_back({"gamma", "com.example.gamma", allPictures(1), {}});
    uintmax_t betaAndGamma = 0;
    for (const char* id : {"beta", "gamma"})
        for (int kind = 0; kind < norrim::kKindCount; ++kind) betaAndGamma += pictureFor(id, kind, 1).size();
    norrim::RequestLimits limits = norrim::requestLimits();
    // Exactly the size of beta's and gamma's pictures. Dropping alpha's seven is just enough, and
    // reaching the limit without passing it is allowed.
    limits.cacheBytes = betaAndGamma;
    norrim::setRequestLimits(limits);

    serve(2, three);
    run();
    ASSERT_TRUE(sdk()->isLoaded());
    std::set<std::string> expected;
    for (const char* id : {"beta", "gamma"})
        for (int kind = 0; kind < norrim::kKindCount; ++kind) expected.insert(fileName(id, kind));
    EXPECT_EQ(pictureNames(cacheContents()), expected);
    EXPECT_EQ(picturesBytes(cacheContents()), betaAndGamma);
    EXPECT_TRUE(h->logged("ad_x_alpha.png removed, the oldest picture"));
    expectTidy();
}

TEST_F(CacheTest, ALoadKeepsNoMorePicturesThanTheCacheHolds) {
    // Room for three of the fourteen pictures.
    norrim::RequestLimits limits = norrim::requestLimits();
    // One picture's size stands for all of them; the two spare bytes allow for small differences
    // but leave no room for a fourth.
    limits.cacheBytes = 3 * pictureFor("alpha", 0, 1).size() + 2;
    norrim::setRequestLimits(limits);
    serve(1, twoApps());
    run();
    ASSERT_TRUE(sdk()->isLoaded()) << "a full cache leaves pictures out, it does not fail the load";
    EXPECT_LE(picturesBytes(cacheContents()), limits.cacheBytes);
    EXPECT_GE(pictureNames(cacheContents()).size(), 2u);
    EXPECT_TRUE(h->logged("pass the cache's"));
    // The configuration is stored whole even though most of the pictures it lists were left out.
    EXPECT_EQ(readFile(cacheFile()), config(1, twoApps()));
    expectTidy();
}

}  // namespace
}  // namespace adtest
