// The configuration: the shipped file, its members, the checks that refuse a damaged
// file whole, and the fall-back from an installed update to the packaged file.
#include <cstdlib>
#include <string>

#include "EconomyFixture.h"
#include "purchase/DailyRewordSystem.h"
#include "purchase/LifeSystem.h"
#include "purchase/PropSystem.h"

using economytest::EconomyTest;
using purchase::ConfigSystem;

namespace {

// The order matters: one test only looks these names up, but another compares them by position
// with the props in the shipped configuration. A prop added there needs its entry here at the same
// place, and the count of 14 in that test changed.
const char* const kScreenProps[] = {"SHOVEL",    "SCISSOR",  "STAR",           "NEST",         "KETTLE",
                                    "BIRD",      "BEE",      "BUTTERFLY",      "ADD_TWO_MOVE", "ADD_FIVE_MOVE",
                                    "FULL_LIFE", "MAX_LIFE", "UNLIMITED_LIFE", "UNLOCK_LEVEL"};

// An unset or empty variable falls back to the current folder. The trailing slash lets callers
// append a relative path directly.
std::string builtResources() {
    const char* bin = std::getenv("QUILL_BINARY_DIR");
    return std::string(bin && *bin ? bin : ".") + "/Resources/";
}

TEST_F(EconomyTest, TheShippedConfigurationRunsTheGame) {
    const std::string path = builtResources() + "data/e_c.json";
    // The packaged file exists only after the resources have been built, so its absence skips the
    // test instead of failing it.
    if (!engine::FileUtils::getInstance()->isFileExist(path)) GTEST_SKIP() << "no built resources at " << path;
    // The root and the "data" search folder must be set before the start, because this test passes
    // a bare file name, and the loaded path checked below shows that it was resolved through them.
    // The other tests pass full paths.
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(builtResources());
    engine::FileUtils::getInstance()->setSearchResolutionsOrder({"data"});

    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    ConfigSystem* c = ConfigSystem::getInstance();
    ASSERT_TRUE(c->isLoaded()) << "the packaged file must load";
    EXPECT_EQ(c->getLoadedPath(), path);
    EXPECT_TRUE(c->isLifeSystemActive());
    EXPECT_TRUE(c->isPropSystemActive());
    EXPECT_TRUE(c->isVirtualCoinsSystemActive());
    EXPECT_TRUE(c->isDailyRewordSystemActive());
    EXPECT_EQ(c->getDefaultMaxLivesSpace(), 5);
    EXPECT_EQ(c->getDefaultOneLifeTime(), 1800);
    EXPECT_EQ(c->getDailyRewordCycle(), 7);
    EXPECT_EQ(c->getProbArr().size(), 8u);
    for (const char* name : kScreenProps)
        EXPECT_NE(purchase::PropSystem::getInstance()->findPropByName(name), nullptr) << name;
    EXPECT_EQ(purchaseAPI::getCoinKindNames(), std::vector<std::string>{"coins"});
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    // No server to ask: one line, no worker.
    EXPECT_EQ(c->getPlistURL(), "");
    EXPECT_EQ(harness->countLogged("no address for purchase_online.plist"), 1u);
    EXPECT_EQ(ConfigSystem::runningDownloads(), 0);
    EXPECT_FALSE(harness->logged("Assert failed"));
}

// Version and price are numbers kept as JSON strings. A leading number counts and the rest is
// dropped, so "3.25beta" gives 3.25, while text without a number, and "inf", give 0. For the shop
// name, the text "null" means none and comes back as a null pointer, but an empty text comes back
// as an empty string.
TEST_F(EconomyTest, MembersAreReadAsTheirTexts) {
    struct Case {
        const char* shopText;  // DirectlyShopStr
        bool none;
        const char* version;
        float versionValue;
        const char* price;
        float priceValue;
    };
    const Case cases[] = {
        {"\"null\"", true, "\"1.5\"", 1.5f, "\"12\"", 12.0f},
        {"\"\"", false, "\"2\"", 2.0f, "\"abc\"", 0.0f},
        {"\"coins\"", false, "\"x\"", 0.0f, "\"19.9\"", 19.9f},
        {"\"coins\"", false, "\"3.25beta\"", 3.25f, "\"inf\"", 0.0f},
    };
    for (const Case& k : cases) {
        // Each row needs a fresh economy and a fresh copy of the shipped file, so that no value
        // from the row before is carried over.
        purchase::resetEconomyState();
        config = shippedConfig();
        set(config, "/DirectlyShopStr", k.shopText);
        set(config, "/Version", k.version);
        set(config, "/cfg_purchase/PropSystem/AllProps/SHOVEL/price", k.price);
        start();
        ConfigSystem* c = ConfigSystem::getInstance();
        ASSERT_TRUE(c->isLoaded()) << k.price;
        if (k.none) {
            EXPECT_EQ(purchaseAPI::isDirectlyIntoCoinShop(), nullptr);
        } else {
            // Must be fatal: building a `std::string` from a null pointer on the next line would
            // be undefined behaviour.
            ASSERT_NE(purchaseAPI::isDirectlyIntoCoinShop(), nullptr);
            // `shopText` is JSON text with its quotes, so the first and last characters are cut
            // off: the seven characters of "coins" in quotes become five, and a pair of quotes
            // becomes an empty string.
            EXPECT_EQ(std::string(purchaseAPI::isDirectlyIntoCoinShop()),
                      std::string(k.shopText).substr(1, std::string(k.shopText).size() - 2));
        }
        // Compared with a small tolerance, as values like 19.9 have no exact float form.
        EXPECT_FLOAT_EQ(purchaseAPI::getConfigVerison(), k.versionValue);
        EXPECT_FLOAT_EQ(purchaseAPI::getPropPrice("SHOVEL"), k.priceValue);
    }
}

TEST_F(EconomyTest, WheelOddsComeInDocumentOrderOnlyWhenActive) {
    set(config, "/cfg_purchase/SpinWheel/probability", R"({"zeta": 5, "alpha": 60, "7": 35})");
    start();
    // The keys are chosen so that sorting would show: ordered by name they would give 35, 60, 5. A
    // wheel position is matched to its odds by order alone, so the document's order has to
    // survive.
    EXPECT_EQ(ConfigSystem::getInstance()->getProbArr(), (std::vector<int>{5, 60, 35}));

    purchase::resetEconomyState();
    set(config, "/cfg_purchase/SpinWheel/active", "false");
    // Not read while inactive: not even its type matters.
    set(config, "/cfg_purchase/SpinWheel/probability", "\"anything\"");
    start();
    ASSERT_TRUE(ConfigSystem::getInstance()->isLoaded());
    EXPECT_TRUE(ConfigSystem::getInstance()->getProbArr().empty());
}

// The days are members named "1", "2" and so on, and `cycle` says how many are read. Day "1" lands
// at index 0, so `days[1]` below is the member "2".
TEST_F(EconomyTest, TheCycleReadsExactlyItsDays) {
    set(config, "/cfg_purchase/DailyRewordSystem/cycle", "3");
    // A fourth day is there but not part of the cycle; it may even be malformed.
    set(config, "/cfg_purchase/DailyRewordSystem/4", "17");
    start();
    const auto days = ConfigSystem::getInstance()->getDailyRewordDateArray();
    // Fatal, because the lines below index and dereference the days.
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0]->count, 20);
    EXPECT_EQ(days[1]->kind, "SHOVEL");
    EXPECT_EQ(days[2]->count, 30);
}

