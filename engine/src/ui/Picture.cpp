/*
 * Finds the widgets' pictures and turns them into quad commands for the renderer. A lookup yields
 * a sprite frame either way, so drawing needs only one path for cached frames and whole files.
 * Drawing places the trimmed rectangle inside the stretched original, cuts it to the wanted
 * columns, and maps that cut back to texture pixels.
 */
#include "Picture.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {
namespace ui {
namespace detail {

SpriteFrame* findPicture(const std::string& name, TextureResType type, const char* who) {
    if (type == TextureResType::PLIST) {
        // Only looks in the cache; the frame must have been put there beforehand.
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!frame) log("%s: no sprite frame named '%s'", who, name.c_str());
        return frame;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
    if (!texture) {
        log("%s: cannot load picture '%s'", who, name.c_str());
        return nullptr;
    }
    // The frame covers the whole texture, unrotated and with no offset, so its original size
    // equals its rectangle.
    return SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false, Vec2::ZERO,
                                          texture->getContentSize());
}

void drawPicture(Renderer* renderer, const SpriteFrame* frame, const AffineTransform& transform, const Size& box,
                 const Color4B& color, float keepFrom, float keepTo) {
    if (!renderer || !frame || !frame->getTexture()) return;
    const Size& original = frame->getOriginalSize();
    const Rect& rect = frame->getRect();
    // Guards the divisions below against a zero original size.
    if (original.width <= 0 || original.height <= 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
    float sx = box.width / original.width;
    float sy = box.height / original.height;
    // Where the (possibly trimmed) rectangle sits in the original picture, then stretched.
    float x0 = ((original.width - rect.size.width) / 2 + frame->getOffset().x) * sx;
    // The offset is measured between centres, hence the halved difference. Across, an original 100
    // wide with a 60 wide rectangle and offset 10, in a box of 200, gives sx = 2, x0 = (20 + 10) *
    // 2 = 60 and w = 120.
    float y0 = ((original.height - rect.size.height) / 2 + frame->getOffset().y) * sy;
    float w = rect.size.width * sx;
    float h = rect.size.height * sy;
    float from = std::max(x0, keepFrom);
    float to = std::min(x0 + w, keepTo);
    // A box of zero width makes w zero and leaves here, before the divisions by sx.
    if (to <= from || h <= 0) return;
    // The kept columns in texture pixels (exact when nothing stretches).
    float skip = (from - x0) / sx;
    // Continuing that example with columns 0 to 120 kept: from = 60, to = 120, so skip = 0 and
    // keep = 30 of the 60 pixels.
    float keep = (to - from) / sx;

    QuadCommand cmd;
    cmd.texture = frame->getTexture();
    cmd.rotated = frame->isRotated();
    // A turned region keeps the picture's columns as texture rows, so the cut moves down, not across.
    if (cmd.rotated) {
        cmd.texRect = Rect(rect.origin.x, rect.origin.y + skip, keep, rect.size.height);
    } else {
        cmd.texRect = Rect(rect.origin.x + skip, rect.origin.y, keep, rect.size.height);
    }
    cmd.quad = Rect(from, y0, to - from, h);
    cmd.transform = transform;
    cmd.color = color;
    renderer->drawQuad(cmd);
}

}  // namespace detail
}  // namespace ui
}  // namespace engine
