// The way into the game: from the application's launch to the level map on screen
// (every preloaded picture decoded, the home screen's 2 s run as game time), the
// map's build with its 100 buttons, and one frame while the carousel travels.
// Peak resident memory at the map is reported as a counter (MiB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "AppDelegate.h"
#include "KernelGame.h"
#include "Level.h"
#include "LevelsScene.h"
#include "LoadingScene.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "purchase/EconomyState.h"
#ifdef QUILL_BENCH_OFFSCREEN
#include <SDL.h>

#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlRenderer.h"
#endif

using namespace engine;

namespace {

// <build>/Resources when this program is <build>/bench/bench_front_map.
std::string resources() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : "./bench/x";
    dir = dir.substr(0, dir.rfind('/'));
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/Resources/";
}

testkit::HarnessOptions options() {
    testkit::HarnessOptions o;
    o.resourceRoot = resources();
    o.resolutionOrder = {"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"};
    o.waitForLoader = false;  // the loader runs at its own pace, as in the game
    o.frameSize = Size(800, 1280);
    return o;
}

double peakResidentMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

bool mapRunning() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() && dynamic_cast<LevelsScene*>(scene->getChildren().front());
}

// Draws nothing but wants every picture's pixels, as a window's renderer does: the
// pictures are decoded while the frames stay cheap (the map is drawn once at the end).
struct DecodingNullRenderer : NullRenderer {
    bool needsPixels() const override { return true; }
};

void loadSheets() {
    for (const char* s : {"animation_1", "animation_2", "animation_3", "flowers", "ui", "UiSmall1"})
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(s) + ".plist", std::string(s) + ".png");
}

// The pictures as the loading screen leaves them: decoded or with their sizes alone.
void preloadAsLoadingScreen() {
    const std::set<std::string> decoded = LoadingScene::decodedAhead();
    for (int i = 0; i < LoadingScene::kPreloadCount; ++i) {
        const char* name = LoadingScene::kPreloads[i];
        Director::getInstance()->getTextureCache()->addImage(
            name, decoded.count(name) ? TextureCache::Read::PIXELS : TextureCache::Read::SIZE);
    }
}

}  // namespace

// Launch, frames of 1/60 s as fast as the machine runs them until the map runs, then the
// map drawn once (offscreen when the SDL backend is there). Pictures are decoded anew
// each time (the caches are dropped), on the texture cache's loader.
static void BM_StartToMap(benchmark::State& state) {
    testkit::Harness h(options());
    static AppDelegate* app = new AppDelegate();
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Director::getInstance()->reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        purchase::resetEconomyState();
        Level::resetLevelsForTest();
        Director::getInstance()->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 800, 1280)));
        Director::getInstance()->getOpenGLView()->setFrameSize(800, 1280);
#ifdef QUILL_BENCH_OFFSCREEN
        sdl::OffscreenRenderer offscreen(800, 1280);
#endif
        Director::getInstance()->setRenderer(std::make_shared<DecodingNullRenderer>());
        state.ResumeTiming();

        app->applicationDidFinishLaunching();
        frames = 0;
        double give_up = wallTimeSeconds() + 60;
        while (!mapRunning() && wallTimeSeconds() < give_up) {
            Director::getInstance()->mainLoop(1.0f / 60);
            ++frames;
        }
#ifdef QUILL_BENCH_OFFSCREEN
        offscreen.attach();
        offscreen.drawRunningScene();
        offscreen.detach();
#endif
        state.PauseTiming();
        if (!mapRunning()) state.SkipWithError("the map never came");
        Director::getInstance()->getTextureCache()->waitForAsyncLoads();
        Director::getInstance()->mainLoop(1.0f / 60);  // the two late completions
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["textures"] = static_cast<double>(Director::getInstance()->getTextureCache()->getTextureCount());
    state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_StartToMap)->Unit(benchmark::kMillisecond)->Iterations(5);

// Building a new map layer (100 buttons, six islands, clouds, marker) from warm caches.
static void BM_MapBuild(benchmark::State& state) {
    testkit::Harness h(options());
    purchase::resetEconomyState();
    loadSheets();
    preloadAsLoadingScreen();
    RefPtr<Scene> warm(LevelsScene::createScene());
    for (auto _ : state) {
        RefPtr<Scene> scene(LevelsScene::createScene());
        benchmark::DoNotOptimize(scene.get());
    }
}
BENCHMARK(BM_MapBuild)->Unit(benchmark::kMicrosecond);

