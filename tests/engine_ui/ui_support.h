#pragma once
// Shared by the scene-file, widget, timeline and tile-map tests.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"

namespace uitest {

inline engine::testkit::HarnessOptions fixtureOptions() {
    engine::testkit::HarnessOptions o;
    o.resourceRoot = engine::testkit::Harness::sourceDir() + "tests/engine_ui/fixtures/";
    return o;
}

// Keeps every quad and rectangle it is asked to draw.
class RecordingRenderer : public engine::Renderer {
public:
    void drawQuad(const engine::QuadCommand& c) override { quads.push_back(c); }
    void drawSolidRect(const engine::Rect&, const engine::AffineTransform&, const engine::Color4B&) override {}
    std::vector<engine::QuadCommand> quads;
};

// A clean engine with the fixtures folder as the resource root, the test
// sheet loaded and a running scene to put nodes in.
class UiTest : public ::testing::Test {
protected:
    UiTest() : harness(fixtureOptions()) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        harness.step();
    }

    // Writes a file into the test's writable folder and gives its full path.
    std::string writeFile(const std::string& name, const std::string& content) {
        std::string path = harness.writablePath() + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The quads `node` draws, in its parent's space as if the parent sat at the origin.
    std::vector<engine::QuadCommand> drawn(engine::Node* node) {
        RecordingRenderer r;
        node->visit(&r, engine::AffineTransform::IDENTITY);
        return r.quads;
    }

    engine::testkit::Harness harness;
    engine::Scene* scene = nullptr;
};

}  // namespace uitest
