#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace engine {

// A picture (a texture region). Anchor (0.5, 0.5); its content size is the
// frame's original size. An empty sprite draws nothing and serves as a holder.
class Sprite : public Node {
public:
    static Sprite* create();
    // nullptr when the file cannot be loaded.
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rect);
    // nullptr (and a log line naming it) when the frame is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    Sprite();
    bool init() override { return true; }
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // The frame now shown (a new frame object when the sprite was set up from a texture).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // By name: loads the file and shows all of it.
    void setTexture(const std::string& fileName);
    // Keeps the texture rectangle (set it with setTextureRect).
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rotated; }
    const Vec2& getOffsetPosition() const { return _offset; }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;  // of the frame, from the original picture's centre
    bool _flippedX = false, _flippedY = false;
    mutable RefPtr<SpriteFrame> _frame;
};

}  // namespace engine
