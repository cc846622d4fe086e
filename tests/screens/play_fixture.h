#pragma once
// A play screen of a shipped level on the build's own sheets and scene files, with a
// fresh economy, recorded sound and a stepped clock; touches go through the engine's
// event dispatch at cell coordinates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Box.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"
#include "engine/ui/TextBMFont.h"

namespace playtest {

class PlayScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The window's frame: 400 x 640 is the desktop's (visible width 800), 360 x 640 a 9:16
    // phone's (visible width 720). A test that wants another sets it before SetUp runs.
    engine::Size frame{400, 640};

    // Fills the round state of shipped level n and runs its play screen.
    void openLevel(int n);
    // Runs a play screen on the round state as it stands.
    void openPrepared();
    void step(int frames = 1) { harness->step(frames); }
    void advance(float seconds) { harness->advance(seconds); }

    Box* at(int row, int col) const { return KernelGame::boxAt(row, col); }
    // Puts a piece of this type in the cell, at rest.
    Box* put(int row, int col, int type);
    // The centre of a cell, and of a slot's icon, in touch (world) coordinates.
    engine::Vec2 cellPoint(int row, int col) const;
    engine::Vec2 iconPoint(int slot) const;
    // Steps until the player may touch the board again; false when the round left play.
    bool waitForTurn(float limit = 60);
    bool idle() const;
    // A piece that stands with both of its neighbours in the four directions.
    bool findInnerCell(int* row, int* col) const;
    // The running scene's top layer is of type T.
    template <typename T>
    T* runningLayer() const;
    engine::Node* hud(const std::string& name) const;
    std::string text(const std::string& name) const;
    bool shown(const std::string& name) const;
    int logged(const std::string& fragment) const;

    std::unique_ptr<engine::testkit::Harness> harness;
    GameScene* screen = nullptr;
    KernelGame* board = nullptr;
    TopGame* top = nullptr;
};

template <typename T>
T* PlayScreenTest::runningLayer() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (T* t = dynamic_cast<T*>(child)) return t;
    }
    return nullptr;
}

// The named animation whose range a timeline plays or last played; "" for none.
std::string animationShown(const engine::ActionTimeline* timeline);

}  // namespace playtest