TEST_F(EconomyTest, PropsKeepTheirOrderAndFlags) {
    start();
    const auto names = purchaseAPI::getPropKindNames();
    // Fatal, so that the loop can't run past the end of `kScreenProps`.
    ASSERT_EQ(names.size(), 14u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], kScreenProps[i]);
    const purchase::PropDate* full = purchase::PropSystem::getInstance()->findPropByName("FULL_LIFE");
    EXPECT_TRUE(full->isPurchaseLives);
    EXPECT_FALSE(full->isPurchaseMaxLivesSpace);
    EXPECT_EQ(purchaseAPI::getPropPurchaseWay("MAX_LIFE"), "coins");
}

// One way to damage the shipped configuration and the complaint it must cause. `reason` is only a
// part of the message: the end of the member's path and what is wrong with it.
struct DamageCase {
    const char* pointer;
    // A null pointer here is not the same as the text "null", which sets the member to a JSON null
    // and leaves it present, as in the last row.
    const char* json;  // nullptr: remove the member
    const char* reason;
};

// Several rows sit right at a limit. A cycle of 8 fails because the shipped file has seven days,
// so the missing day is named instead of the cycle. 4294967296 is 2 to the power 32, which would
// turn into 0 if it were cut to 32 bits. The price "1e30" is a readable number but too large,
// while 30 without quotes already has the wrong type.
const DamageCase kDamages[] = {
    {"/cfg_purchase", nullptr, "cfg_purchase: missing"},
    {"/cfg_purchase", "[]", "cfg_purchase: not an object"},
    {"/cfg_purchase/LifeSystem/oneLifeTime", nullptr, "oneLifeTime: missing"},
    {"/cfg_purchase/LifeSystem/oneLifeTime", "0", "oneLifeTime: below 1"},
    {"/cfg_purchase/LifeSystem/oneLifeTime", "\"1800\"", "oneLifeTime: not a 32-bit integer"},
    {"/cfg_purchase/LifeSystem/defaultMaxLives", "0", "defaultMaxLives: below 1"},
    {"/cfg_purchase/LifeSystem/defaultMaxLives", "5.5", "defaultMaxLives: not a 32-bit integer"},
    {"/cfg_purchase/LifeSystem/unLimitedTime", "-1", "unLimitedTime: below 0"},
    {"/cfg_purchase/LifeSystem/active", "1", "LifeSystem/active: not a boolean"},
    {"/cfg_purchase/DailyRewordSystem/cycle", "0", "cycle: below 1 while the daily reward is active"},
    {"/cfg_purchase/DailyRewordSystem/cycle", "8", "DailyRewordSystem/8: missing"},
    {"/cfg_purchase/DailyRewordSystem/cycle", "4294967296", "cycle: not a 32-bit integer"},
    {"/cfg_purchase/DailyRewordSystem/3/count", "\"30\"", "3/count: not a 32-bit integer"},
    {"/cfg_purchase/DailyRewordSystem/2/kind", nullptr, "2/kind: missing"},
    {"/cfg_purchase/PropSystem/AllProps/SHOVEL/price", "30", "SHOVEL/price: not a string"},
    {"/cfg_purchase/PropSystem/AllProps/SHOVEL/price", "\"-5\"", "SHOVEL/price: out of range"},
    {"/cfg_purchase/PropSystem/AllProps/SHOVEL/price", "\"1e30\"", "SHOVEL/price: out of range"},
    {"/cfg_purchase/PropSystem/AllProps/BEE/realTime", nullptr, "BEE/realTime: missing"},
    {"/cfg_purchase/PropSystem/AllProps/BEE", "3", "AllProps/BEE: not an object"},
    {"/cfg_purchase/PropSystem/AllProps/STAR/initCount", "-1", "STAR/initCount: below 0"},
    {"/cfg_purchase/VirtualCoinSystem/AllShops/coins/initCount", nullptr, "coins/initCount: missing"},
    {"/cfg_purchase/VirtualCoinSystem/AllShops", nullptr, "AllShops: missing"},
    {"/cfg_purchase/SpinWheel/probability/coin", "-1", "probability/coin: out of range"},
    {"/cfg_purchase/SpinWheel/probability/coin", "2000000000", "probability/coin: out of range"},
    {"/cfg_purchase/SpinWheel/probability", nullptr, "SpinWheel/probability: missing"},
    {"/PlistURL", nullptr, "PlistURL: missing"},
    {"/Version", "1.0", "Version: not a string"},
    {"/DirectlyShopStr", "null", "DirectlyShopStr: not a string"},
};

