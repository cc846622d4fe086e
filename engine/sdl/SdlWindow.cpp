/*
 * Runs the game in an SDL window: creates the window and its renderer, passes SDL events to the
 * input handler and drives the Director's frames. open() has to succeed before show() has any
 * effect; opened hidden, it leaves a missing view for the game to make, and show() later fits the
 * window to that view. run() decides when a frame is due and calls step(), which drains the events
 * and then runs one main loop pass. When the input handler returns false, _closed is set and ends
 * both run() and pumpEvents().
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/sdl/DesktopApp.h"

namespace engine {
namespace sdl {

SdlWindowBackend::SdlWindowBackend(LifecycleHooks hooks) : _input(std::move(hooks)) {}

SdlWindowBackend::~SdlWindowBackend() { close(); }

namespace {

// The size and title a window should have: the options', else the view's.
void wanted(const WindowOptions& options, int& width, int& height, std::string& title) {
    GLView* view = Director::getInstance()->getOpenGLView();
    width = options.width;
    height = options.height;
    // Width and height count as a pair: options of 800 x 0 are dropped whole, giving the view's
    // frame size, or 400 x 640 when there is no view or its frame is under one unit.
    if (width <= 0 || height <= 0) {
        width = 400;
        height = 640;
        if (view && view->getFrameSize().width >= 1 && view->getFrameSize().height >= 1) {
            width = static_cast<int>(std::lround(view->getFrameSize().width));
            height = static_cast<int>(std::lround(view->getFrameSize().height));
        }
    }
    title = options.title;
    if (title.empty()) title = view ? view->getViewName() : std::string("Game");
}

}  // namespace

bool SdlWindowBackend::open(const WindowOptions& options, bool visible) {
    if (_window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("window: no display (%s)", SDL_GetError());
        return false;
    }
    // Remembered so that close() gives the subsystem back once, also when a later step of open()
    // fails.
    _video = true;
    _options = options;

    int width, height;
    std::string title;
    wanted(options, width, height, title);
    Uint32 flags = (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        log("window: cannot open a %d x %d window (%s)", width, height, SDL_GetError());
        close();
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log("window: no renderer (%s)", SDL_GetError());
        close();
        return false;
    }
    _renderer = std::make_shared<SdlRenderer>(renderer, true);
    Director::getInstance()->setRenderer(_renderer);
    fitToView(visible);

    SDL_RendererInfo info;
    const char* name = SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "?";
    log("window: video %s, renderer %s", SDL_GetCurrentVideoDriver(), name);
    return true;
}

// Works the size out afresh on each call, since a view may have appeared after open() and can
// change the answer. The view is then told the size SDL reports, not the one requested.
void SdlWindowBackend::fitToView(bool makeView) {
    int width, height;
    std::string title;
    wanted(_options, width, height, title);
    SDL_SetWindowTitle(_window, title.c_str());
    SDL_SetWindowSize(_window, width, height);
    // The window manager may not give us the size we asked for.
    SDL_GetWindowSize(_window, &width, &height);
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        // The game makes its own view while it launches; one made here would pre-empt it.
        if (!makeView) return;
        view = GLView::createWithRect(title, Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        director->setOpenGLView(view);
    }
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

void SdlWindowBackend::show() {
    if (!_window) return;
    fitToView(true);
    SDL_ShowWindow(_window);
    int width, height;
    SDL_GetWindowSize(_window, &width, &height);
    log("window: '%s' %d x %d", SDL_GetWindowTitle(_window), width, height);
}

// Also the way out of a failed open(), so each step checks what exists. The renderer goes before
// the window it draws to, and the video subsystem last.
void SdlWindowBackend::close() {
    Director* director = Director::getInstance();
    // A renderer that someone else has since given the Director is left in place.
    if (_renderer && director->getRenderer() == _renderer.get()) director->setRenderer(nullptr);
    _renderer.reset();
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _video = false;
}

void SdlWindowBackend::redraw() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!_renderer || !scene) return;
    _renderer->beginFrame(director->getWinSize());
    scene->visit(_renderer.get(), AffineTransform::IDENTITY);
    _renderer->endFrame();
}

bool SdlWindowBackend::handle(const SDL_Event& event) {
    if (!_input.handle(event)) {
        _closed = true;
        return false;
    }
    // The device lost its textures: they come back from the pictures on their next draw.
    if (_renderer && (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET)) {
        _renderer->texturesLost(event.type == SDL_RENDER_DEVICE_RESET);
    }
    // With the frame loop stopped (in the background) nothing else repaints.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED &&
        !Director::getInstance()->isAnimating()) {
        redraw();
    }
    return true;
}

bool SdlWindowBackend::pumpEvents() {
    SDL_Event event;
    while (!_closed && SDL_PollEvent(&event)) handle(event);
    return !_closed;
}

bool SdlWindowBackend::step(float dt) {
    if (!pumpEvents()) return false;
    Director* director = Director::getInstance();
    if (director->isEnded()) return false;
    director->mainLoop(dt);
    return !director->isEnded();
}

void SdlWindowBackend::run() {
    Director* director = Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    double last = now();
    double next = last;
    while (!_closed) {
        // Read on each pass so that a changed interval takes effect; the floor of 1 ms keeps a
        // zero interval from leaving no gap between frames.
        double interval = std::max(0.001, director->getAnimationInterval());
        double wait = next - now();
        if (wait > 0) {
            // Sleep until the frame is due, but wake for input.
            SDL_Event event;
            // Rounded up: 0.4 ms left becomes a 1 ms wait, where truncation would give 0 and spin.
            // An event is handled at once, then the loop works out the remaining wait again.
            if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000))) && !handle(event)) break;
            continue;
        }
        double t = now();
        double dt = t - last;
        // Takes the real time even when dt is replaced below, so a stall is not counted again in
        // the next frame.
        last = t;
        // A stall (a dragged window, a debugger) must not jump the game ahead.
        if (dt <= 0 || dt > 0.25) dt = interval;
        if (!step(static_cast<float>(dt))) break;
        // Counts from the due time, not from t, so small delays don't add up: with an interval of
        // 0.016, a frame due at 1.000 but run at 1.001 puts the next at 1.016. Run at 1.100, that
        // time is already past, so next becomes 1.100: one frame straight away, not a burst to
        // catch up.
        next += interval;
        if (next < t) next = t;
    }
}

}  // namespace sdl
}  // namespace engine
