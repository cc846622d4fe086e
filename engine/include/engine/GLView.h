#pragma once
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

enum class ResolutionPolicy {
    EXACT_FIT,     // both axes stretched to the frame
    NO_BORDER,     // one scale, frame filled, design edges cut off
    SHOW_ALL,      // one scale, all of the design shown, bars at the sides
    FIXED_HEIGHT,  // design height fills the frame; design width follows the frame's aspect
    FIXED_WIDTH,   // design width fills the frame; design height follows the frame's aspect
    UNKNOWN,
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// The view: the frame (window or screen, in pixels) and the design resolution
// the game is laid out in. Backends map frame pixels to design points through it.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect, float frameZoomFactor = 1.0f);

    const std::string& getViewName() const { return _name; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setFrameZoomFactor(float zoom) { _zoom = zoom; }
    float getFrameZoomFactor() const { return _zoom; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // After the policy: for FIXED_HEIGHT the width is frame width / scale.
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Where the design area lands in the frame (pixels, y up from the frame's bottom).
    const Rect& getViewPortRect() const { return _viewport; }
    // A frame pixel (origin top-left, y down) to design coordinates (y up).
    Vec2 convertFrameToDesign(float frameX, float frameY) const;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

private:
    GLView() = default;
    void update();

    std::string _name;
    Size _frameSize;
    float _zoom = 1;
    Size _requestedDesign;
    Size _designSize;
    ResolutionPolicy _policy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1, _scaleY = 1;
    Rect _viewport;
};

}  // namespace engine