// Checks the documents directly, without starting the economy. Matching the reason as well as the
// refusal matters, since a row could otherwise pass because of some unrelated complaint.
TEST_F(EconomyTest, DamagedConfigurationsAreRefusedWhole) {
    for (const DamageCase& d : kDamages) {
        // A new copy for each row, so the damages don't add up and hide one another.
        rapidjson::Document doc = shippedConfig();
        if (d.json) set(doc, d.pointer, d.json);
        else erase(doc, d.pointer);
        std::string why;
        EXPECT_FALSE(ConfigSystem::checkConfiguration(doc, why)) << d.pointer;
        EXPECT_NE(why.find(d.reason), std::string::npos) << d.pointer << " gave: " << why;
    }
    std::string why;
    rapidjson::Document fine = shippedConfig();
    // The untouched file must pass, which shows that the refusals above come from the damage. The
    // cycle of 0 then passes too once the daily reward is inactive, although the same value is
    // refused in the table while it is active.
    EXPECT_TRUE(ConfigSystem::checkConfiguration(fine, why)) << why;
    set(fine, "/cfg_purchase/DailyRewordSystem/active", "false");
    set(fine, "/cfg_purchase/DailyRewordSystem/cycle", "0");
    EXPECT_TRUE(ConfigSystem::checkConfiguration(fine, why)) << "an inactive reward may have no days: " << why;
}

