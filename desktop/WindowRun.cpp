#include "WindowRun.h"

#include <SDL.h>

#include <cstdio>

#include "DisplayCheck.h"
#include "LevelStart.h"
#include "LifeCycle.h"
#include "ScreenStart.h"
#include "engine/sdl/DesktopApp.h"

namespace {

// SDL's video, started to see which driver it takes; kept started for the window.
class Video {
public:
    bool start() { return _started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~Video() {
        if (_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    bool _started = false;
};

bool refuse(const std::string& why) {
    if (why.empty()) return false;
    std::fprintf(stderr, "%s\n", why.c_str());
    return true;
}

}  // namespace

int runWindowed(engine::Application* app, int level, const std::string& screen) {
    DisplayEnvironment env = currentDisplayEnvironment();
    if (refuse(windowRefusal(env))) return 1;
    Video video;
    if (video.start()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        env.chosenDriver = driver ? driver : "";
        if (refuse(windowRefusal(env))) return 1;
    }

    LifeCycle life(app);
    engine::sdl::AppHooks hooks;
    hooks.launch = [app, level, screen]() {
        app->applicationDidFinishLaunching();
        bool started = level && openLevelStart(level);
        if (!screen.empty()) openScreenDirectly(screen, started);
    };
    hooks.onBackground = [&life]() { life.background(); };
    hooks.onForeground = [&life]() { life.foreground(); };
    // Closing the window is a way out like any other.
    hooks.onQuit = [&life]() { life.quit(); };
    // Title and size come from the view the launch made (or the one given on the command line).
    int rc = engine::sdl::runWindowed(hooks);
    if (rc != 0)
        std::fprintf(stderr,
                     "quillonde: no window could be opened (no display?); "
                     "run with --headless SECONDS to play without one\n");
    return rc;
}
