/*
 * Turns raw touches into press, move, click and cancel callbacks for a scene node. Enabling touch
 * registers a listener whose handlers follow one finger at a time, from onTouchBegan() to an end
 * or a cancel; _tracking and _touchId hold that state. The nearest enclosing scroll view is told
 * of each step first and may end the press, which is why the handlers test _tracking after
 * interceptTouch().
 */
#include "engine/ui/Widget.h"

#include "engine/EventDispatcher.h"
#include "engine/Touch.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

Widget* Widget::create() { return createObject<Widget>(); }

Widget::Widget() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Widget::~Widget() {
    // The listener's lambdas hold a raw this, so it must leave the dispatcher before the widget is
    // gone.
    if (_listener) getEventDispatcher()->removeEventListener(_listener.get());
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        _listener = EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(_swallow);
        _listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(), this);
    } else {
        // Done before the listener goes, since no end event will arrive to close the press.
        if (_tracking) cancelTouch();
        getEventDispatcher()->removeEventListener(_listener.get());
        _listener = nullptr;
    }
}

void Widget::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (!enabled && _tracking) cancelTouch();
    onLookChanged();
}

void Widget::setBright(bool bright) {
    if (bright == _bright) return;
    _bright = bright;
    onLookChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    _swallow = swallow;
    if (_listener) _listener->setSwallowTouches(swallow);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    onLookChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
}

// Being inside the widget is not enough: a part scrolled out of view must not react, so the
// enclosing scroll views have to contain the point too.
bool Widget::isReachable(const Vec2& worldPoint) const {
    if (!hitTest(worldPoint)) return false;
    for (ScrollView* s = getScrollParent(); s; s = s->getScrollParent()) {
        if (!s->hitTest(worldPoint)) return false;
    }
    return true;
}

ScrollView* Widget::getScrollParent() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* s = dynamic_cast<ScrollView*>(n)) return s;
    }
    return nullptr;
}

// A hidden ancestor hides the widget even when its own flag is still set.
bool Widget::visibleChain() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (_touchCallback) _touchCallback(this, type);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (_tracking || !_touchEnabled || !_enabled || !visibleChain()) return false;
    if (!isReachable(touch->getLocation())) return false;
    // A callback may drop the last reference to this widget; keep holds it until the handler
    // returns.
    RefPtr<Widget> keep(this);
    _tracking = true;
    _touchId = touch->getID();
    setHighlighted(true);
    if (ScrollView* s = getScrollParent()) s->interceptTouch(this, TouchEventType::BEGAN, touch);
    // The scroll view may have cancelled the press just now; then BEGAN is not reported, yet the
    // touch stays claimed.
    if (_tracking) fireTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    if (ScrollView* s = getScrollParent()) s->interceptTouch(this, TouchEventType::MOVED, touch);
    if (!_tracking || touch->getID() != _touchId) return;
    // Sliding off the widget drops the highlight but not the press; sliding back restores it.
    setHighlighted(isReachable(touch->getLocation()));
    fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    if (ScrollView* s = getScrollParent()) s->interceptTouch(this, TouchEventType::ENDED, touch);
    if (!_tracking || touch->getID() != _touchId) return;
    // Cleared before the callbacks, so a cancelTouch() made from one of them does nothing and no
    // second final event is sent.
    _tracking = false;
    bool inside = isReachable(touch->getLocation());
    setHighlighted(false);
    // Disabled or hidden meanwhile: no click.
    bool clicks = inside && _enabled && _touchEnabled && visibleChain();
    if (!clicks) {
        fireTouchEvent(TouchEventType::CANCELED);
        return;
    }
    fireTouchEvent(TouchEventType::ENDED);
    if (_clickCallback) _clickCallback(this);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    if (ScrollView* s = getScrollParent()) s->interceptTouch(this, TouchEventType::CANCELED, touch);
    if (!_tracking || touch->getID() != _touchId) return;
    cancelTouch();
}

void Widget::cancelTouch() {
    if (!_tracking) return;
    _tracking = false;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::CANCELED);
}

}  // namespace ui
}  // namespace engine
