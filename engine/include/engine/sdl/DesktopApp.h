#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlRenderer.h"

struct SDL_Window;

namespace engine {
namespace sdl {

struct WindowOptions {
    std::string title;          // "" takes the view's name
    int width = 0, height = 0;  // 0 takes the view's frame size (400 x 640 without a view)
    bool resizable = true;
};

// A desktop window showing the director's scenes: the view's frame is the
// window's size (kept so on resize), input goes through SdlInput, and run()
// draws a frame at the director's animation interval (60 Hz).
class SdlWindowBackend {
public:
    explicit SdlWindowBackend(LifecycleHooks hooks = LifecycleHooks());
    ~SdlWindowBackend();
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

    // Opens the window and makes its renderer the director's. False (logged)
    // when there is no display. A window opened hidden already draws (render
    // textures made while the game launches need it) and shows with show().
    bool open(const WindowOptions& options = WindowOptions(), bool visible = true);
    // Takes title and size from the options or, where they leave them open, from
    // the director's view (which the game may have made meanwhile), and shows the window.
    void show();
    bool isOpen() const { return _window != nullptr; }
    // Takes the renderer off the director and closes the window.
    void close();

    SDL_Window* getWindow() const { return _window; }
    const std::shared_ptr<SdlRenderer>& getRenderer() const { return _renderer; }
    SdlInput& getInput() { return _input; }

    // Hands every pending event to the input; false once the window was closed.
    bool pumpEvents();
    // pumpEvents, then one frame of `dt` seconds; false when the program should
    // end (window closed, or the director ended).
    bool step(float dt);
    // Frames paced to the director's animation interval, with the time that
    // really passed as dt, until the window closes or the director ends.
    void run();

private:
    bool handle(const SDL_Event& event);
    void redraw();

    void fitToView(bool makeView);

    SdlInput _input;
    WindowOptions _options;
    SDL_Window* _window = nullptr;
    std::shared_ptr<SdlRenderer> _renderer;
    bool _video = false;
    bool _closed = false;
};

struct AppHooks : LifecycleHooks {
    // The application's "launching finished" (it makes the view and runs the
    // first scene); runs before the window opens. May be empty.
    std::function<void()> launch;
};

// The game in a window: SDL_mixer sounds (set up before launch, so the first
// scene's music plays), launch, a window for the view it made, frames until the
// window closes (background hook first) or the director ends. 0, or 1 when no
// window could be opened.
int runWindowed(const AppHooks& hooks, const WindowOptions& options = WindowOptions());

// No window: a null renderer and SDL_mixer on the dummy audio driver; launch,
// then `seconds` of frames at the animation interval as fast as possible, then
// the background hook, as when a window closes (not when the director ended).
int runHeadless(double seconds, const AppHooks& hooks);

}  // namespace sdl
}  // namespace engine
