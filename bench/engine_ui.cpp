// Scene files, timelines and tile maps: load and per-frame costs at the sizes the game uses
// (a play screen of a few hundred nodes, boards of up to 22 x 22 tiles).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

using namespace engine;

// Found from the path this source was compiled under: bench/engine_ui.cpp gives
// bench/../tests/engine_ui/fixtures/. Without a slash, rfind returns npos, the + 1 wraps to 0 and
// the path starts at the working directory.
std::string fixtures() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "../tests/engine_ui/fixtures/";
}

testkit::HarnessOptions options() {
    testkit::HarnessOptions o;
    o.resourceRoot = fixtures();
    return o;
}

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the caller gets the path.
std::string write(const testkit::Harness& h, const std::string& name, const std::string& text) {
    std::string path = h.writablePath() + name;
    std::ofstream(path) << text;
    return path;
}

// A screen of `slots` groups, each with a button, two labels, two sprites and a scale track.
std::string bigScene(int slots) {
    std::string s = R"({ "root": { "size": [800, 1280], "children": [)";
    for (int i = 0; i < slots; ++i) {
        std::string n = std::to_string(i);
        s += R"({ "name": "prop)" + n + R"(", "position": [)" + std::to_string(i * 10) + R"(, 100], "children": [
            { "kind": "Button", "name": "btn", "normal": "star.png", "pressed": "star_big.png" },
            { "kind": "TextBMFont", "name": "num", "font": "digits.fnt", "text": ")" +
             n + R"(" },
            { "kind": "TextBMFont", "name": "price", "font": "digits.fnt", "text": "120" },
            { "kind": "Sprite", "name": "icon", "frame": "eye_1.png",
              "timeline": { "scale": [[0, 1], [30, 1.2], [60, 1]], "frame": [[0, "eye_1.png"], [30, "eye_2.png"]] } },
            { "kind": "Sprite", "name": "glass_ball", "file": "bar.png" } ] },)";
    }
    // The animation covers frames 0 to 60, the same span as the icons' scale keys, which begin and
    // end at 1, so a looped play has no jump in scale.
    s += R"(] }, "animations": [{ "name": "pulse", "start": 0, "end": 60 }] })";
    return s;
}

std::string bigMap() {
    const int w = 22, h = 22;
    std::string data;
    // Tile ids run 1, 2, 3, 4, 1 and so on, never 0, which a TMX map reads as an empty cell. The
    // comma is left out after the last tile, i = 483.
    for (int i = 0; i < w * h; ++i) data += std::to_string(1 + i % 4) + (i + 1 < w * h ? "," : "");
    std::string objects;
    for (int i = 0; i < 60; ++i) {
        // Objects sit at the centres of 8-unit tiles, 20 to a row, with names from 35 to 39:
        // object 59 is named 39 and stands at (156, 20).
        objects += "<object name=\"" + std::to_string(35 + i % 5) + "\" x=\"" + std::to_string(8 * (i % 20) + 4) +
                   "\" y=\"" + std::to_string(8 * (i / 20) + 4) + "\"/>\n";
    }
    return R"(<map orientation="orthogonal" width="22" height="22" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="cells" tilewidth="8" tileheight="8" spacing="1" margin="1"><image source="tiles.png"/></tileset>
 <layer name="board" width="22" height="22"><data encoding="csv">)" +
           data + R"(</data></layer>
 <objectgroup name="object">)" +
           objects + "</objectgroup>\n</map>\n";
}

void BM_LoadSceneFile(benchmark::State& state) {
    testkit::Harness h(options());
    // Registered before any scene is loaded, because the icons and their frame tracks name sprite
    // frames and not picture files.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    std::string path = write(h, "big.csb", bigScene(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        Node* root = SceneFile::createNode(path);
        benchmark::DoNotOptimize(root);
        // Nothing retains the new tree, so emptying the pool frees it here. The time per pass thus
        // covers building and destroying, and trees do not pile up over the iterations.
        AutoreleasePool::getInstance().clear();
    }
    // Each slot makes six nodes, the group and its five children, and the root adds one: 37 nodes
    // for 6 slots, 301 for 50.
    state.SetLabel(std::to_string(state.range(0) * 6 + 1) + " nodes");
}
BENCHMARK(BM_LoadSceneFile)->Arg(6)->Arg(50);

void BM_TimelineFrame(benchmark::State& state) {
    testkit::Harness h(options());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    std::string path = write(h, "big.csb", bigScene(50));
    // The tree is in no scene, so this reference is what keeps it alive while the timeline changes
    // its sprites.
    RefPtr<Node> root(SceneFile::createNode(path));
    ActionTimeline* tl = SceneFile::createTimeline(path);
    root->runAction(tl);
    tl->play("pulse", true);
    // Stepped by hand and not through the director, so the time holds the tracks' work without a
    // scene's frame around it.
    for (auto _ : state) tl->step(1.0f / 60);
    state.SetLabel("50 animated sprites, 2 tracks each");
}
BENCHMARK(BM_TimelineFrame);

void BM_LoadTileMap(benchmark::State& state) {
    testkit::Harness h(options());
    std::string path = write(h, "big.tmx", bigMap());
    for (auto _ : state) {
        TMXTiledMap* map = TMXTiledMap::create(path);
        benchmark::DoNotOptimize(map);
        // Frees the map just loaded, so its destruction is part of the time measured.
        AutoreleasePool::getInstance().clear();
    }
    state.SetLabel("22 x 22 CSV, 60 objects");
}
BENCHMARK(BM_LoadTileMap);

void BM_DrawTileMap(benchmark::State& state) {
    testkit::Harness h(options());
    std::string path = write(h, "big.tmx", bigMap());
    RefPtr<TMXTiledMap> map(TMXTiledMap::create(path));
    NullRenderer renderer;
    // Visited directly with a renderer that draws nothing: the time is that of walking the map and
    // handing over its tiles.
    for (auto _ : state) map->visit(&renderer, AffineTransform::IDENTITY);
    // 22 x 22 = 484, as bigMap leaves no cell empty.
    state.SetLabel("484 quads");
}
BENCHMARK(BM_DrawTileMap);

}  // namespace
