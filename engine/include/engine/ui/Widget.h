#pragma once
#include <functional>
#include <string>

#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/SpriteFrame.h"

namespace engine {
namespace ui {

// Where a widget's picture comes from: a file, or a frame of the sprite-frame cache.
enum class TextureResType { LOCAL, PLIST };

class ScrollView;

// Base of the scene-file widgets. Anchor (0.5, 0.5). A touch-enabled widget
// claims touches that begin on its content rectangle (and inside every scroll
// view around it) while it and all its ancestors are visible and it is
// enabled; by default it swallows them. A click is a touch that ends on the
// widget.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    Widget();
    ~Widget() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A disabled widget ignores touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A widget that is not bright shows its disabled look but still takes touches.
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    // True while a claimed touch is down on the widget.
    bool isHighlighted() const { return _highlighted; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallow; }

    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickCallback = callback; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchCallback = callback; }

    // A point in world space on the widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Also inside every scroll view that holds the widget (the part a finger can reach).
    bool isReachable(const Vec2& worldPoint) const;
    // The nearest scroll view around this widget, or nullptr.
    ScrollView* getScrollParent() const;

    // Called by the scroll view around a widget when a drag becomes a scroll:
    // the widget lets go of the touch (CANCELED) and does not click.
    void cancelTouch();

protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // The look follows enabled, bright and highlighted.
    virtual void onLookChanged() {}
    void setHighlighted(bool highlighted);
    void fireTouchEvent(TouchEventType type);
    bool visibleChain() const;

private:
    bool _touchEnabled = false;
    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    bool _swallow = true;
    bool _tracking = false;  // a claimed touch is in progress and may still click
    int _touchId = -1;
    RefPtr<EventListenerTouchOneByOne> _listener;
    ccWidgetClickCallback _clickCallback;
    ccWidgetTouchCallback _touchCallback;
};

}  // namespace ui
}  // namespace engine
