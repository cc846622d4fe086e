#include "WindowRun.h"

#include <cstdio>

#include "AppDelegate.h"
#include "LevelStart.h"
#include "ScreenStart.h"
#include "engine/sdl/DesktopApp.h"

int runWindowed(engine::Application* app, int level, const std::string& screen) {
    engine::sdl::AppHooks hooks;
    hooks.launch = [app, level, screen]() {
        app->applicationDidFinishLaunching();
        bool started = level && openLevelStart(level);
        if (!screen.empty()) openScreenDirectly(screen, started);
    };
    hooks.onBackground = [app]() { app->applicationDidEnterBackground(); };
    hooks.onForeground = [app]() { app->applicationWillEnterForeground(); };
    // Closing the window is a way out like any other.
    hooks.onQuit = []() { AppDelegate::endApplication(); };
    // Title and size come from the view the launch made (or the one given on the command line).
    int rc = engine::sdl::runWindowed(hooks);
    if (rc != 0)
        std::fprintf(stderr,
                     "quillonde: no window could be opened (no display?); "
                     "run with --headless SECONDS to play without one\n");
    return rc;
}
