/*
 * Works out anchor points and a scale from the visible area of the GL view. Each getter calls
 * lazyInit first, which copies the view's origin and size into one shared rectangle, and then
 * computes its point from that copy. The y axis points up, so top points add the height and bottom
 * points use the origin's y.
 */
#include "VisibleRect.h"

#include "engine/Director.h"
#include "engine/GLView.h"

engine::Rect VisibleRect::s_visibleRect;

void VisibleRect::lazyInit() {
    if (s_visibleRect.size.width == 0.0f && s_visibleRect.size.height == 0.0f) {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        // Without a view the rectangle stays empty, so this call yields zeros and the next one
        // tries again.
        if (!view) return;
        s_visibleRect.origin = view->getVisibleOrigin();
        s_visibleRect.size = view->getVisibleSize();
    }
}

float VisibleRect::getScale() {
    lazyInit();
    // A visible width of 1200 gives 1.5. Before a view exists the width is 0 and so is the scale.
    return s_visibleRect.size.width / 800.0f;
}

engine::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

engine::Vec2 VisibleRect::left() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    // The origin is added because the visible area need not start at 0: with origin y 40 and
    // height 400 the middle lies at 240.
    return engine::Vec2(r.origin.x, r.origin.y + r.size.height / 2);
}

engine::Vec2 VisibleRect::right() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height / 2);
}

engine::Vec2 VisibleRect::top() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height);
}

engine::Vec2 VisibleRect::bottom() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y);
}

engine::Vec2 VisibleRect::center() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

engine::Vec2 VisibleRect::leftTop() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x, r.origin.y + r.size.height);
}

engine::Vec2 VisibleRect::rightTop() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height);
}

engine::Vec2 VisibleRect::leftBottom() {
    lazyInit();
    return s_visibleRect.origin;
}

engine::Vec2 VisibleRect::rightBottom() {
    lazyInit();
    const engine::Rect& r = s_visibleRect;
    return engine::Vec2(r.origin.x + r.size.width, r.origin.y);
}
