#pragma once
// The level map on a clean engine and economy: the shipped resources, sheets and
// configuration, a recorder in the host's place, a wall clock the test sets, a
// stepped frame clock.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "LevelsScene.h"
#include "engine/Geometry.h"
#include "engine/testing/Harness.h"
#include "foundation/HostRecorder.h"

namespace maptest {

class MapTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the economy on the shipped configuration, then opens the map.
    void openMap();
    // The same on a configuration of the test's own (readable JSON), e.g. with a system switched off.
    void openMapWith(const std::string& configJson);
    static std::string shippedConfig();
    LevelsScene* map() const { return m_map; }

    engine::Node* find(const std::string& name) const;
    engine::Node* findIn(engine::Node* root, const std::string& name) const;
    static engine::Vec2 centreOf(engine::Node* node);
    void tap(engine::Node* node);
    void tap(const std::string& name) { tap(find(name)); }

    int coins() const;
    void setCoins(int n);
    std::vector<RecordedCall> callsTo(const std::string& method);
    size_t effectsPlayed(const std::string& file) const;
    void setNow(int year, int month, int day, int hour, int minute, int second);
    void addSeconds(long seconds);

    std::unique_ptr<engine::testkit::Harness> harness;
    std::shared_ptr<HostRecorder> host;
    std::shared_ptr<std::atomic<time_t>> now;
    LevelsScene* m_map = nullptr;
};

}  // namespace maptest
