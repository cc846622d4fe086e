/*
 * Puts up a clean engine, economy and clock for each test, opens the level map on them, and gives
 * tests the means to press buttons and read results. SetUp must run before a map is opened, and
 * opening starts the economy before the scene is created. Taps go through the harness as screen
 * points, while coins are written straight to the store and read back through purchaseAPI. The
 * wall clock is one shared atomic value that setNow and addSeconds move; frames advance
 * separately, through the harness.
 */
#include "screens/map_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BaseData.h"

#include "KernelGame.h"
#include "RoundState.h"
#include "UserInfo.h"
#include "Utils.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "purchase/EconomyState.h"
#include "purchase/StageFileUtils.h"
#include "purchase/VirtualCoinSystem.h"
#include "purchase/purchaseAPI.h"
#include "screens/screens_support.h"

using namespace engine;

namespace maptest {

using engine::testkit::localMoment;

void MapTest::SetUp() {
    purchase::resetEconomyState();
    testkit::HarnessOptions options = screens_support::gameResources();
    options.echoLog = std::getenv("MAP_ECHO") != nullptr;
    harness = std::make_unique<testkit::Harness>(options);
    now = std::make_shared<std::atomic<time_t>>(localMoment(2024, 3, 15, 12, 0, 0));
    // The lambda holds its own shared pointer to the time, so the value lives as long as the
    // engine keeps the clock, and a later setNow shows at the next read.
    auto clock = now;
    setWallClock([clock]() { return clock->load(); });
    host = std::make_shared<HostRecorder>();
    HostBridge::setHost(host);
    screens_support::addGameSheets();
    KernelGame::sound_on = true;
    KernelGame::music_on = true;
    UserInfo::hasInit = false;  // its cache belongs to the last test's store
    resetRoundState();
}

// The map pointer does not own its scene, so it is dropped before the harness goes. The wall clock
// is taken away last, after the engine that could read it.
void MapTest::TearDown() {
    m_map = nullptr;
    HostBridge::setHost(nullptr);
    purchase::resetEconomyState();
    harness.reset();
    setWallClock(nullptr);
}

void MapTest::openMap() { openMapWith(""); }

// Gives the readable JSON from the source tree, so a test can change one setting and hand the text
// to openMapWith. A file that cannot be opened gives an empty string.
std::string MapTest::shippedConfig() {
    std::ifstream in(testkit::Harness::sourceDir() + "content/economy/e_c.json", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// May be called again within a test: the economy's state is reset while the harness and its store
// stay. An empty text takes the shipped file, and other text is written to a file of the test's
// own.
void MapTest::openMapWith(const std::string& configJson) {
    purchase::resetEconomyState();  // a new run: the store stays
    if (configJson.empty()) {
        purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    } else {
        const std::string path = harness->writablePath() + "test_config.json";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << ::BaseData::saveData(configJson.data(), static_cast<unsigned>(configJson.size()));
        // Closed before the economy reads the path, as the last bytes may still be in the stream's
        // buffer.
        out.close();
        purchaseAPI::initPurchaseSystem(path, "default1.png");
    }
    Scene* scene = LevelsScene::createScene();
    ASSERT_NE(scene, nullptr);
    Director::getInstance()->runWithScene(scene);
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<LevelsScene*>(child)) m_map = layer;
    ASSERT_NE(m_map, nullptr);
    harness->step();
}

// A missing node records a failure but does not stop the test, and null comes back. Callers that
// use the result directly need their own ASSERT; tap accepts null.
Node* MapTest::findIn(Node* root, const std::string& name) const {
    Node* node = root ? Utils::seekNodeByName(root, name) : nullptr;
    EXPECT_NE(node, nullptr) << "no node \"" << name << "\"";
    return node;
}

Node* MapTest::find(const std::string& name) const { return findIn(Director::getInstance()->getRunningScene(), name); }

// The middle is taken in the node's own space and then converted, so the position and scale of its
// parents count. A node of 100 x 40 gives the local point (50, 20).
Vec2 MapTest::centreOf(Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

void MapTest::tap(Node* node) {
    if (node) harness->tap(centreOf(node));
}

int MapTest::coins() const { return purchaseAPI::getCoinsCounts("coins"); }

// Replaces the balance instead of adding to it, and goes past the purchase calls, so no purchase
// is made on the way.
void MapTest::setCoins(int n) {
    purchase::StageFileUtils::saveIntegerDataToSD(purchase::VirtualCoinSystem::getSdKeyByKind("coins").c_str(), n);
}

std::vector<RecordedCall> MapTest::callsTo(const std::string& method) { return host->callsTo(method); }

// Counts exact file names among the effects the harness has recorded. Tests take a count first and
// compare with it later.
size_t MapTest::effectsPlayed(const std::string& file) const {
    size_t n = 0;
    for (const std::string& e : harness->audio().effectsPlayed())
        if (e == file) ++n;
    return n;
}

void MapTest::setNow(int year, int month, int day, int hour, int minute, int second) {
    now->store(localMoment(year, month, day, hour, minute, second));
}

void MapTest::addSeconds(long seconds) { now->store(now->load() + seconds); }

}  // namespace maptest
