#ifndef QUILL_VISIBLERECT_H
#define QUILL_VISIBLERECT_H

#include "engine/Geometry.h"

// The visible part of the design resolution, read from the view once.
class VisibleRect {
public:
    // Visible width / 800: the common scale of dialogs, pop-ups and banners.
    static float getScale();
    static engine::Rect getVisibleRect();

    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 center();
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();

    // Fills the cache while its width and height are both 0; never refreshed after.
    static void lazyInit();

    static engine::Rect s_visibleRect;
};

#endif
