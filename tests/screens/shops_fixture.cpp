/*
 * Gives the shop tests a small running game and the steps they are written in: open a screen, find
 * a node, tap it, read the coins. SetUp creates the harness, puts a recorder in the host's place
 * and runs a plain scene, so a shop pushed by open makes the scene count 2. The economy is left to
 * the tests, which call startEconomy themselves, some with a changed configuration. Lookups search
 * the running scene, so a screen has to be opened before its nodes are found or tapped.
 */
#include "screens/shops_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BaseData.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Transition.h"
#include "purchase/EconomyState.h"
#include "purchase/StageFileUtils.h"
#include "purchase/VirtualCoinSystem.h"
#include "purchase/purchaseAPI.h"
#include "screens/screens_support.h"
#include "Utils.h"

using namespace engine;

namespace shopstest {

void ShopsTest::SetUp() {
    // The economy's state is reset here and again in TearDown, so neither an earlier test nor this
    // one leaks coins or lives into the next.
    purchase::resetEconomyState();
    testkit::HarnessOptions options = screens_support::gameResources();
    harness = std::make_unique<testkit::Harness>(options);
    host = std::make_shared<HostRecorder>();
    HostBridge::setHost(host);
    // These are static members that outlive a test, so they are set each time and not assumed.
    KernelGame::sound_on = true;
    KernelGame::music_on = true;
    TopGame::m_level = 1;
    TopGame::m_battle = false;
    base = Scene::create();
    base->setName("opener");
    Director::getInstance()->runWithScene(base.get());
    harness->step();
}

void ShopsTest::TearDown() {
    // The host, the opener and the economy go while the engine still exists; the harness is
    // destroyed last.
    HostBridge::setHost(nullptr);
    base = nullptr;
    purchase::resetEconomyState();
    harness.reset();
}

std::string ShopsTest::shippedConfig() {
    std::ifstream in(testkit::Harness::sourceDir() + "content/economy/e_c.json", std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened gives an empty string here, not an error.
    ss << in.rdbuf();
    return ss.str();
}

void ShopsTest::startEconomy(const std::string& configJson) {
    if (configJson.empty()) {
        purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
        return;
    }
    const std::string path = harness->writablePath() + "test_config.json";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ::BaseData::saveData(configJson.data(), static_cast<unsigned>(configJson.size()));
    // Closing writes out what is still buffered. Otherwise the file could be incomplete when
    // initPurchaseSystem is given its path.
    out.close();
    purchaseAPI::initPurchaseSystem(path, "default1.png");
}

void ShopsTest::open(Scene* scene) {
    Director::getInstance()->pushScene(TransitionFade::create(0, scene));
    harness->advance(0.8f);
}

Node* ShopsTest::findOrNull(const std::string& name) const { return Utils::seekNodeByName(running(), name); }

Node* ShopsTest::find(const std::string& name) const {
    Node* node = findOrNull(name);
    // EXPECT records the failure but goes on, so a miss still returns null and the caller has to
    // check before using the node.
    EXPECT_NE(node, nullptr) << "no node \"" << name << "\" in the running scene";
    return node;
}

Vec2 ShopsTest::centreOf(Node* node) {
    // The middle is taken in the node's own coordinates and then converted, so position and scale
    // of the node and its parents count. A node of 200 by 80 gives the local point (100, 40).
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

void ShopsTest::tap(const std::string& name) {
    if (Node* node = find(name)) harness->tap(centreOf(node));
}

int ShopsTest::coins() const { return purchaseAPI::getCoinsCounts("coins"); }

void ShopsTest::setCoins(int n) {
    // Writes the stored number directly, so setting a balance is no purchase and makes no credit.
    purchase::StageFileUtils::saveIntegerDataToSD(purchase::VirtualCoinSystem::getSdKeyByKind("coins").c_str(), n);
}

size_t ShopsTest::scenes() const { return Director::getInstance()->getSceneCount(); }

Scene* ShopsTest::running() const { return Director::getInstance()->getRunningScene(); }

std::vector<RecordedCall> ShopsTest::callsTo(const std::string& method) { return host->callsTo(method); }

void ShopsTest::answerPurchase(const char* productId, bool ok) {
    HostRecorder::answerPurchase(productId, ok);
    harness->step(3);
}

size_t ShopsTest::effectsPlayed(const std::string& file) const {
    size_t n = 0;
    // Counts since the harness was created, by exact file name. To check a single tap, compare
    // with the count taken before it.
    for (const std::string& e : harness->audio().effectsPlayed())
        if (e == file) ++n;
    return n;
}

}  // namespace shopstest
