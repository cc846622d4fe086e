// SDL events as the game sees them: touches in design coordinates, the phone's
// keys, and the application's background and foreground.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/sdl/SdlInput.h"
#include "engine/testing/Harness.h"

using engine::EventKeyboard;
using engine::Vec2;
using engine::sdl::SdlInput;
using engine::testkit::Harness;

namespace {

// Coordinates are window pixels from the top left corner, as SDL reports them. The event is zeroed
// first, so fields that are not set here read as 0.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// For a size change data1 and data2 carry the new width and height; the other window events here
// leave them 0.
SDL_Event window(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Frame 400 x 640, design 800 x 1280 (fixed height), as the game starts.
class Input : public ::testing::Test {
protected:
    // Registers listeners that write down what reaches the game, so the tests compare the
    // dispatcher's output and not the inner state of SdlInput.
    void SetUp() override {
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        harness.step();
        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            record("began", t);
            // Claims the touch, so that its later phases come to this listener too.
            return true;
        };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { record("moved", t); };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { record("ended", t); };
        touches->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { record("cancelled", t); };
        dispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode c, engine::Event*) {
            pressed.push_back(static_cast<int>(c));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode c, engine::Event*) {
            released.push_back(static_cast<int>(c));
        };
        dispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }

    static engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

    void record(const char* phase, engine::Touch* t) {
        // Gives entries such as "began 0 200,960": phase, touch id, and the design position cut to
        // whole points.
        touches.push_back(std::string(phase) + " " + std::to_string(t->getID()) + " " +
                          std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                          std::to_string(static_cast<int>(t->getLocation().y)));
    }

    Harness harness;
    int backgrounds = 0, foregrounds = 0;
    // The counters are declared before the input whose hooks raise them, and the harness before
    // both, so it is up first and goes last. The third hook is the game's own way out; without it,
    // closing uses the background hook.
    SdlInput input{engine::sdl::LifecycleHooks{[this] { ++backgrounds; }, [this] { ++foregrounds; }, nullptr}};
    std::vector<std::string> touches;
    std::vector<int> pressed, released;
};

// The frame is half the design's size and its y axis points down, so x doubles and y becomes 1280
// - 2y. A press at (100, 160) lands at (200, 960), the move to (110, 170) at (220, 940), and the
// release at (120, 600) at (240, 80). Motion before the press and after the release leaves no
// entry.
TEST_F(Input, LeftMouseButtonIsTouchZeroInDesignCoordinates) {
    input.handle(mouseMotion(10, 10));  // no button held: no touch
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 160));
    EXPECT_TRUE(input.isTouching());
    input.handle(mouseMotion(110, 170));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 120, 600));
    input.handle(mouseMotion(130, 600));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 0 200,960", "moved 0 220,940", "ended 0 240,80"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

TEST_F(Input, OtherMouseButtonsAreNoTouch) {
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 160, SDL_BUTTON_RIGHT));
    // Motion while the right button is down must not start or move a touch either.
    input.handle(mouseMotion(110, 170));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 160, SDL_BUTTON_RIGHT));
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 160, SDL_BUTTON_MIDDLE));
    EXPECT_TRUE(touches.empty());
}

