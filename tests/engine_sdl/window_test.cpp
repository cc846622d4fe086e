// The window and the two runners, on SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/sdl/DesktopApp.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/testing/Harness.h"
#include "SdlTestSupport.h"

using engine::Color4B;
using engine::Director;
using engine::sdl::SdlWindowBackend;
using engine::testkit::Harness;

namespace {

// Drives an SDL window and the windowed and headless runners under dummy drivers, which SetUp
// selects before a test body opens anything. The tests share one pattern: a scene goes to the
// Director, frames are stepped or a whole loop is run, and then the Director's state and the hook
// counters are read. A loop ends in one of two ways: a quit event, which calls the background
// hook, or the Director ending, which does not. Opening puts a renderer into the Director and
// closing takes it out again, so several tests finish by checking that it is null.
class Window : public ::testing::Test {
protected:
    void SetUp() override { sdltest::useDummyDrivers(); }

    // A scene that turns red and, from `endAfter` frames on, ends the program.
    static engine::Scene* redScene(int endAfter = 0) {
        // The counter lives behind a shared pointer because the scheduled lambda outlives this
        // call and cannot change a plain captured int. With endAfter 3 the callback counts 1, 2, 3
        // and ends the Director on its third run; with 0 nothing is scheduled and the scene never
        // ends by itself.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255)));
        if (endAfter > 0) {
            auto frames = std::make_shared<int>(0);
            scene->schedule(
                [frames, endAfter](float) {
                    if (++*frames >= endAfter) Director::getInstance()->end();
                },
                0, "end");
        }
        return scene;
    }

