#pragma once

namespace engine {
class Application;
}

// The game's life cycle as the desktop host drives it: the window losing and regaining
// focus, and the way out. Going to the background stores the economy and deletes its lives
// system until the game comes back, so a quit from there must not send the game to the
// background a second time (its lives system is not there to be stopped).
class LifeCycle {
public:
    explicit LifeCycle(engine::Application* app) : _app(app) {}

    // The background hook, once until the next foreground.
    void background();
    // The foreground hook, only after a background.
    void foreground();
    // The way out: the game's own from the foreground; from the background, where all was
    // stored already, the pending settings written and the frame loop ended.
    void quit();

    bool inBackground() const { return _background; }

private:
    engine::Application* _app;
    bool _background = false;
};
