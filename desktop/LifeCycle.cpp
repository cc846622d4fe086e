/*
 * Passes focus changes to the application strictly in turn, dropping repeats, and picks the way
 * out by the current state.
 */
#include "LifeCycle.h"

#include "AppDelegate.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"

void LifeCycle::background() {
    if (_background) return;
    _background = true;
    _app->applicationDidEnterBackground();
}

void LifeCycle::foreground() {
    if (!_background) return;
    _background = false;
    _app->applicationWillEnterForeground();
}

void LifeCycle::quit() {
    if (!_background) {
        AppDelegate::endApplication();
        return;
    }
    // Settings are flushed first, since this path skips endApplication.
    engine::UserDefault::getInstance()->flushPending();
    engine::Director::getInstance()->end();
}
