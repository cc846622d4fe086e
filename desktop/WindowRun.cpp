#include "WindowRun.h"

#include "LevelStart.h"
#include "ScreenStart.h"
#include "engine/sdl/DesktopApp.h"

int runWindowed(engine::Application* app, int level, const std::string& screen)
{
    engine::sdl::AppHooks hooks;
    hooks.launch = [app, level, screen]() {
        app->applicationDidFinishLaunching();
        bool started = level && openLevelStart(level);
        if (!screen.empty())
            openScreenDirectly(screen, started);
    };
    hooks.onBackground = [app]() { app->applicationDidEnterBackground(); };
    hooks.onForeground = [app]() { app->applicationWillEnterForeground(); };
    // Title and size come from the view the launch made (or the one given on the command line).
    return engine::sdl::runWindowed(hooks);
}
