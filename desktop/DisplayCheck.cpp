/*
 * Reads the display variables and turns them into a refusal text, empty when the window may open.
 * The windowed run asks twice: before SDL's video starts, with chosenDriver still empty, and again
 * once the driver is known.
 */
#include "DisplayCheck.h"

#include <cstdlib>

namespace {

// Unset and empty variables both come back as "", so callers need one test.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

const char kHowToRunHeadless[] =
    "to play without a window, run with --headless SECONDS (scripts/play --headless SECONDS), or set "
    "SDL_VIDEODRIVER=offscreen to draw where nobody sees";

}  // namespace

DisplayEnvironment currentDisplayEnvironment() {
    DisplayEnvironment env;
    env.videoDriver = variable("SDL_VIDEODRIVER");
    env.display = variable("DISPLAY");
    env.waylandDisplay = variable("WAYLAND_DISPLAY");
    return env;
}

std::string windowRefusal(const DisplayEnvironment& env) {
    // A driver asked for by name is taken as it is (SDL says so itself when it fails).
    if (!env.videoDriver.empty()) return "";
    if (env.display.empty() && env.waylandDisplay.empty())
        return std::string("quillonde: no display found (DISPLAY and WAYLAND_DISPLAY are not set); ") +
               kHowToRunHeadless;
    // With DISPLAY ":0" and driver "offscreen" the text names ':0'; the Wayland name is used only
    // when DISPLAY is empty.
    if (env.chosenDriver == "offscreen" || env.chosenDriver == "dummy") {
        std::string which = !env.display.empty() ? "'" + env.display + "'" : "'" + env.waylandDisplay + "'";
        return "quillonde: the display " + which + " could not be opened (only SDL's " + env.chosenDriver +
               " driver started); " + kHowToRunHeadless;
    }
    return "";
}
