#pragma once
#include <string>

#include "engine/HostBridge.h"

// The game in a desktop window: launches `app`, then runs frames until the window
// closes (the background hook runs first) or the game ends. 0; 1 without a display or
// when the window does not open (said on the terminal, with the way to run headless).
// A `level` above 0 starts that level's round right after the launch; a `screen` is
// then opened over it (ScreenStart.h).
int runWindowed(engine::Application* app, int level = 0, const std::string& screen = "");
