/*
 * Describes a picture inside a texture by its rectangle, rotation, trim offset and untrimmed size.
 * The factories end in the five-argument createWithTexture(), which fills the fields and returns
 * an autoreleased object, so a caller that wants to keep it must retain it.
 */
#include "engine/SpriteFrame.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFile);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // An untrimmed frame: no offset, and the original size equals the rectangle's.
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    SpriteFrame* f = new (std::nothrow) SpriteFrame();
    if (!f) return nullptr;
    f->_texture = texture;
    f->_rect = rect;
    f->_rotated = rotated;
    f->_offset = offset;
    f->_originalSize = originalSize;
    f->autorelease();
    return f;
}

// The copy shares the texture; only the description is duplicated.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(_texture.get(), _rect, _rotated, _offset, _originalSize);
}

}  // namespace engine
