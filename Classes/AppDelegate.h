#pragma once

#include "engine/HostBridge.h"

// The game's shell inside the host: sets up the view, the resource lookup and the
// frame loop, runs the first screen and starts the economy.
class AppDelegate : public engine::Application {
public:
    AppDelegate();
    ~AppDelegate() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // The one way out of the game (home screen, exit promotion, window close):
    // stores what going to the background stores, then ends the frame loop.
    static void endApplication();
};