// An installed update is the pair purchase_default.plist and purchase_default.png in the writable
// folder, and it is tried before the packaged file. Whatever is wrong with it, the start must end
// on the packaged file with working lives, and the log must say that the update was passed over.
TEST_F(EconomyTest, ADamagedInstalledUpdateFallsBackToThePackagedFile) {
    const std::string packaged = writeConfig(config, "packaged.json");
    // The first two texts are written raw and fail at or after decoding. The other two are
    // properly encoded, so they get as far as the JSON: one doesn't parse, and one parses but has
    // an array at its root.
    const std::string texts[] = {
        "",                                               // empty file
        "this is not the encoding at all!",               // decodes to nothing useful
        economytest::encodeData("{\"cfg_purchase\": {"),  // cut short
        economytest::encodeData("[1, 2, 3]"),             // not an object
    };
    for (const std::string& text : texts) {
        purchase::resetEconomyState();
        economytest::writeText(writable() + "purchase_default.plist", text);
        // Without the picture the update would not be considered at all, and the fall-back would
        // be tested for the wrong reason.
        economytest::writeText(writable() + "purchase_default.png", "png");
        // The log must be emptied on each pass, or the lines from the first text would satisfy the
        // checks for the later ones.
        harness->clearLogs();
        purchaseAPI::initPurchaseSystem(packaged, "default1.png");
        ConfigSystem* c = ConfigSystem::getInstance();
        EXPECT_TRUE(c->isLoaded());
        EXPECT_EQ(c->getLoadedPath(), packaged);
        EXPECT_TRUE(harness->logged("the installed update does not load"));
        EXPECT_TRUE(harness->logged("E/assert: Classes/purchase/ConfigSystem function:LoadConfigWithAbosolutePath"));
        EXPECT_EQ(purchaseAPI::getCurLives(), 5);
    }

    // An update missing one member also falls back.
    purchase::resetEconomyState();
    rapidjson::Document update = shippedConfig();
    // This update decodes and parses well, so only the check of its members can refuse it.
    erase(update, "/cfg_purchase/LifeSystem/unLimitedTime");
    writeConfig(update, "purchase_default.plist");
    purchaseAPI::initPurchaseSystem(packaged, "default1.png");
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), packaged);
}

// The update differs from the packaged file in its maximum of 7 lives instead of 5, so the last
// check proves that its contents were used and not just its path.
TEST_F(EconomyTest, AnInstalledUpdateNeedsBothFiles) {
    const std::string packaged = writeConfig(config, "packaged.json");
    rapidjson::Document update = shippedConfig();
    set(update, "/cfg_purchase/LifeSystem/defaultMaxLives", "7");
    writeConfig(update, "purchase_default.plist");

    purchaseAPI::initPurchaseSystem(packaged, "default1.png");
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), packaged) << "no picture beside it";

    // The second start needs a cleared economy. The plist file written above stays in the folder,
    // and adding the picture completes the pair.
    purchase::resetEconomyState();
    economytest::writeText(writable() + "purchase_default.png", "png");
    // With both present the packaged file is not read at all: it may even be missing.
    purchaseAPI::initPurchaseSystem(writable() + "gone.json", "default1.png");
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), writable() + "purchase_default.plist");
    EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 7);
}

