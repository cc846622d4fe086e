/*
 * Builds a complete game around one dialog and drives it as a player would. SetUp starts the
 * engine, a fixed clock, a recording host and a new economy, and TearDown takes them down again
 * because most of that state is global. A test then fills the round through openStartDialog or
 * setRound, puts a scene on the stack, and acts on it with tap and the stepped clock. Results are
 * read from the running scene's nodes, the host's recorded calls and the played sounds. The round
 * state points into vectors owned by the fixture, so these must stay in place while a dialog uses
 * them.
 */
#include "screens/dialogs_fixture.h"

#include <cstdlib>

#include "GameScene.h"
#include "KernelGame.h"
#include "PauseScene.h"
#include "RoundState.h"
#include "TipScene.h"
#include "TopGame.h"
#include "Utils.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Transition.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"
#include "screens/screens_support.h"

using namespace engine;

namespace dialogs_test {

void DialogsTest::SetUp() {
    testkit::HarnessOptions options = screens_support::gameResources();
    // The harness comes first, since the sheets and the purchase system set up below need a
    // running engine.
    harness = std::make_unique<testkit::Harness>(options);
    // a fixed noon, so lives and share dates do not depend on when the test runs
    setWallClock([] { return static_cast<time_t>(1710504000); });
    screens_support::addGameSheets();
    host = std::make_shared<HostRecorder>();
    HostBridge::setHost(host);
    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    KernelGame::sound_on = true;
    KernelGame::music_on = true;
    resetRoundState();
}

void DialogsTest::TearDown() {
    // Scenes are dropped while the harness still exists and before the globals they may read are
    // reset. The harness itself goes last.
    Director::getInstance()->reset();
    resetRoundState();
    HostBridge::setHost(nullptr);
    purchase::resetEconomyState();
    setWallClock(nullptr);
    harness.reset();
}

void DialogsTest::openStartDialog(int n) {
    // When the level cannot be filled, the assertion returns here and no dialog is opened on an
    // empty round.
    ASSERT_TRUE(fillRoundState(n));
    show(TipScene::createScene());
}

void DialogsTest::setRound(int level, std::vector<_Target> list, std::vector<int> collected) {
    resetRoundState();
    targets = std::move(list);
    scores = collected;
    // Sized to one more than the number of targets, with missing counts set to 0: two targets with
    // {21} become {21, 0, 0}. Counts beyond that size are cut off.
    scores.resize(targets.size() + 1, 0);
    TopGame::m_level = level;
    // Each tenth level is a battle, so level 20 is one and level 5 is not.
    TopGame::m_battle = level % 10 == 0;
    // TopGame keeps bare pointers into the fixture's vectors. Resizing or reassigning either
    // vector afterwards would leave them dangling until setRound runs again.
    TopGame::m_targets = targets.data();
    TopGame::m_target_num = static_cast<int>(targets.size());
    TopGame::m_scores = scores.data();
    TopGame::m_moves = TopGame::m_init_moves = 20;
}

void DialogsTest::show(Scene* scene, float seconds) {
    Director* director = Director::getInstance();
    // The first scene has to be started and later ones take its place, so a test may call show
    // repeatedly without the stack growing.
    if (director->getSceneCount() == 0) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    advance(seconds);
}

void DialogsTest::pause() {
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    // The picture behind the pause dialog is drawn from the running scene, so it must be finished
    // before the new scene is pushed.
    texture->begin();
    running()->visit();
    texture->end();
    director->pushScene(PauseScene::scene(texture, true));
    advance(0.5f);
}

Scene* DialogsTest::running() const { return Director::getInstance()->getRunningScene(); }

std::string DialogsTest::top() const {
    Scene* scene = running();
    // The last child lies on top. An empty stack or a scene without children gives an empty name.
    if (!scene || scene->getChildren().empty()) return "";
    Node* layer = scene->getChildren().back();
    // The play layer carries no name of its own, so it is recognised by its class.
    if (layer->getName().empty() && dynamic_cast<GameScene*>(layer)) return "GameScene";
    return layer->getName();
}

size_t DialogsTest::scenes() const { return Director::getInstance()->getSceneCount(); }

// Without a running scene the lookup starts from null and returns null, so shown answers false and
// tap fails with its message.
Node* DialogsTest::find(const std::string& name) const { return Utils::seekNodeByName(running(), name); }

bool DialogsTest::shown(const std::string& name) const {
    Node* node = find(name);
    return node && node->isVisible();
}

void DialogsTest::tap(const std::string& name) {
    Node* node = find(name);
    ASSERT_NE(node, nullptr) << "no node \"" << name << "\" in the running scene (" << top() << ")";
    Size s = node->getContentSize();
    // The centre is given in the node's own coordinates and converted, so moved or scaled parents
    // are taken into account.
    harness->tap(node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
}

std::vector<RecordedCall> DialogsTest::calls(const std::string& method) const { return host->callsTo(method); }

int DialogsTest::effects(const std::string& file) const {
    int n = 0;
    // Paths are matched by their ending, so s_1.mp3 counts whatever its folder. The length test
    // comes first because the subtraction is unsigned and would wrap for a shorter path.
    for (const std::string& path : harness->audio().effectsPlayed())
        if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0) ++n;
    return n;
}

void DialogsTest::spendAllLives() {
    while (purchaseAPI::getCurLives() > 0) purchaseAPI::costOneLife();
}

void DialogsTest::startUnlimitedPeriod() {
    // The coins come first so that the purchase can be paid for; what is left over stays in the
    // balance.
    purchaseAPI::rewardCoins("coins", 1000);
    purchaseAPI::usePropsWithPurchase("UNLIMITED_LIFE");
}

// Moves the balance by the difference through the ordinary calls: from 100 to 30 costs 70, from 10
// to 30 rewards 20, and an equal balance calls neither.
void DialogsTest::setCoins(int coins) {
    int now = purchaseAPI::getCoinsCounts("coins");
    if (now > coins) purchaseAPI::costCoins("coins", now - coins);
    if (now < coins) purchaseAPI::rewardCoins("coins", coins - now);
}

std::string text(Node* node) {
    // A null node also ends up as "<no label>", so a missing label fails as a text mismatch
    // instead of a crash.
    auto* label = dynamic_cast<ui::TextBMFont*>(node);
    return label ? label->getString() : "<no label>";
}

}  // namespace dialogs_test
