#include "WindowRun.h"

#include "engine/sdl/DesktopApp.h"

int runWindowed(engine::Application* app)
{
    engine::sdl::AppHooks hooks;
    hooks.launch = [app]() { app->applicationDidFinishLaunching(); };
    hooks.onBackground = [app]() { app->applicationDidEnterBackground(); };
    hooks.onForeground = [app]() { app->applicationWillEnterForeground(); };
    // Title and size come from the view the launch made (or the one given on the command line).
    return engine::sdl::runWindowed(hooks);
}
