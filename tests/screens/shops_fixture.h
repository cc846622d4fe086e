#pragma once
// The shops and the settings dialog on a clean engine and economy: the shipped resources
// and configuration, a recorder in the host's place, a plain scene beneath, a stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "foundation/HostRecorder.h"

namespace shopstest {

class ShopsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new engine, store and economy within the same test (for tables of cases).
    void fresh() {
        TearDown();
        SetUp();
    }
    // Starts the economy; `configJson` replaces the shipped configuration when given.
    void startEconomy(const std::string& configJson = "");
    // The shipped economy configuration (readable JSON).
    static std::string shippedConfig();

    // Pushes `scene` over the running one through a 0 s fade, as the openers do, and lets
    // the pop-in and the buttons' wobble finish.
    void open(engine::Scene* scene);
    // The node of that name in the running scene; fails the test when there is none.
    engine::Node* find(const std::string& name) const;
    engine::Node* findOrNull(const std::string& name) const;
    // The middle of a node on the screen, in design points.
    static engine::Vec2 centreOf(engine::Node* node);
    void tap(const std::string& name);

    int coins() const;
    void setCoins(int n);
    size_t scenes() const;
    engine::Scene* running() const;
    // Host calls of one method, in order.
    std::vector<RecordedCall> callsTo(const std::string& method);
    // The store's answer from its own thread, then the frames that hand it over.
    void answerPurchase(const char* productId, bool ok);
    size_t effectsPlayed(const std::string& file) const;

    std::unique_ptr<engine::testkit::Harness> harness;
    std::shared_ptr<HostRecorder> host;
    engine::RefPtr<engine::Scene> base;  // the opener's scene beneath
};

}  // namespace shopstest
