/*
 * Fits a design resolution into the real frame. The two size setters store their input and call
 * update(), which works out the scales, design size and viewport afresh from the stored values, so
 * they may be called in either order. The visible-area getters and convertFrameToDesign() only
 * read those results. The GL context attributes are separate, shared by the whole process and
 * guarded by a mutex.
 */
#include "engine/GLView.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {

std::mutex g_attrsMutex;
GLContextAttrs g_attrs;

}  // namespace

GLView* GLView::create(const std::string& name) { return createWithRect(name, Rect(0, 0, 960, 640), 1.0f); }

GLView* GLView::createWithRect(const std::string& name, const Rect& rect, float frameZoomFactor) {
    GLView* v = new (std::nothrow) GLView();
    if (!v) return nullptr;
    v->_name = name;
    v->_zoom = frameZoomFactor;
    v->_frameSize = rect.size;
    v->update();
    v->autorelease();
    return v;
}

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    update();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    _requestedDesign = Size(width, height);
    _policy = policy;
    update();
}

void GLView::update() {
    // Starts again from the requested size, because the FIXED policies overwrite one side of
    // _designSize and a later run must not build on that.
    _designSize = _requestedDesign;
    if (_requestedDesign.width <= 0 || _requestedDesign.height <= 0 || _frameSize.width <= 0 ||
        _frameSize.height <= 0 || _policy == ResolutionPolicy::UNKNOWN) {
        // With no usable design size the frame stands in for it; scales of 1 keep the getters from
        // dividing by zero.
        if (_designSize.width <= 0 || _designSize.height <= 0) _designSize = _frameSize;
        _scaleX = _scaleY = 1;
        _viewport = Rect(0, 0, _frameSize.width, _frameSize.height);
        return;
    }
    _scaleX = _frameSize.width / _requestedDesign.width;
    _scaleY = _frameSize.height / _requestedDesign.height;
    switch (_policy) {
        case ResolutionPolicy::NO_BORDER: _scaleX = _scaleY = std::max(_scaleX, _scaleY); break;
        case ResolutionPolicy::SHOW_ALL: _scaleX = _scaleY = std::min(_scaleX, _scaleY); break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            _designSize.width = _frameSize.width / _scaleX;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _designSize.height = _frameSize.height / _scaleY;
            break;
        default: break;
    }
    float vw = _designSize.width * _scaleX;
    float vh = _designSize.height * _scaleY;
    // Centres the picture. NO_BORDER gives a negative origin on the cropped axis: a 1000x500 frame
    // with a 500x500 design scales by 2, so the viewport is 1000x1000 at y = -250.
    _viewport = Rect((_frameSize.width - vw) / 2, (_frameSize.height - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        // In that 1000x500 case the visible size is 500x250 and the origin (0, 125).
        return Vec2((_designSize.width - visible.width) / 2, (_designSize.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

Vec2 GLView::convertFrameToDesign(float frameX, float frameY) const {
    // Frame y runs downward and design y upward, so flip before removing the viewport offset.
    float yUp = _frameSize.height - frameY;
    return Vec2((frameX - _viewport.origin.x) / _scaleX, (yUp - _viewport.origin.y) / _scaleY);
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    std::lock_guard<std::mutex> lock(g_attrsMutex);
    g_attrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    std::lock_guard<std::mutex> lock(g_attrsMutex);
    return g_attrs;
}

}  // namespace engine
