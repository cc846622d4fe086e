#include "engine/Texture2D.h"

#include "engine/Image.h"

namespace engine {

Texture2D* Texture2D::create(Image&& image) {
    Texture2D* t = new (std::nothrow) Texture2D();
    if (!t) return nullptr;
    t->_width = image.width;
    t->_height = image.height;
    t->_pixels = std::move(image.rgba);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    Texture2D* t = new (std::nothrow) Texture2D();
    if (!t) return nullptr;
    t->_width = width;
    t->_height = height;
    t->_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    if (_handle && _deleter) _deleter(_handle);
}

void Texture2D::setBackendHandle(void* handle, HandleDeleter deleter) {
    if (_handle && _deleter && _handle != handle) _deleter(_handle);
    _handle = handle;
    _deleter = deleter;
}

}  // namespace engine
