/*
 * Lets callers draw into a texture and shows the result through a child sprite flipped in Y.
 * begin() or beginWithClear() pushes the texture as the renderer's target, and end() pops it and
 * marks the pixels changed. _drawing keeps pushes and pops paired: a second begin is logged and
 * ignored, and an end without a begin does nothing.
 */
#include "engine/RenderTexture.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

// With no renderer set, calls go to a shared NullRenderer, so callers need no null check.
Renderer* currentRenderer() {
    static NullRenderer fallback;
    Renderer* r = Director::getInstance()->getRenderer();
    return r ? r : &fallback;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    RenderTexture* rt = new (std::nothrow) RenderTexture();
    if (rt && rt->initWithSize(width, height)) {
        rt->autorelease();
        return rt;
    }
    // Not autoreleased yet, so a failed object is deleted directly; deleting null is harmless.
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithSize(int width, int height) {
    _texture = Texture2D::create(width, height);
    if (!_texture) {
        log("RenderTexture: cannot make a %d x %d picture", width, height);
        return false;
    }
    _sprite = Sprite::createWithTexture(_texture.get());
    _sprite->setFlippedY(true);
    addChild(_sprite);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

void RenderTexture::beginInternal(bool clear, const Color4F& color) {
    if (_drawing) {
        log("RenderTexture: begin() while already drawing");
        return;
    }
    _drawing = true;
    currentRenderer()->pushRenderTarget(_texture.get(), clear, color);
}

void RenderTexture::begin() { beginInternal(false, Color4F()); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) { beginInternal(true, Color4F(r, g, b, a)); }

void RenderTexture::end() {
    if (!_drawing) return;
    _drawing = false;
    currentRenderer()->popRenderTarget();
    _texture->markPixelsChanged();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

}  // namespace engine