#ifdef QUILL_BENCH_OFFSCREEN
// The map's first frames as a window shows them: the pictures decoded as the loading screen
// leaves them, the map built, then its first ten frames drawn by a window's renderer (one
// that presents; here into a surface, with SDL's software renderer) or by the offscreen
// one. Each run starts from freshly decoded pictures and a new renderer, so every picture
// the map shows is uploaded in these frames. Counters: the first frame alone (ms) and the
// peak resident memory (MiB).
static void mapFirstFrames(benchmark::State& state, bool window) {
    testkit::Harness h(options());
    purchase::resetEconomyState();
    Director* d = Director::getInstance();
    d->getOpenGLView()->setFrameSize(800, 1280);
    double first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->reset();
        d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 800, 1280)));
        d->getOpenGLView()->setFrameSize(800, 1280);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        d->getTextureCache()->removeAll();
        std::unique_ptr<sdl::OffscreenRenderer> offscreen;
        std::shared_ptr<sdl::SdlRenderer> renderer;
        if (window) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 1280, 32, SDL_PIXELFORMAT_RGBA32);
            renderer = std::make_shared<sdl::SdlRenderer>(SDL_CreateSoftwareRenderer(surface), true, surface);
            d->setRenderer(renderer);
        } else {
            offscreen = std::make_unique<sdl::OffscreenRenderer>(800, 1280);
            offscreen->attach();
        }
        loadSheets();
        preloadAsLoadingScreen();
        state.ResumeTiming();

        d->runWithScene(LevelsScene::createScene());
        auto t0 = std::chrono::steady_clock::now();
        d->mainLoop(1.0f / 60);
        first = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (int i = 1; i < 10; ++i) d->mainLoop(1.0f / 60);

        state.PauseTiming();
        if (offscreen) offscreen->detach();
        d->setRenderer(nullptr);
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] = first * 1000;
    state.counters["peak_MiB"] = peakResidentMiB();
}
static void BM_MapFirstFramesWindow(benchmark::State& state) { mapFirstFrames(state, true); }
static void BM_MapFirstFramesOffscreen(benchmark::State& state) { mapFirstFrames(state, false); }
BENCHMARK(BM_MapFirstFramesWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MapFirstFramesOffscreen)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

// One frame while the islands travel back and forth between the ends (headless:
// actions, the carousel's placement, scaling and fades; and drawn offscreen).
static void carouselFrame(benchmark::State& state, bool draw) {
    testkit::Harness h(options());
    purchase::resetEconomyState();
    loadSheets();
    Director* d = Director::getInstance();
    d->getOpenGLView()->setFrameSize(800, 1280);
#ifdef QUILL_BENCH_OFFSCREEN
    std::unique_ptr<sdl::OffscreenRenderer> offscreen;
    if (draw) {
        offscreen = std::make_unique<sdl::OffscreenRenderer>(800, 1280);
        offscreen->attach();
    }
#endif
    if (!draw) d->setRenderer(std::make_shared<NullRenderer>());
    d->runWithScene(LevelsScene::createScene());
    d->mainLoop(1.0f / 60);
    auto* map = dynamic_cast<LevelsScene*>(d->getRunningScene()->getChildren().front());
    int target = 4;
    for (auto _ : state) {
        if (map->m_pending_move.y == 0) {
            map->moveToFront(target);
            target = 4 - target;
        }
        d->mainLoop(1.0f / 60);
    }
#ifdef QUILL_BENCH_OFFSCREEN
    if (offscreen) offscreen->detach();
#endif
}
static void BM_CarouselFrameHeadless(benchmark::State& state) { carouselFrame(state, false); }
BENCHMARK(BM_CarouselFrameHeadless)->Unit(benchmark::kMicrosecond);
#ifdef QUILL_BENCH_OFFSCREEN
static void BM_CarouselFrameDrawn(benchmark::State& state) { carouselFrame(state, true); }
BENCHMARK(BM_CarouselFrameDrawn)->Unit(benchmark::kMicrosecond);
#endif
