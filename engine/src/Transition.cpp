/*
 * Runs the change from one scene to another as a scene of its own. Entering it blocks events,
 * starts the outgoing scene's exit, enters the incoming one and starts the effect; finish then
 * hands the incoming scene to the director, and leaving unblocks events and completes both scenes'
 * callbacks. The fade covers the screen with a coloured layer and swaps the visible scene beneath
 * it.
 */
#include "engine/Transition.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"

namespace engine {

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* in) {
    // A null incoming scene is refused here, which is why later methods use _in untested but check
    // _out.
    if (!in || !Scene::init()) return false;
    _duration = duration < 0 ? 0 : duration;
    _in = in;
    return true;
}

void TransitionScene::setOutgoing(Scene* out, bool cleanupOut) {
    _out = out;
    _cleanupOut = cleanupOut;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setBlocked(true);
    if (_out) _out->onExitTransitionDidStart();
    _in->onEnter();
    startTransition();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setBlocked(false);
    if (_out) _out->onExit();
    _in->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_cleanupOut && _out) _out->cleanup();
}

void TransitionScene::hideOutShowIn() { _showIn = true; }

void TransitionScene::finish() {
    // Makes a repeated call harmless: the director is asked to replace the scene once.
    if (_finished) return;
    _finished = true;
    _showIn = true;
    Director::getInstance()->replaceScene(_in.get());
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (_showIn) {
        _in->visit(renderer, parentTransform);
    } else if (_out) {
        _out->visit(renderer, parentTransform);
    }
    // The transition's own children come last, so the fade layer lies over whichever scene was
    // drawn.
    Scene::visit(renderer, parentTransform);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) { return create(duration, scene, Color3B::BLACK); }

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    TransitionFade* t = new (std::nothrow) TransitionFade();
    if (t && t->initWithDuration(duration, scene)) {
        t->_color = color;
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionFade::startTransition() {
    _layer = LayerColor::create(Color4B(_color, 0));
    addChild(_layer, 1);
    // With a duration of 1 second, the layer covers for 0.5, the scenes swap while it hides them,
    // and it clears for 0.5.
    float half = _duration / 2;
    _layer->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                       FadeOut::create(half), CallFunc::create([this] { finish(); })));
}

}  // namespace engine
