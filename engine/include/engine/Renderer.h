#pragma once
#include "engine/Color.h"
#include "engine/Geometry.h"

namespace engine {

class Texture2D;

// One textured quad. `quad` is in the node's own space (design points, y up)
// and `transform` maps that space to the world (the design resolution).
// `texRect` is in texture pixels, origin at the top-left of the picture; when
// `rotated` is set the picture holds the region turned 90 degrees clockwise
// (it then covers texRect.size.height x texRect.size.width pixels).
struct QuadCommand {
    const Texture2D* texture = nullptr;
    Rect texRect;
    bool rotated = false;
    Rect quad;
    AffineTransform transform;
    Color4B color;  // displayed colour and opacity, multiplied into the texels
    bool flipX = false;
    bool flipY = false;
};

// Where the director draws. The core draws nothing itself; backends implement this.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Size& designSize) {}
    virtual void drawQuad(const QuadCommand& command) = 0;
    // A filled rectangle (colour layers, fades); `rect` in node space.
    virtual void drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color) = 0;
    virtual void endFrame() {}
    // Render textures: what is drawn between push and pop lands in `target`
    // (bottom row first, as GL does; a sprite showing it is flipped vertically).
    virtual void pushRenderTarget(Texture2D* target, bool clear, const Color4F& clearColor) {}
    virtual void popRenderTarget() {}
    // What is drawn between push and pop shows only inside `rect` (node space, its
    // bounding box under `transform`). Clips nest; a render target starts unclipped.
    virtual void pushClip(const Rect& rect, const AffineTransform& transform) {}
    virtual void popClip() {}
    // Whether pictures must be decoded for it; one that draws nothing needs their sizes only.
    virtual bool needsPixels() const { return true; }
    // False when nothing looks at the frames: the director then skips the draw walk.
    virtual bool wantsFrames() const { return true; }
};

// Headless: counts what it is asked to draw and keeps nothing.
class NullRenderer : public Renderer {
public:
    // walk = false: the frames are not drawn at all (a headless player that only wants the game)
    explicit NullRenderer(bool walk = true) : _walk(walk) {}
    void beginFrame(const Size&) override { ++frames; }
    void drawQuad(const QuadCommand&) override { ++quads; }
    void drawSolidRect(const Rect&, const AffineTransform&, const Color4B&) override { ++rects; }
    void pushRenderTarget(Texture2D*, bool, const Color4F&) override { ++targets; }
    void pushClip(const Rect&, const AffineTransform&) override { ++clips; }
    bool needsPixels() const override { return false; }
    bool wantsFrames() const override { return _walk; }
    unsigned long frames = 0, quads = 0, rects = 0, targets = 0, clips = 0;

private:
    bool _walk;
};

}  // namespace engine
