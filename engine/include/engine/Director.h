#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class TransitionScene;

// Runs the frame loop and the scene stack. One frame, mainLoop(dt):
// posted tasks; switch to the pending scene; actions; per-frame updates;
// interval timers; draw (when a renderer is attached); drain the autorelease pool.
class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view.get(); }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // The game runs on the thread that made the director; other threads reach it through
    // the scheduler's queue (runOnMainThread).
    bool isMainThread() const { return std::this_thread::get_id() == _mainThread; }
    // Runs `work` at once on the main thread, else queues it for the start of the next frame.
    void runOnMainThread(std::function<void()> work);
    // Main-thread-only calls say so: in a debug build a call from another thread is
    // logged with its name and the program stops; a release build checks nothing.
#ifndef NDEBUG
    void checkMainThread(const char* call) const {
        if (!isMainThread()) offMainThread(call);
    }
#else
    void checkMainThread(const char*) const {}
#endif

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Popping the last scene ends the program (see isEnded).
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return _running.get(); }
    size_t getSceneCount() const { return _stack.size(); }
    bool isSendCleanupToScene() const { return _sendCleanup; }

    void end();
    bool isEnded() const { return _ended; }

    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    void setAnimationInterval(double seconds) { _interval = seconds; }
    double getAnimationInterval() const { return _interval; }
    void setDisplayStats(bool) {}
    bool isDisplayStats() const { return false; }

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    TextureCache* getTextureCache() const { return _textureCache.get(); }

    void setRenderer(std::shared_ptr<Renderer> renderer) { _renderer = std::move(renderer); }
    Renderer* getRenderer() const { return _renderer.get(); }

    void mainLoop(float dt);
    // Seconds of frames run so far (the sum of mainLoop's dt) and their count.
    double getTotalTime() const { return _totalTime; }
    unsigned long long getTotalFrames() const { return _frames; }
    float getDeltaTime() const { return _lastDt; }

    // For tests: drops scenes, listeners, timers, actions, posted tasks and the
    // engine's caches, so the next test starts clean.
    void reset();
    // The same, but the content caches (textures, sprite frames, animations, fonts)
    // stay: the next round of a batch of rounds on the same resources reuses them.
    void resetKeepingContent();

private:
    Director();
    [[noreturn]] static void offMainThread(const char* call);
    void setNextScene();
    void drawScene();
    void purgeScenes();
    void resetRound(bool keepContent);

    const std::thread::id _mainThread = std::this_thread::get_id();
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<TextureCache> _textureCache;
    std::shared_ptr<Renderer> _renderer;
    RefPtr<GLView> _view;

    std::vector<RefPtr<Scene>> _stack;
    RefPtr<Scene> _running;
    RefPtr<Scene> _next;
    bool _sendCleanup = false;
    bool _ended = false;
    bool _purged = false;
    bool _animating = true;
    double _interval = 1.0 / 60;
    double _totalTime = 0;
    unsigned long long _frames = 0;
    float _lastDt = 0;
};

}  // namespace engine
