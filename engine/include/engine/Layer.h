/*
 * Gives screens a base node with overridable input hooks, plus a coloured variant that can be
 * resized one axis at a time. Key events reach the hooks through setKeyboardEnabled, and the
 * listener held for them doubles as the on/off state. The coloured layer inherits all of this and
 * overrides init and draw.
 */
#pragma once
#include <vector>

#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/EventListener.h"
#include "engine/Node.h"

namespace engine {

class Touch;

// A full-window node; screens derive from it. Its touch and key hooks do
// nothing until the screen registers a listener bound to them.
class Layer : public Node {
public:
    static Layer* create();
    Layer();
    bool init() override;

    // The only hook with a result: unless overridden, it answers false for every touch.
    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode code, Event* event) {}
    virtual void onKeyReleased(EventKeyboard::KeyCode code, Event* event) {}

    // Routes key events to onKeyPressed / onKeyReleased.
    void setKeyboardEnabled(bool enabled);
    // No separate flag exists, so the listener pointer must be null whenever key routing is off.
    bool isKeyboardEnabled() const { return _keyboardListener != nullptr; }

private:
    // Holds its own reference, so the listener cannot be freed while the layer still points to it.
    RefPtr<EventListenerKeyboard> _keyboardListener;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    // Keeps the other axis by reading it back first: a 100 by 50 layer given width 30 becomes 30
    // by 50.
    void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    void draw(Renderer* renderer, const AffineTransform& transform) override;
};

}  // namespace engine
