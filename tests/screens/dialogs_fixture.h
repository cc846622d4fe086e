#pragma once
// The round dialogs on the game's own resources: a clean engine and economy per test,
// the sprite sheets loaded as the loading screen loads them, a host that records its
// calls, taps on named nodes of the running scene and a stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Level.h"
#include "foundation/HostRecorder.h"
#include "engine/Ref.h"
#include "engine/testing/Harness.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace dialogs_test {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills level n's round state and shows its start dialog, as the level map does.
    void openStartDialog(int n);
    // A round state of our own: level n with these targets (collected counts beside them).
    void setRound(int level, std::vector<_Target> targets, std::vector<int> collected = {});
    // Shows a scene as the only one on the stack and lets it settle.
    void show(engine::Scene* scene, float seconds = 0.5f);
    // Pushes the pause dialog over the running scene, as the play screen's pause button does.
    void pause();

    engine::Scene* running() const;
    // Name of the running scene's top layer ("TipScene", "GameScene", ...).
    std::string top() const;
    size_t scenes() const;
    engine::Node* find(const std::string& name) const;
    bool shown(const std::string& name) const;
    // Taps the middle of a named node of the running scene; fails the test when it is missing.
    void tap(const std::string& name);
    void step(int frames = 1) { harness->step(frames); }
    void advance(float seconds) { harness->advance(seconds); }

    // Host calls of one method, in order.
    std::vector<RecordedCall> calls(const std::string& method) const;
    int count(const std::string& method) const { return static_cast<int>(calls(method).size()); }
    int effects(const std::string& file) const;

    static void spendAllLives();
    static void startUnlimitedPeriod();
    static void setCoins(int coins);

    std::unique_ptr<engine::testkit::Harness> harness;
    std::shared_ptr<HostRecorder> host;
    std::vector<_Target> targets;
    std::vector<int> scores;
};

// The text of a bitmap-font label; "<no label>" for any other node.
std::string text(engine::Node* node);

}  // namespace dialogs_test