// With nothing to load, the configuration object still exists but reports itself as not loaded,
// and the lives and prop systems have no instance. Callers then get neutral answers: 0 for counts
// and prices, false for actions.
TEST_F(EconomyTest, WithoutAnyConfigurationEverySystemStaysOff) {
    purchaseAPI::initPurchaseSystem(writable() + "missing.json", "default1.png");
    EXPECT_FALSE(ConfigSystem::getInstance()->isLoaded());
    EXPECT_TRUE(harness->logged("no configuration could be loaded"));
    EXPECT_EQ(purchase::LifeSystem::getInstance(), nullptr);
    EXPECT_EQ(purchase::PropSystem::getInstance(), nullptr);

    // Every operation reports the inactive system and carries on without a crash.
    EXPECT_EQ(purchaseAPI::getCurLives(), 0);
    EXPECT_FALSE(purchaseAPI::costOneLife());
    EXPECT_FALSE(purchaseAPI::usePropsWithPurchase("ADD_FIVE_MOVE"));
    EXPECT_EQ(purchaseAPI::getPropPrice("ADD_FIVE_MOVE"), 0.0f);
    EXPECT_EQ(purchaseAPI::getPropsNub("SHOVEL"), 0);
    purchaseAPI::rewardProps("SHOVEL", 2);
    purchaseAPI::pullDownDailyRewordStuffs();
    purchaseAPI::enterBackGround();
    purchaseAPI::enterForeGround();
    // Asked a second time because the calls above could have created the system on first use.
    EXPECT_EQ(purchase::LifeSystem::getInstance(), nullptr) << "no lives system built on a missing configuration";
    EXPECT_TRUE(harness->logged("Assert failed: Check the plist file, make sure LifeSystem is active !!!"));
    EXPECT_TRUE(harness->logged("Assert failed: Check the plist file, make sure PropSystem is active !!!"));
    EXPECT_TRUE(harness->logged("Assert failed: Check the plist file, make sure DailyRewardSystem is active !!!"));
    EXPECT_TRUE(harness->logged("E/assert: Classes/purchase/purchase function:costOneLife"));
}

// The test clock stands at noon on 15 March 2024, and each stamp is written before the restart
// that reads it.
TEST_F(EconomyTest, FirstLoginTodayFollowsTheStoredDate) {
    // Very first start: the stamp reads as now.
    start();
    EXPECT_FALSE(purchaseAPI::isFirstTimeLoginedToday());

    struct Case {
        int day, hour;
        bool first;
    };
    // What counts is the calendar day, not the hours passed: 23:00 on the 14th is only 13 hours
    // before noon on the 15th and still makes this the first login, while 08:00 on the 15th does
    // not.
    const Case cases[] = {{15, 8, false}, {14, 23, true}, {1, 0, true}};
    for (const Case& k : cases) {
        storeStampAt(2024, 3, k.day, k.hour, 0, 0);
        restart();
        EXPECT_EQ(purchaseAPI::isFirstTimeLoginedToday(), k.first) << k.day << " " << k.hour;
    }
    // A stop, exit or background stores the stamp: the next start that day is not the first.
    storeStampAt(2024, 3, 10, 0, 0, 0);
    restart();
    EXPECT_TRUE(purchaseAPI::isFirstTimeLoginedToday());
    purchaseAPI::enterBackGround();
    restart();
    EXPECT_FALSE(purchaseAPI::isFirstTimeLoginedToday());
}

}  // namespace

// Values the economy neither divides by nor counts with pass the check, in an update too.
TEST_F(EconomyTest, ValuesInsideTheGameRulesPass) {
    // The other side of the limits in `kDamages`: the same wheel member is refused at -1 and at
    // 2000000000 but may be 101, since the odds need not add up to 100.
    const std::pair<const char*, const char*> fine[] = {
        {"/cfg_purchase/SpinWheel/probability/coin", "101"},  // odds, not a share of 100
        {"/cfg_purchase/DailyRewordSystem/3/count", "-5"},    // only handed out
    };
    for (const auto& [pointer, json] : fine) {
        rapidjson::Document doc = shippedConfig();
        set(doc, pointer, json);
        std::string why;
        EXPECT_TRUE(ConfigSystem::checkConfiguration(doc, why)) << pointer << ": " << why;
    }
}

