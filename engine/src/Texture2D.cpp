/*
 * Builds textures with four bytes per pixel in memory: taken over from a decoded image,
 * zero-filled at a given size, or deferred, where path and size are kept and decodeDeferred
 * supplies the pixels later. Each create hands back an autoreleased object, or null when
 * allocation fails. A backend handle is released through the deleter stored with it.
 */
#include "engine/Texture2D.h"

#include "engine/Image.h"
#include "engine/Log.h"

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
    // Widening to size_t first keeps the product out of int: 40000 x 40000 x 4 is 6.4 billion
    // bytes.
    t->_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createDeferred(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    Texture2D* t = new (std::nothrow) Texture2D();
    if (!t) return nullptr;
    t->_width = width;
    t->_height = height;
    t->_path = path;
    t->_deferred = true;
    t->autorelease();
    return t;
}

void Texture2D::decodeDeferred() const {
    // Cleared before the attempt, so a failed decode leaves the flag down too.
    _deferred = false;
    Image image;
    std::string error;
    size_t want = static_cast<size_t>(_width) * _height * 4;
    if (!image.load(_path, error)) {
        log("Texture2D: cannot decode '%s': %s; it stays transparent", _path.c_str(), error.c_str());
    } else if (image.width != _width || image.height != _height) {
        log("Texture2D: '%s' changed its size since it was loaded; it stays transparent", _path.c_str());
    } else {
        _pixels = std::move(image.rgba);
    }
    if (_pixels.size() != want) _pixels.assign(want, 0);
}

Texture2D::~Texture2D() {
    if (_handle && _deleter) _deleter(_handle);
}

void Texture2D::setBackendHandle(void* handle, HandleDeleter deleter) {
    // Setting the same handle again does not release it; just the deleter changes.
    if (_handle && _deleter && _handle != handle) _deleter(_handle);
    _handle = handle;
    _deleter = deleter;
}

}  // namespace engine