    Harness harness;
    int backgrounds = 0, foregrounds = 0;
    // The lambdas count into the fixture, so a test sees how often a hook ran, not just that it
    // did. The third hook is left empty.
    engine::sdl::LifecycleHooks hooks{[this] { ++backgrounds; }, [this] { ++foregrounds; }, nullptr};
};

TEST_F(Window, TakesTitleAndSizeFromTheViewAndDraws) {
    SdlWindowBackend window(hooks);
    ASSERT_TRUE(window.open());
    int w = 0, h = 0;
    SDL_GetWindowSize(window.getWindow(), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 640);
    EXPECT_STREQ(SDL_GetWindowTitle(window.getWindow()), "test");
    EXPECT_TRUE(SDL_GetWindowFlags(window.getWindow()) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(Director::getInstance()->getRenderer(), window.getRenderer().get());

    Director::getInstance()->runWithScene(redScene());
    EXPECT_TRUE(window.step(1.0f / 60));
    engine::Image shown;
    ASSERT_TRUE(window.getRenderer()->readPixels(shown));
    ASSERT_EQ(shown.width, 400);
    // The point (200, 320) is the middle of the 400 by 640 picture, well away from edges where
    // scaling or borders could alter the colour.
    EXPECT_TRUE(sdltest::near(sdltest::pixel(shown, 200, 320), Color4B(255, 0, 0, 255)));

    window.close();
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
}

TEST_F(Window, OpenedHiddenItTakesTheViewTheGameMakesWhenShown) {
    // The fixture starts with a view in place, as the previous test relies on, so it is removed
    // first to imitate a window opened before the game has launched.
    Director::getInstance()->setOpenGLView(nullptr);
    SdlWindowBackend window(hooks);
    ASSERT_TRUE(window.open(engine::sdl::WindowOptions(), false));
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr) << "the game's launch makes the view";
    EXPECT_FALSE(SDL_GetWindowFlags(window.getWindow()) & SDL_WINDOW_SHOWN);

    engine::GLView* view = engine::GLView::createWithRect("Late", engine::Rect(0, 0, 300, 500));
    // The design resolution differs from the view's frame on purpose: the window must come out at
    // 300 by 500, not 600 by 1000.
    view->setDesignResolutionSize(600, 1000, engine::ResolutionPolicy::FIXED_HEIGHT);
    Director::getInstance()->setOpenGLView(view);
    window.show();
    int w = 0, h = 0;
    SDL_GetWindowSize(window.getWindow(), &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 500);
    EXPECT_STREQ(SDL_GetWindowTitle(window.getWindow()), "Late");
    EXPECT_TRUE(SDL_GetWindowFlags(window.getWindow()) & SDL_WINDOW_SHOWN);
}

TEST_F(Window, ClosingEndsTheLoopAfterTheBackgroundHook) {
    SdlWindowBackend window(hooks);
    ASSERT_TRUE(window.open());
    Director::getInstance()->runWithScene(redScene());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The event is queued before the loop starts. This scene has no end of its own, so without the
    // event run() would not return.
    SDL_PushEvent(&quit);
    window.run();
    EXPECT_EQ(backgrounds, 1);
    EXPECT_FALSE(window.step(1.0f / 60)) << "stays closed";
}

TEST_F(Window, TheDirectorEndingEndsTheLoopWithoutTheHook) {
    SdlWindowBackend window(hooks);
    ASSERT_TRUE(window.open());
    Director::getInstance()->runWithScene(redScene(3));
    window.run();
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_EQ(backgrounds, 0);
}

TEST_F(Window, RunWindowedLaunchesOpensAndClosesWithSoundsSetUp) {
    bool hadMixer = false;
    engine::RefPtr<engine::RenderTexture> drawnAtLaunch;
    engine::sdl::AppHooks app;
    app.onBackground = [this] { ++backgrounds; };
    app.launch = [&] {
        hadMixer = dynamic_cast<engine::sdl::SdlMixerAudioBackend*>(engine::Audio::getInstance()->getBackend());
        // Drawing inside launch needs a live renderer. The RefPtr is declared outside the lambda
        // so the texture can still be read after the runner has closed its window.
        drawnAtLaunch = engine::RenderTexture::create(4, 4);
        drawnAtLaunch->clear(0, 1, 0, 1);
        engine::Scene* scene = redScene();
        // The quit is pushed from a scheduled callback, so the loop is already running the scene
        // when it arrives.
        scene->scheduleOnce(
            [](float) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            },
            0, "close");
        Director::getInstance()->runWithScene(scene);
    };
    EXPECT_EQ(engine::sdl::runWindowed(app), 0);
    EXPECT_TRUE(hadMixer) << "sounds are ready before the first scene";
    // Index 1 is the green byte of the first pixel, and clearing to (0, 1, 0, 1) makes it 255.
    EXPECT_EQ(drawnAtLaunch->getTexture()->getPixels()[1], 255) << "a renderer was there while the game launched";
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
    EXPECT_EQ(dynamic_cast<engine::sdl::SdlMixerAudioBackend*>(engine::Audio::getInstance()->getBackend()), nullptr);
}

TEST_F(Window, HeadlessRunsItsFramesThenTheBackgroundHook) {
    engine::sdl::AppHooks app;
    app.onBackground = [this] { ++backgrounds; };
    bool hadMixer = false;
    app.launch = [&] {
        hadMixer = dynamic_cast<engine::sdl::SdlMixerAudioBackend*>(engine::Audio::getInstance()->getBackend());
        Director::getInstance()->runWithScene(redScene());
    };
    unsigned long long before = Director::getInstance()->getTotalFrames();
    EXPECT_EQ(engine::sdl::runHeadless(0.5, app), 0);
    EXPECT_TRUE(hadMixer);
    // Half a second at 60 frames a second is 30 frames. The Director's total keeps running between
    // tests, hence the difference.
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - before, 30u);
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
}

TEST_F(Window, HeadlessStopsWhenTheGameEnds) {
    engine::sdl::AppHooks app;
    app.onBackground = [this] { ++backgrounds; };
    app.launch = [] { Director::getInstance()->runWithScene(redScene(5)); };
    unsigned long long before = Director::getInstance()->getTotalFrames();
    EXPECT_EQ(engine::sdl::runHeadless(10, app), 0);
    // The scene ends on its fifth callback, and the bound of 6 leaves room for one more frame. Ten
    // full seconds would have taken about 600.
    EXPECT_LE(Director::getInstance()->getTotalFrames() - before, 6u);
    EXPECT_EQ(backgrounds, 0);
}

}  // namespace
