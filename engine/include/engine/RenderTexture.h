#pragma once
#include "engine/Color.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

// An offscreen picture to draw nodes into: begin(); node->visit(); end().
// The picture is kept bottom row first (as GL keeps it), so getSprite() is
// flipped vertically to show it upright. The headless core records nothing
// into it; a drawing backend fills it through Renderer::pushRenderTarget.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);
    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const { return _texture.get(); }
    bool isDrawing() const { return _drawing; }

private:
    void beginInternal(bool clear, const Color4F& color);

    RefPtr<Texture2D> _texture;
    Sprite* _sprite = nullptr;  // a child
    bool _drawing = false;
};

}  // namespace engine