// A bad value in the packaged file switches off only the system it belongs to: a new
// player still has lives and can start a level.
TEST_F(EconomyTest, ABadPackagedValueKeepsTheOtherSystems) {
    // The five flags are the systems expected to be active after the start. Each row has exactly
    // one false, for the system that its pointer leads into.
    struct Case {
        const char* pointer;
        const char* json;
        bool lives, daily, props, coins, wheel;
    };
    // The first four rows are also in `kDamages`, where the strict check refuses the whole
    // document. The packaged file is treated more mildly because there is nothing left to fall
    // back to.
    const Case cases[] = {
        {"/cfg_purchase/SpinWheel/probability/coin", "-1", true, true, true, true, false},
        {"/cfg_purchase/DailyRewordSystem/cycle", "0", true, false, true, true, true},
        {"/cfg_purchase/PropSystem/AllProps/SHOVEL/price", "30", true, true, false, true, true},
        {"/cfg_purchase/LifeSystem/oneLifeTime", "0", false, true, true, true, true},
        {"/cfg_purchase/VirtualCoinSystem/AllShops", "7", true, true, true, false, true},
    };
    for (const Case& c : cases) {
        purchase::resetEconomyState();
        config = shippedConfig();
        set(config, c.pointer, c.json);
        harness->clearLogs();
        start();
        ConfigSystem* cfg = ConfigSystem::getInstance();
        // The configuration as a whole still counts as loaded, even with one part switched off.
        ASSERT_TRUE(cfg->isLoaded()) << c.pointer;
        EXPECT_EQ(cfg->isLifeSystemActive(), c.lives) << c.pointer;
        EXPECT_EQ(cfg->isDailyRewordSystemActive(), c.daily) << c.pointer;
        EXPECT_EQ(cfg->isPropSystemActive(), c.props) << c.pointer;
        EXPECT_EQ(cfg->isVirtualCoinsSystemActive(), c.coins) << c.pointer;
        EXPECT_EQ(cfg->isSpinWheelActive(), c.wheel) << c.pointer;
        EXPECT_TRUE(harness->logged("that part stays off")) << c.pointer;
        // A missing lives system would answer 0, so the count is checked only where that system is
        // expected to run.
        if (c.lives) {
            EXPECT_EQ(purchaseAPI::getCurLives(), 5) << c.pointer;
        }
    }
}

// An installed update with such a value is still refused whole.
TEST_F(EconomyTest, ABadInstalledUpdateIsStillRefusedWhole) {
    // The update carries one bad value and one good one. If only its wheel were switched off, the
    // maximum would be 7 and the wheel inactive. A maximum of 5 with an active wheel shows that
    // nothing was taken from it.
    const std::string packaged = writeConfig(config, "packaged.json");
    rapidjson::Document update = shippedConfig();
    set(update, "/cfg_purchase/SpinWheel/probability/coin", "-1");
    set(update, "/cfg_purchase/LifeSystem/defaultMaxLives", "7");
    writeConfig(update, "purchase_default.plist");
    economytest::writeText(writable() + "purchase_default.png", "png");
    purchaseAPI::initPurchaseSystem(packaged, "default1.png");
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), packaged);
    EXPECT_EQ(ConfigSystem::getInstance()->getDefaultMaxLivesSpace(), 5);
    EXPECT_TRUE(ConfigSystem::getInstance()->isSpinWheelActive());
}

// A configuration small in size but nested a few hundred thousand levels deep is refused
// with a line naming the file, and the game starts on the packaged one.
TEST_F(EconomyTest, ADeeplyNestedConfigurationIsRefused) {
    // These are only 600000 bytes, but a parser that calls itself for each level would need 300000
    // nested calls and could exhaust the stack. The depth therefore has to be limited before or
    // during parsing.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    const std::string packaged = writeConfig(config, "packaged.json");
    economytest::writeText(writable() + "purchase_default.plist", economytest::encodeData(deep));
    economytest::writeText(writable() + "purchase_default.png", "png");
    purchaseAPI::initPurchaseSystem(packaged, "default1.png");
    EXPECT_EQ(ConfigSystem::getInstance()->getLoadedPath(), packaged);
    EXPECT_TRUE(harness->logged("purchase_default.plist does not load: nested deeper than 64 levels"));

    rapidjson::Document doc;
    std::string why;
    economytest::writeText(writable() + "deep.json",
                           economytest::encodeData("{\"a\":" + std::string(100000, '{') + "}"));
    // Calls the reader directly to see its exact reason. The text is also broken JSON, as its
    // braces have no member names and are never closed, yet the depth must be what is reported.
    EXPECT_FALSE(ConfigSystem::readConfiguration(writable() + "deep.json", doc, why));
    EXPECT_EQ(why, "nested deeper than 64 levels");
}
