// The play screen: setting it up (scene files, board, first frame) for a small and a
// 9 x 9 level, and the CPU of one frame of a running round with every animation of the
// screen (mascot, battle pet, clouds, booster bar refresh), headless and drawn offscreen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "GameScene.h"
#include "KernelGame.h"
#include "LoadingScene.h"
#include "RoundState.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlRenderer.h"

using namespace engine;

namespace {

// An unset or empty QUILL_RESOURCES falls back to Resources under the working directory.
std::string resources() {
    const char* env = std::getenv("QUILL_RESOURCES");
    return env && *env ? env : "Resources";
}

// The harness comes first, since the sheets and purchase files are given by bare names and are
// looked up through its resource root and search order. The caller must keep the returned pointer
// for as long as it uses the engine.
std::unique_ptr<testkit::Harness> openGame() {
    testkit::HarnessOptions options;
    options.resourceRoot = resources();
    options.resolutionOrder = {"altas/", "bg/", "data/", "font/", "map/", "mp3/", "scenes/", "ui_small2/"};
    auto h = std::make_unique<testkit::Harness>(options);
    for (const char* sheet : {"flowers.plist", "animation_1.plist", "animation_2.plist", "animation_3.plist",
                              "ui.plist", "UiSmall1.plist"}) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // Cleared before the purchase system starts, so each benchmark begins from the same economy
    // state.
    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    return h;
}

// The round state is filled before the scene is created, as on the way in from the level map. Only
// the first call has no running scene and needs runWithScene; later ones replace the screen
// before. The closing frame lets the director take up the new scene, so its first frame counts as
// set-up.
void startLevel(int level) {
    fillRoundState(level);
    Director* d = Director::getInstance();
    Scene* scene = GameScene::createScene();
    if (d->getRunningScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
}

}  // namespace

static void BM_PlayScreenSetUp(benchmark::State& state) {
    auto h = openGame();
    int level = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    d->setRenderer(std::make_shared<NullRenderer>());
    // One start outside the timing takes the first-use loads, and makes every timed pass a
    // replacement of a running play screen.
    startLevel(level);
    for (auto _ : state) {
        // The same seed on each pass gives the same random draws, so the passes do equal work.
        srand48(1);
        startLevel(level);
    }
    state.SetLabel(std::to_string(static_cast<int>(KernelGame::getKernelGame()->getRow())) + "x" +
                   std::to_string(static_cast<int>(KernelGame::getKernelGame()->getCol())) + " level " +
                   std::to_string(level));
    resetRoundState();
}
BENCHMARK(BM_PlayScreenSetUp)->Arg(1)->Arg(97)->Unit(benchmark::kMillisecond);

// A battle level after its overview: the pet, the mascot and the clouds all move.
// Drawn: offscreen, or by a window's renderer (one that presents; here into a surface).
enum class Drawn { no, offscreen, window };

static void roundFrames(benchmark::State& state, Drawn drawn) {
    auto h = openGame();
    Director* d = Director::getInstance();
    std::unique_ptr<sdl::OffscreenRenderer> picture;
    if (drawn == Drawn::offscreen) {
        picture = std::make_unique<sdl::OffscreenRenderer>();
        picture->attach();
    } else if (drawn == Drawn::window) {
        Size frame = d->getOpenGLView()->getFrameSize();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
            0, static_cast<int>(frame.width), static_cast<int>(frame.height), 32, SDL_PIXELFORMAT_RGBA32);
        d->setRenderer(std::make_shared<sdl::SdlRenderer>(SDL_CreateSoftwareRenderer(surface), true, surface));
    } else {
        d->setRenderer(std::make_shared<NullRenderer>());
    }
    srand48(2);
    startLevel(static_cast<int>(state.range(0)));
    for (int i = 0; i < 60 * 5; ++i) d->mainLoop(1.0f / 60);
    if (GameScene* screen = GameScene::getGameScene()) screen->showGirlAnimation(GIRL_HAPPY);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.SetItemsProcessed(state.iterations());
    if (drawn == Drawn::window) d->setRenderer(nullptr);
    resetRoundState();
}

static void BM_PlayRoundFrameHeadless(benchmark::State& state) { roundFrames(state, Drawn::no); }
static void BM_PlayRoundFrameOffscreen(benchmark::State& state) { roundFrames(state, Drawn::offscreen); }
static void BM_PlayRoundFrameWindow(benchmark::State& state) { roundFrames(state, Drawn::window); }
BENCHMARK(BM_PlayRoundFrameHeadless)->Arg(10)->Arg(97)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayRoundFrameOffscreen)->Arg(10)->Arg(97)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayRoundFrameWindow)->Arg(10)->Arg(97)->Unit(benchmark::kMicrosecond);

// The play screen's opening frame drawn by a window's renderer (into a surface), from the
// pictures as the loading screen leaves them: 0, every one decoded (as it did before it
// decoded only what the home screen and the map open with); 1, as it does now: the screen
// built just before the frame, which waits for the decodes its sprites started; 2, built
// 0.1 s before, as the first half of the fade into it gives. Counter: that frame alone
// (ms), the last run's.
static void BM_PlayScreenOpenWindow(benchmark::State& state) {
    testkit::HarnessOptions options;
    options.resourceRoot = resources();
    options.resolutionOrder = {"altas/", "bg/", "data/", "font/", "map/", "mp3/", "scenes/", "ui_small2/"};
    testkit::Harness h(options);
    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    Director* d = Director::getInstance();
    const bool all = state.range(0) == 0;
    const std::set<std::string> decoded = LoadingScene::decodedAhead();
    double first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache* cache = d->getTextureCache();
        cache->removeAll();
        Size frame = d->getOpenGLView()->getFrameSize();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
            0, static_cast<int>(frame.width), static_cast<int>(frame.height), 32, SDL_PIXELFORMAT_RGBA32);
        d->setRenderer(std::make_shared<sdl::SdlRenderer>(SDL_CreateSoftwareRenderer(surface), true, surface));
        auto readFor = [&](const std::string& name) {
            return all || decoded.count(name) ? TextureCache::Read::PIXELS : TextureCache::Read::SIZE;
        };
        for (int i = 0; i < LoadingScene::kPreloadCount; ++i)
            cache->addImage(LoadingScene::kPreloads[i], readFor(LoadingScene::kPreloads[i]));
        for (const char* sheet : LoadingScene::kSheets) {
            std::string picture = std::string(sheet) + ".png";
            if (!cache->getTextureForKey(picture)) cache->addImage(picture, readFor(picture));
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist", picture);
        }
        fillRoundState(10);
        srand48(2);
        Scene* scene = GameScene::createScene();
        if (d->getRunningScene()) d->replaceScene(scene);
        else d->runWithScene(scene);
        if (state.range(0) == 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        d->mainLoop(1.0f / 60);
        first = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        state.PauseTiming();
        d->setRenderer(nullptr);
        resetRoundState();
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] = first * 1000;
}
BENCHMARK(BM_PlayScreenOpenWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
