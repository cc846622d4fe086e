/*
 * Keeps the scene stack and runs the game one frame at a time. Scene calls note the coming scene
 * in _next and the old one's cleanup in _sendCleanup; the switch itself waits for mainLoop(),
 * which makes it before the frame's updates and drawing. end() just sets a flag, and the next
 * mainLoop() call purges the scenes. The resets tear all this down for a fresh round, with or
 * without the cached content.
 */
#include "engine/Director.h"

#include <cstdlib>

#include "engine/ActionManager.h"
#include "engine/Animation.h"
#include "engine/BMFontConfiguration.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"

namespace engine {

Director* Director::getInstance() {
    static Director* instance = new Director();  // lives for the process
    return instance;
}

Director::Director()
    : _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _eventDispatcher(new EventDispatcher()),
      _textureCache(new TextureCache()) {}

// On the main thread the work has run by the time this returns. From another thread it waits for
// the next mainLoop(), which runs it even while animation is stopped, but not once the game has
// ended.
void Director::runOnMainThread(std::function<void()> work) {
    if (!work) return;
    if (isMainThread()) work();
    else _scheduler->performFunctionInMainThread(std::move(work));
}

void Director::offMainThread(const char* call) {
    log("%s called off the main thread: main-thread only", call ? call : "(a call)");
    std::abort();
}

void Director::setOpenGLView(GLView* view) { _view = view; }

Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }
Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size::ZERO; }
Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

void Director::runWithScene(Scene* scene) {
    checkMainThread("Director::runWithScene");
    if (!scene) return;
    if (!_stack.empty()) {
        log("Director: runWithScene while a scene runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    checkMainThread("Director::pushScene");
    if (!scene) return;
    // The covered scene stays on the stack to be returned to, so it exits without cleanup.
    _sendCleanup = false;
    _stack.emplace_back(scene);
    _next = scene;
}

void Director::replaceScene(Scene* scene) {
    checkMainThread("Director::replaceScene");
    if (!scene) return;
    if (_stack.empty()) {
        pushScene(scene);
        return;
    }
    _sendCleanup = true;
    // The stack lets go of the old scene here; _running holds it until setNextScene() has taken it
    // through its exit.
    _stack.back() = scene;
    _next = scene;
}

void Director::popScene() {
    checkMainThread("Director::popScene");
    if (_stack.empty()) return;
    _stack.pop_back();
    // Popping the last scene ends the game; if it was running, it stays in _running until
    // purgeScenes().
    if (_stack.empty()) {
        end();
        return;
    }
    _sendCleanup = true;
    _next = _stack.back();
}

// With A, B, C, D on the stack, C and then B are removed, and popScene() drops D and makes A next.
void Director::popToRootScene() {
    checkMainThread("Director::popToRootScene");
    if (_stack.size() <= 1) return;
    // The covered scenes in between never run again.
    while (_stack.size() > 2) {
        RefPtr<Scene> covered = _stack[_stack.size() - 2];
        _stack.erase(_stack.end() - 2);
        // The running scene can be a covered one while a push is still pending; setNextScene()
        // cleans it up after its exit.
        if (covered != _running) covered->cleanup();
    }
    popScene();
}

void Director::end() { _ended = true; }

void Director::setNextScene() {
    auto* runningTransition = dynamic_cast<TransitionScene*>(_running.get());
    auto* nextTransition = dynamic_cast<TransitionScene*>(_next.get());
    if (nextTransition) {
        // A new transition takes charge of the running scene, so that scene's exit is skipped
        // below. A transition that is itself running is not handed on: the new one gets null, and
        // the old one exits here.
        nextTransition->setOutgoing(runningTransition ? nullptr : _running.get(), _sendCleanup);
    }
    RefPtr<Scene> old = _running;
    if (old && (!nextTransition || runningTransition)) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (_sendCleanup) old->cleanup();
    }
    // A transition has already entered its incoming scene; any other scene enters now.
    bool alreadyEntered = runningTransition && runningTransition->getInScene() == _next.get();
    // A transition cut short by some other scene leaves an incoming scene that was entered but
    // will not stay, so it is exited and cleaned up. When that scene is _next, it is kept and not
    // entered twice.
    if (runningTransition && !alreadyEntered) {
        Scene* abandoned = runningTransition->getInScene();
        if (abandoned && abandoned->isRunning()) {
            abandoned->onExit();
            abandoned->cleanup();
        }
    }
    _running = _next;
    // Cleared before onEnter(), so a scene change requested from there survives to the next frame.
    _next = nullptr;
    if (!alreadyEntered && _running) {
        _running->onEnter();
        _running->onEnterTransitionDidFinish();
    }
}

void Director::purgeScenes() {
    RefPtr<Scene> running = _running;
    std::vector<RefPtr<Scene>> stack;
    // The members are emptied first while local references keep the scenes alive, so callbacks
    // find no scenes in the Director and cannot disturb the loop below.
    stack.swap(_stack);
    _running = nullptr;
    _next = nullptr;
    if (running) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
    }
    for (auto& scene : stack) {
        if (scene != running) scene->cleanup();
    }
    _eventDispatcher->setBlocked(false);
}

