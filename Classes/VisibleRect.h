#pragma once

#include "engine/Geometry.h"

// The visible part of the design resolution, read from the view once.
class VisibleRect {
public:
    // Visible width / 800: the common scale of dialogs, pop-ups and banners.
    static float getScale();
    // Unused: kept because the game's interface names it.
    static engine::Rect getVisibleRect();

    // Unused: kept because the game's interface names it.
    static engine::Vec2 left();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 right();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 top();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 bottom();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 center();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 leftTop();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 rightTop();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 leftBottom();
    // Unused: kept because the game's interface names it.
    static engine::Vec2 rightBottom();

    // Fills the cache while its width and height are both 0; never refreshed after.
    static void lazyInit();

    static engine::Rect s_visibleRect;
};
