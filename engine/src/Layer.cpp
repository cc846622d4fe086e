/*
 * Provides a window-sized node with optional keyboard input, and a variant that fills its area
 * with one colour. Keyboard events reach the layer through a listener that exists only while the
 * keyboard is enabled and forwards to the onKey methods. The coloured variant keeps its fill in
 * the node's own colour and opacity.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Renderer.h"

namespace engine {

Layer* Layer::create() { return createObject<Layer>(); }

Layer::Layer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setKeyboardEnabled(bool enabled) {
    // Returning early when nothing changes keeps a second listener from being registered.
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        // The dispatcher is told first, while _keyboardListener still holds the listener.
        getEventDispatcher()->removeEventListener(_keyboardListener.get());
        _keyboardListener = nullptr;
        return;
    }
    _keyboardListener = EventListenerKeyboard::create();
    auto* listener = _keyboardListener.get();
    // The callbacks capture a bare this, so the listener must not fire after the layer is gone.
    listener->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* e) { onKeyPressed(code, e); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* e) { onKeyReleased(code, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

LayerColor* LayerColor::create() { return createObject<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* l = new (std::nothrow) LayerColor();
    if (l && l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    // Reached with null or with a layer that failed to initialise; deleting null does nothing.
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* l = new (std::nothrow) LayerColor();
    if (l && l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

// The default fill is fully transparent black over the whole window.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init() sets the window size, so it has to run before setContentSize() below or it
    // would overwrite the given size.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform) {
    const Size& s = getContentSize();
    // The rectangle starts at the local origin, and transform places it.
    renderer->drawSolidRect(Rect(0, 0, s.width, s.height), transform,
                            Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
