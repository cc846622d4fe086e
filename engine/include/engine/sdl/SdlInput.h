#pragma once
#include <functional>

#include "engine/Event.h"

union SDL_Event;

namespace engine {
namespace sdl {

// What the desktop host hands the backend: the application's life-cycle hooks.
struct LifecycleHooks {
    std::function<void()> onBackground;  // the application's "entered background"
    std::function<void()> onForeground;  // its "will enter foreground"
    std::function<void()> onQuit;        // closing the window; unset: the background hook
};

// Turns SDL events into what the phone would deliver: the left mouse button is
// touch 0 in design coordinates (y up, through the director's view); Escape is
// the back key, Backspace code 7, F2 the menu key; minimising or losing the
// window is "entered background", restoring or regaining it "will enter
// foreground" (each once per change); a resize updates the view's frame size and
// keeps the design size, shown whole and centred (bars where the shapes differ).
class SdlInput {
public:
    explicit SdlInput(LifecycleHooks hooks = LifecycleHooks());

    // False when the event ends the program (the window was closed); the
    // background hook has then run, unless the program already was there.
    bool handle(const SDL_Event& event);

    bool isInBackground() const { return _background; }
    bool isTouching() const { return _touching; }

    // The phone's code for an SDL key, or KEY_NONE for keys a phone has not.
    static EventKeyboard::KeyCode keyCodeFor(int sdlKey);

private:
    void enterBackground();
    void enterForeground();
    void cancelTouch();

    LifecycleHooks _hooks;
    bool _background = false;
    bool _touching = false;
    float _lastX = 0, _lastY = 0;
};

}  // namespace sdl
}  // namespace engine
