#pragma once
#include <string>

// What decides whether the game may open its window. Finding no display, SDL falls back to
// its offscreen driver, and the game would run unseen for ever in a terminal that seems to
// hang; so an offscreen or dummy window is taken only when it was asked for.
struct DisplayEnvironment {
    std::string videoDriver;     // SDL_VIDEODRIVER: what was asked for ("" for nothing)
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string chosenDriver;    // the driver SDL took, "" before it was asked
};

// The environment of this process (chosenDriver left empty).
DisplayEnvironment currentDisplayEnvironment();

// "" when the window may open; else what to tell the player (no display, or one that did
// not open), with the way to play without a window.
std::string windowRefusal(const DisplayEnvironment& env);
