#include "WindowRun.h"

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
    // Title and size come from the view the launch made (or the one given on the command line).
    return engine::sdl::runWindowed(hooks);
}
