/*
 * Builds sprites from files, named frames or textures and turns each into one textured quad when
 * drawn. The create functions that take a source resolve it first, return null if that fails, and
 * end in makeSprite, which runs an init method on a new object. What is shown lives in _texture,
 * _rect, _rotated and _offset; _frame is a cached description of them, so code that changes them
 * must set or clear it too. Giving a sprite a texture may also start decoding ahead of the first
 * draw.
 */
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// A sprite whose setUp fails is deleted here and null is returned; one that succeeds is
// autoreleased, so a caller that keeps it must retain it.
template <typename F>
Sprite* makeSprite(F&& setUp) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && setUp(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

}  // namespace

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() { return createObject<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fileName);
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fileName);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return makeSprite([frame](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

namespace {

// A picture not decoded yet that the renderer will want starts decoding as its sprite is
// made, so that its first draw waits only for what is left (a screen is built before it
// is drawn). One that the renderer holds a copy of needs nothing.
void decodeAheadOfDraw(Texture2D* texture) {
    if (!texture || texture->hasPixels() || texture->getBackendHandle()) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer && renderer->needsPixels() && renderer->wantsFrames()) texture->decodeAhead();
}

}  // namespace

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    _texture = texture;
    decodeAheadOfDraw(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _frame = frame;
    _texture = frame->getTexture();
    decodeAheadOfDraw(_texture.get());
    // The fields are set one by one, since setTextureRect would clear the _frame just stored and
    // zero the offset.
    _rect = frame->getRect();
    _rotated = frame->isRotated();
    _offset = frame->getOffset();
    // The size before trimming, so a trimmed frame takes the same layout space as the full
    // picture; draw() places the smaller rect inside it.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Built on first request and kept until a setter replaces or clears it; a sprite made from a
    // bare texture gets its frame here.
    if (!_frame) {
        _frame = SpriteFrame::createWithTexture(_texture.get(), _rect, _rotated, _offset, getContentSize());
    }
    return _frame.get();
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares what is shown and not the object, so another frame with the same texture and rect
    // also counts.
    return frame && frame->getTexture() == _texture.get() && frame->getRect() == _rect;
}

void Sprite::setTexture(const std::string& fileName) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fileName);
    if (!texture) return;  // the cache has logged why
    _texture = texture;
    decodeAheadOfDraw(texture);
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(Texture2D* texture) {
    _texture = texture;
    decodeAheadOfDraw(texture);
    _frame = nullptr;
    // A rect already set is kept, so a texture with the same layout can be swapped in; only an
    // empty rect grows to the whole picture.
    if (texture && _rect.size.width == 0 && _rect.size.height == 0) {
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rotated = rotated;
    _offset = Vec2::ZERO;
    _frame = nullptr;
    setContentSize(untrimmedSize);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!_texture) return;
    const Size& size = getContentSize();
    float offX = _flippedX ? -_offset.x : _offset.x;
    float offY = _flippedY ? -_offset.y : _offset.y;
    QuadCommand cmd;
    cmd.texture = _texture.get();
    cmd.texRect = _rect;
    cmd.rotated = _rotated;
    // Centres the rect in the content size, then moves it by the trim offset. Content 100x80, rect
    // 60x40 and offset (5, -3) give x = 20 + 5 = 25 and y = 20 - 3 = 17. Flipped in x, the offset
    // becomes -5 and x is 15, equal to the unflipped right margin of 100 - 25 - 60.
    cmd.quad = Rect((size.width - _rect.size.width) / 2 + offX, (size.height - _rect.size.height) / 2 + offY,
                    _rect.size.width, _rect.size.height);
    cmd.transform = transform;
    cmd.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    cmd.flipX = _flippedX;
    cmd.flipY = _flippedY;
    renderer->drawQuad(cmd);
}

}  // namespace engine
