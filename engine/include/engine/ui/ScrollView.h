#pragma once
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

// A window (its content size) onto a larger inner container that the finger
// drags along the allowed axes, never past the container's edges. Children
// added to the scroll view go into the inner container. Anchor (0, 0). The
// container starts with its top-left corner at the view's top-left corner.
// Touches that begin on a widget inside (a button) stay that widget's until the
// finger has moved kDragThreshold points; then the view scrolls instead and
// the widget does not click. What lies outside the view is not drawn.
class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    static constexpr float kDragThreshold = 10;

    static ScrollView* create();
    ScrollView();

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // At least the view's size on each axis; puts the container back at the top-left.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Widget* getInnerContainer() const { return _inner; }
    void setContentSize(const Size& size) override;

    // Moves the container to `position` (its lower-left corner in the view), kept within bounds.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // Draws the container only inside the view's own rectangle.
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Touches of the widgets inside, passed up before they act on them.
    void interceptTouch(Widget* sender, TouchEventType type, Touch* touch);

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    void beginDrag(Touch* touch, bool immediate);
    void moveDrag(Touch* touch, Widget* sender);
    void endDrag(Touch* touch);
    Vec2 clamp(const Vec2& position) const;

    Widget* _inner = nullptr;  // child
    Direction _direction = Direction::VERTICAL;
    bool _dragging = false;
    bool _dragDown = false;
    int _dragTouch = -1;
    Vec2 _dragStart;  // world
    Vec2 _dragLast;   // world
};

}  // namespace ui
}  // namespace engine