// Keys outside the phone's set map to code 0 and must reach no listener. For the others the two
// key-downs, the second marked as a repeat, and one key-up give a single press and a single
// release.
TEST_F(Input, PhoneKeys) {
    struct Case {
        SDL_Keycode sym;
        int code;  // 0: not a phone key
    };
    const Case cases[] = {
        {SDLK_ESCAPE, 6}, {SDLK_BACKSPACE, 7}, {SDLK_F2, 18}, {SDLK_a, 0}, {SDLK_RETURN, 0}, {SDLK_F1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        EXPECT_EQ(static_cast<int>(SdlInput::keyCodeFor(c.sym)), c.code);
        pressed.clear();
        released.clear();
        input.handle(key(SDL_KEYDOWN, c.sym));
        input.handle(key(SDL_KEYDOWN, c.sym, true));  // held down: the phone sends one press
        input.handle(key(SDL_KEYUP, c.sym));
        std::vector<int> expected = c.code ? std::vector<int>{c.code} : std::vector<int>{};
        EXPECT_EQ(pressed, expected);
        EXPECT_EQ(released, expected);
    }
}

// The hooks follow changes of state, not events. Losing focus starts the trip and the minimise
// after it belongs to the same one; restoring ends it and the focus gained afterwards adds
// nothing. Minimising alone is enough to start the next trip.
TEST_F(Input, MinimisingAndLosingTheWindowIsOneTripToTheBackground) {
    input.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(foregrounds, 0) << "already in the foreground";
    // SDL hides and shows a window while it makes its renderer: no trip.
    input.handle(window(SDL_WINDOWEVENT_HIDDEN));
    input.handle(window(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(backgrounds, 0);
    input.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(backgrounds, 1);
    EXPECT_TRUE(input.isInBackground());
    input.handle(window(SDL_WINDOWEVENT_RESTORED));
    input.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(foregrounds, 1);
    EXPECT_FALSE(input.isInBackground());
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(backgrounds, 2);
}

// handle returns false on quit, which is how the caller learns that the loop should end. The
// background hook runs on the way out unless the window is in the background already.
TEST_F(Input, ClosingRunsTheBackgroundHookOnce) {
    EXPECT_FALSE(input.handle(quit()));
    EXPECT_EQ(backgrounds, 1);

    // A second input sharing the counter: minimising takes it from 1 to 2, and quitting then
    // leaves it there.
    SdlInput minimised{engine::sdl::LifecycleHooks{[this] { ++backgrounds; }, nullptr, nullptr}};
    minimised.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(minimised.handle(quit()));
    EXPECT_EQ(backgrounds, 2) << "stored already when it was minimised";
}

// The focus event has no position, so the cancel is reported at the last one known: (150, 160) in
// the window, (300, 960) in the design. The button release that follows finds no touch and is
// ignored.
TEST_F(Input, LosingTheWindowMidTouchCancelsTheTouch) {
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 160));
    input.handle(mouseMotion(150, 160));
    input.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 150, 160));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 0 200,960", "moved 0 300,960", "cancelled 0 300,960"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

// The screens keep the layout they were built for: a wider or taller window shows all
// of it, scaled to fit and centred, with bars at the sides or at top and bottom.
TEST_F(Input, ResizingKeepsTheDesignAndFitsItCentred) {
    // The scale is the smaller of w / 800 and h / 1280, and the space left over is halved into
    // bars. For 800 x 640 that is 0.5, a picture 400 wide and a bar of 200 on the left; a click at
    // x 400 is then (400 - 200) / 0.5 = 400 in the design.
    struct Case {
        int w, h;
        engine::Rect viewport;
        int clickX, clickY;
        const char* at;
    };
    const Case cases[] = {
        {800, 640, engine::Rect(200, 0, 400, 640), 400, 320, "400,640"},   // bars at the sides
        {400, 1000, engine::Rect(0, 180, 400, 640), 200, 500, "400,640"},  // bars above and below
        {800, 1280, engine::Rect(0, 0, 800, 1280), 0, 1280, "0,0"},        // twice as big, no bars
    };
    // The cases run one after the other on the same view, so each also shows that nothing of the
    // previous size remains.
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    for (const Case& c : cases) {
        touches.clear();
        input.handle(window(SDL_WINDOWEVENT_SIZE_CHANGED, c.w, c.h));
        EXPECT_EQ(view->getFrameSize(), engine::Size(c.w, c.h));
        EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(800, 1280)) << c.w << "x" << c.h;
        EXPECT_EQ(view->getVisibleSize(), engine::Size(800, 1280));
        EXPECT_EQ(view->getViewPortRect().origin, c.viewport.origin) << c.w << "x" << c.h;
        EXPECT_EQ(view->getViewPortRect().size, c.viewport.size) << c.w << "x" << c.h;
        // The click proves that touches go through the new viewport: at 400 x 1000 row 500 lies
        // 320 below the upper bar, so 1280 - 320 / 0.5 = 640.
        input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, c.clickX, c.clickY));
        input.handle(mouseButton(SDL_MOUSEBUTTONUP, c.clickX, c.clickY));
        EXPECT_EQ(touches, (std::vector<std::string>{std::string("began 0 ") + c.at, std::string("ended 0 ") + c.at}))
            << c.w << "x" << c.h;
    }
}

TEST_F(Input, ClosingTakesTheGamesWayOutWhenItHasOne) {
    // This local counter hides the fixture's, so only the hooks of withQuit are counted. With a
    // quit hook set, the background hook must not run too.
    int quits = 0, backgrounds = 0;
    SdlInput withQuit{engine::sdl::LifecycleHooks{[&] { ++backgrounds; }, nullptr, [&] { ++quits; }}};
    EXPECT_FALSE(withQuit.handle(quit()));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(backgrounds, 0) << "the way out stores what the background would";
}

// With default hooks each one has to be tested before it is called, and quitting still returns
// false.
TEST_F(Input, HooksMayBeLeftUnset) {
    SdlInput bare;
    bare.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    bare.handle(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(bare.handle(quit()));
}

}  // namespace
