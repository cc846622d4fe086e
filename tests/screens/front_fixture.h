#pragma once
// The way into the game under test: a clean engine on the build's real resources (the
// loading screen's pictures, the sheets, the level table), a fresh store, the economy
// started as the application starts it, and the stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/testing/Harness.h"

class LevelsScene;
namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace front_test {

class FrontTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the loading screen registers, for tests that start past it.
    static void loadSheets();
    // Stores: the current level, the marker level and a level's stars.
    static void storeProgress(int current, int click);
    static void storeStars(int level, int stars);
    // Runs a new level map as the running scene (one frame stepped) and returns its layer.
    LevelsScene* openMap();
    // The layer of the running scene (its first child), as T; null when it is another screen.
    template <typename T>
    static T* runningLayer();
    static std::string runningName();

    // A point of island `island`'s content in design coordinates.
    engine::Vec2 onIsland(LevelsScene* map, int island, const engine::Vec2& local) const;
    // Where level n's button sits on the screen.
    engine::Vec2 buttonOnScreen(LevelsScene* map, int level) const;

    void step(int frames = 1) { harness->step(frames); }
    void advance(float seconds) { harness->advance(seconds); }

    std::unique_ptr<engine::testkit::Harness> harness;
};

}  // namespace front_test

#include "front_fixture_inl.h"