void Director::drawScene() {
    _renderer->beginFrame(getWinSize());
    if (_running) _running->visit(_renderer.get(), AffineTransform::IDENTITY);
    _renderer->endFrame();
}

void Director::mainLoop(float dt) {
    // stored settings changed since the last frame reach the disk before this one starts
    UserDefault* settings = UserDefault::getInstance();
    settings->flushPending();
    if (_ended) {
        // The first call after the end purges; later ones just flush the settings.
        if (!_purged) {
            _purged = true;
            purgeScenes();
            AutoreleasePool::getInstance().clear();
        }
        return;
    }
    if (!_animating) {
        // In the background nothing moves, but answers from other threads (a purchase the
        // host confirmed) still land, and are stored, before the system may end the process.
        _scheduler->runFunctionsToBePerformed();
        AutoreleasePool::getInstance().clear();
        settings->flushPending();
        return;
    }
    _lastDt = dt;
    _totalTime += dt;
    ++_frames;
    _scheduler->beginFrame();
    _actionManager->beginFrame();

    _scheduler->runFunctionsToBePerformed();
    // Queued work comes first so that a scene it asks for starts in this frame; one requested by
    // the updates below waits for the next.
    if (_next) setNextScene();
    _actionManager->update(dt);
    _scheduler->update(dt);
    if (_renderer && _renderer->wantsFrames()) drawScene();
    AutoreleasePool::getInstance().clear();
    // and what this frame changed, once, before the frame is over
    settings->flushPending();
}

void Director::reset() { resetRound(false); }

void Director::resetKeepingContent() { resetRound(true); }

void Director::resetRound(bool keepContent) {
    _textureCache->cancelAsyncLoads();
    _textureCache->waitForAsyncLoads();
    // Comes after the wait, so that work queued while the loads finished is dropped too.
    _scheduler->removeAllFunctionsToBePerformed();
    purgeScenes();
    _eventDispatcher->reset();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    if (!keepContent) {
        _textureCache->removeAll();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        AnimationCache::getInstance()->removeAllAnimations();
        BMFontConfiguration::purgeCache();
    }
    // Releasing may autorelease more; a few rounds empty the pool.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance().size() > 0; ++i) AutoreleasePool::getInstance().clear();
    // Teardown callbacks and destructors may have added actions or work since the first pass.
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->removeAllFunctionsToBePerformed();
    _view = nullptr;
    _renderer.reset();
    _sendCleanup = false;
    _ended = false;
    _purged = false;
    _animating = true;
    _interval = 1.0 / 60;
    _totalTime = 0;
    _frames = 0;
    _lastDt = 0;
}

}  // namespace engine
