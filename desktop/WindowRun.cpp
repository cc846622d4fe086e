#include "WindowRun.h"

#include <cstdio>

#include "AppDelegate.h"
#include "LevelStart.h"
#include "engine/sdl/DesktopApp.h"

int runWindowed(engine::Application* app, int level)
{
    engine::sdl::AppHooks hooks;
    hooks.launch = [app, level]() {
        app->applicationDidFinishLaunching();
        if (level)
            openLevelStart(level);
    };
    hooks.onBackground = [app]() { app->applicationDidEnterBackground(); };
    hooks.onForeground = [app]() { app->applicationWillEnterForeground(); };
    // Closing the window is a way out like any other.
    hooks.onQuit = []() { AppDelegate::endApplication(); };
    // Title and size come from the view the launch made (or the one given on the command line).
    int rc = engine::sdl::runWindowed(hooks);
    if (rc != 0)
        std::fprintf(stderr, "quillonde: no window could be opened (no display?); "
                             "run with --headless SECONDS to play without one\n");
    return rc;
}
