/*
 * Scrolls children by moving an inner container behind a clip the size of the view. The child
 * methods forward to that container, so callers treat the view as the parent. Drags arrive either
 * from touches on the view itself or through interceptTouch, and both routes share one drag state
 * that follows a single touch. Every drag step is clamped so that the container keeps covering the
 * view.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace engine {
namespace ui {

ScrollView* ScrollView::create() { return createObject<ScrollView>(); }

ScrollView::ScrollView() {
    setAnchorPoint(Vec2::ZERO);
    _inner = Widget::create();
    _inner->setAnchorPoint(Vec2::ZERO);
    // A plain addChild here would forward to _inner and try to add the container to itself.
    Node::addChild(_inner, 0);  // the base overload that adds; the others come back through ours
    setTouchEnabled(true);
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // Returns before the clip is pushed, so each pushClip has its popClip.
    if (!isVisible()) return;
    renderer->pushClip(Rect(Vec2::ZERO, getContentSize()), parentTransform.concat(getNodeToParentTransform()));
    Widget::visit(renderer, parentTransform);
    renderer->popClip();
}

void ScrollView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // Runs the container's size through the minimum again, since a larger view may need a larger
    // container. This also scrolls back to the top.
    if (_inner) setInnerContainerSize(_inner->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    Size inner(std::max(size.width, view.width), std::max(size.height, view.height));
    _inner->setContentSize(inner);
    // Lines up the top edges, as y grows upwards: a view 300 high with 1000 of content puts the
    // container at y = -700. Any earlier scroll position is lost.
    _inner->setPosition(Vec2(0, view.height - inner.height));
}

const Size& ScrollView::getInnerContainerSize() const { return _inner->getContentSize(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) { _inner->setPosition(clamp(position)); }

const Vec2& ScrollView::getInnerContainerPosition() const { return _inner->getPosition(); }

// With that view and content, y runs from -700 (top) to 0 (bottom), so -800 becomes -700 and 50
// becomes 0. Content no larger than the view gives the range 0 to 0 and cannot move.
Vec2 ScrollView::clamp(const Vec2& p) const {
    const Size& view = getContentSize();
    const Size& inner = _inner->getContentSize();
    float minX = std::min(0.f, view.width - inner.width);
    float minY = std::min(0.f, view.height - inner.height);
    return Vec2(std::min(0.f, std::max(minX, p.x)), std::min(0.f, std::max(minY, p.y)));
}

void ScrollView::addChild(Node* child) { _inner->addChild(child); }
void ScrollView::addChild(Node* child, int localZOrder) { _inner->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) { _inner->addChild(child, localZOrder, tag); }
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _inner->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Children given to the view really hang under _inner, so they must be removed there; anything
    // else, null included, goes to the base.
    if (child && child != _inner && child->getParent() == _inner) {
        _inner->removeChild(child, cleanup);
    } else {
        Widget::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _inner->removeAllChildrenWithCleanup(cleanup); }

void ScrollView::beginDrag(Touch* touch, bool immediate) {
    _dragDown = true;
    // An immediate drag scrolls from the first move; otherwise the touch must first travel
    // kDragThreshold, which leaves room for a tap on the sender.
    _dragging = immediate;
    _dragTouch = touch->getID();
    _dragStart = _dragLast = touch->getLocation();
}

void ScrollView::moveDrag(Touch* touch, Widget* sender) {
    if (!_dragDown || touch->getID() != _dragTouch) return;
    Vec2 now = touch->getLocation();
    Vec2 from = _dragLast;
    if (!_dragging) {
        // Measured from the start of the touch, so slow small moves add up until they count as a
        // drag.
        if (now.distance(_dragStart) < kDragThreshold) return;
        _dragging = true;
        from = _dragStart;  // the content catches up with the finger
        if (sender) sender->cancelTouch();
    }
    _dragLast = now;
    if (_direction == Direction::NONE) return;
    // The move in the view's own space, so a scaled or turned view drags true to the finger.
    Vec2 delta = convertToNodeSpace(now) - convertToNodeSpace(from);
    if (_direction == Direction::VERTICAL) delta.x = 0;
    if (_direction == Direction::HORIZONTAL) delta.y = 0;
    setInnerContainerPosition(_inner->getPosition() + delta);
}

void ScrollView::endDrag(Touch* touch) {
    // Another finger lifting does not end the drag.
    if (touch->getID() != _dragTouch) return;
    _dragDown = false;
    _dragging = false;
    _dragTouch = -1;
}

void ScrollView::interceptTouch(Widget* sender, TouchEventType type, Touch* touch) {
    if (!isTouchEnabled() || !isEnabled()) return;
    switch (type) {
        case TouchEventType::BEGAN:
            // A second touch cannot take over a running drag.
            if (!_dragDown) beginDrag(touch, false);
            break;
        case TouchEventType::MOVED: moveDrag(touch, sender); break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED: endDrag(touch); break;
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // Refuses a touch while a drag is held, even one begun through interceptTouch.
    if (_dragDown || !Widget::onTouchBegan(touch, event)) return false;
    beginDrag(touch, true);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    // The touch belongs to the view itself, so there is no sender to cancel.
    moveDrag(touch, nullptr);
    Widget::onTouchMoved(touch, event);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // Must come before endDrag, which clears both values tested here.
    if (_dragging && touch->getID() == _dragTouch) cancelTouch();  // a scroll is no click
    endDrag(touch);
    Widget::onTouchEnded(touch, event);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    endDrag(touch);
    Widget::onTouchCancelled(touch, event);
}

}  // namespace ui
}  // namespace engine
