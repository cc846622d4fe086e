#pragma once
// Pictures of the widgets: found by name, drawn stretched to the widget's box.
#include <string>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Widget.h"

namespace engine {
class Renderer;
namespace ui {
namespace detail {

// A frame of the sprite-frame cache, or a whole picture file; nullptr (logged
// with `who`) when there is none by that name.
SpriteFrame* findPicture(const std::string& name, TextureResType type, const char* who);

// Draws `frame` stretched from its original size to `box`, keeping only the
// columns from `keepFrom` to `keepTo` (box units, 0..box width).
void drawPicture(Renderer* renderer, const SpriteFrame* frame, const AffineTransform& transform, const Size& box,
                 const Color4B& color, float keepFrom, float keepTo);

}  // namespace detail
}  // namespace ui
}  // namespace engine
