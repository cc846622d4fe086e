/*
 * Turns SDL window events into the engine's touches, keys and lifecycle hooks. The left mouse
 * button acts as a single finger with id 0, and _touching makes sure that each touch begun is
 * ended or cancelled once. _background does the same for the hooks, so that several SDL events for
 * one change call a hook once. handle() takes one event at a time and returns false when the
 * program should close.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL.h>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"

namespace engine {
namespace sdl {
namespace {

// Mouse positions arrive in window coordinates; without a view they pass through unchanged.
Vec2 toDesign(float x, float y) {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->convertFrameToDesign(x, y) : Vec2(x, y);
}

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

}  // namespace

SdlInput::SdlInput(LifecycleHooks hooks) : _hooks(std::move(hooks)) {}

// KEY_NONE marks a key the game does not get; handle() drops it.
EventKeyboard::KeyCode SdlInput::keyCodeFor(int sdlKey) {
    switch (sdlKey) {
        case SDLK_ESCAPE: return EventKeyboard::KeyCode::KEY_BACK;
        case SDLK_BACKSPACE: return EventKeyboard::KeyCode::KEY_BACKSPACE;
        case SDLK_F2: return EventKeyboard::KeyCode::KEY_MENU;
        default: return EventKeyboard::KeyCode::KEY_NONE;
    }
}

void SdlInput::cancelTouch() {
    if (!_touching) return;
    // Cleared before dispatching, so a listener that leads back here cannot cancel the same touch
    // twice. The last known position is sent because the events that lead here carry none.
    _touching = false;
    dispatcher()->dispatchTouchCancelled(0, toDesign(_lastX, _lastY));
}

void SdlInput::enterBackground() {
    // Comes before the hook, so that the game is not left with a finger held down while it is in
    // the background.
    cancelTouch();
    // Minimizing may send both MINIMIZED and FOCUS_LOST; the second one stops here.
    if (_background) return;
    _background = true;
    if (_hooks.onBackground) _hooks.onBackground();
}

void SdlInput::enterForeground() {
    // A window that gains focus at startup was never in the background, so onForeground is not
    // called for it.
    if (!_background) return;
    _background = false;
    if (_hooks.onForeground) _hooks.onForeground();
}

bool SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Closing is the last chance to store what the game keeps: the game's own
            // way out when it has one, else what going to the background stores.
            cancelTouch();
            if (_hooks.onQuit) {
                _hooks.onQuit();
            } else {
                // If the window is already in the background, the hook has run and is not called
                // again.
                enterBackground();
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
            // A second press without a release between them is ignored, so one touch cannot begin
            // twice.
            if (event.button.button == SDL_BUTTON_LEFT && !_touching) {
                _touching = true;
                _lastX = static_cast<float>(event.button.x);
                _lastY = static_cast<float>(event.button.y);
                dispatcher()->dispatchTouchBegan(0, toDesign(_lastX, _lastY));
            }
            break;
        case SDL_MOUSEMOTION:
            // Moving the mouse with no button down is no touch.
            if (_touching) {
                _lastX = static_cast<float>(event.motion.x);
                _lastY = static_cast<float>(event.motion.y);
                dispatcher()->dispatchTouchMoved(0, toDesign(_lastX, _lastY));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was not taken, or whose touch was already cancelled, sends
            // nothing.
            if (event.button.button == SDL_BUTTON_LEFT && _touching) {
                _touching = false;
                _lastX = static_cast<float>(event.button.x);
                _lastY = static_cast<float>(event.button.y);
                dispatcher()->dispatchTouchEnded(0, toDesign(_lastX, _lastY));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) break;  // a phone key does not repeat
            EventKeyboard::KeyCode code = keyCodeFor(event.key.keysym.sym);
            if (code != EventKeyboard::KeyCode::KEY_NONE) dispatcher()->dispatchKey(code, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            // Not shown/hidden: SDL hides and shows a window while it sets up its renderer.
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST: enterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_FOCUS_GAINED: enterForeground(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (GLView* view = Director::getInstance()->getOpenGLView()) {
                        // A side of zero would leave no usable scale, so such a size is passed
                        // over and the old layout stays.
                        if (event.window.data1 > 0 && event.window.data2 > 0) {
                            // The screens were laid out for the design size they started
                            // with: keep it, and show all of it scaled to the new window,
                            // centred, with bars where the shapes differ.
                            Size design = view->getDesignResolutionSize();
                            // The frame size has to be set first, because the SHOW_ALL scale
                            // depends on it. A 400 x 640 design in an 800 x 800 window is scaled
                            // by min(800 / 400, 800 / 640) = 1.25 and leaves bars at the sides.
                            view->setFrameSize(static_cast<float>(event.window.data1),
                                               static_cast<float>(event.window.data2));
                            if (design.width > 0 && design.height > 0)
                                view->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::SHOW_ALL);
                        }
                    }
                    break;
                default: break;
            }
            break;
        default: break;
    }
    return true;
}

}  // namespace sdl
}  // namespace engine
