/*
 * Holds a picture's pixels in memory, or just its path and size until the pixels are needed. While
 * _deferred is set they are still to come from the file: decodeAhead can start that on another
 * thread, and decodeDeferred collects the result or decodes on the spot. dropPixels returns a
 * texture to the deferred state, and setPixelFormat converts the pixels held or leaves the work to
 * the next decode. The backend handle is separate and is freed through the deleter given with it.
 */
#include "engine/Texture2D.h"

#include <cstring>

#include "engine/Image.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Main thread only, like the texture cache that reads it.
Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::AUTO;

Texture2D::PixelFormat resolved(Texture2D::PixelFormat format) {
    return format == Texture2D::PixelFormat::AUTO ? Texture2D::PixelFormat::RGBA8888 : format;
}

// Nearest of the 2^bits levels of an 8-bit channel.
inline uint16_t level(uint8_t c, int bits) {
    // Adding 127, half of 255 rounded down, gives the nearest level: 128 in 5 bits is (128 * 31 +
    // 127) / 255 = 16.
    const int top = (1 << bits) - 1;
    return static_cast<uint16_t>((c * top + 127) / 255);
}

}  // namespace

std::vector<uint8_t> toRgb565(const std::vector<uint8_t>& rgba) {
    const size_t n = rgba.size() / 4;
    std::vector<uint8_t> out(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Red takes the top five bits, green the next six, blue the last five, and alpha is lost:
        // (255, 128, 0) becomes 31 << 11 | 32 << 5 | 0 = 0xFC00.
        uint16_t word = static_cast<uint16_t>(level(p[0], 5) << 11 | level(p[1], 6) << 5 | level(p[2], 5));
        std::memcpy(&out[i * 2], &word, 2);
    }
    return out;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }

Texture2D* Texture2D::create(Image&& image) { return create(std::move(image), g_defaultFormat); }

Texture2D* Texture2D::create(Image&& image, PixelFormat format) {
    Texture2D* t = new (std::nothrow) Texture2D();
    if (!t) return nullptr;
    t->_width = image.width;
    t->_height = image.height;
    t->_format = resolved(format);
    if (t->_format == PixelFormat::RGB565) {
        t->_pixels = toRgb565(image.rgba);
        image.rgba = std::vector<uint8_t>();
    } else {
        t->_pixels = std::move(image.rgba);
    }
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

Texture2D* Texture2D::createDeferred(const std::string& path, int width, int height) {
    return createDeferred(path, width, height, g_defaultFormat);
}

Texture2D* Texture2D::createDeferred(const std::string& path, int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0) return nullptr;
    Texture2D* t = new (std::nothrow) Texture2D();
    if (!t) return nullptr;
    t->_width = width;
    t->_height = height;
    t->_format = resolved(format);
    t->_path = path;
    t->_deferred = true;
    t->autorelease();
    return t;
}

// Can run on another thread, so it works from its arguments alone and returns an error as text,
// which decodeDeferred logs.
Texture2D::Decoded Texture2D::decodeFile(const std::string& path, int width, int height, PixelFormat format) {
    Decoded out;
    Image image;
    if (!image.load(path, out.error)) {
        out.error = "cannot decode '" + path + "': " + out.error + "; it stays transparent";
    } else if (image.width != width || image.height != height) {
        out.error = "'" + path + "' changed its size since it was loaded; it stays transparent";
    } else if (format == PixelFormat::RGB565) {
        out.pixels = toRgb565(image.rgba);
    } else {
        out.pixels = std::move(image.rgba);
    }
    return out;
}

void Texture2D::decodeDeferred() const {
    // Cleared whatever the outcome, so a file that fails is not decoded again at each use.
    _deferred = false;
    Decoded decoded;
    if (_decoding) {
        decoded = _decoding->get();
        _decoding.reset();
    } else {
        decoded = decodeFile(_path, _width, _height, _format);
    }
    if (!decoded.error.empty()) log("Texture2D: %s", decoded.error.c_str());
    _pixels = std::move(decoded.pixels);
    // A failed decode brings no pixels; zeros fill the buffer to its full size, which is what
    // shows as transparent.
    if (_pixels.size() != getPixelsSize()) _pixels.assign(getPixelsSize(), 0);
}

void Texture2D::decodeAhead() {
    if (!_deferred || _decoding) return;
    // std::async copies the path, size and format, so the task does not read this texture while it
    // changes.
    _decoding = std::make_shared<std::future<Decoded>>(
        std::async(std::launch::async, &Texture2D::decodeFile, _path, _width, _height, _format));
}

bool Texture2D::dropPixels() {
    if (_deferred) return true;
    if (!canDropPixels()) return false;
    // swap, not clear: the memory itself must go
    std::vector<uint8_t>().swap(_pixels);
    _deferred = true;
    return true;
}

void Texture2D::setPixelFormat(PixelFormat format) {
    if (format == PixelFormat::AUTO || format == _format) return;
    if (_decoding) {
        _decoding->wait();  // decoded in the old format: let it go, the next use decodes in the new one
        _decoding.reset();
    }
    if (!_deferred) {
        if (format == PixelFormat::RGB565) {
            _pixels = toRgb565(_pixels);
        } else if (canDropPixels()) {
            dropPixels();  // the file gives all eight bits again
        } else {
            // 5-6-5 back to eight bits a channel, opaque, each level spread over 0..255
            std::vector<uint8_t> rgba(static_cast<size_t>(_width) * _height * 4);
            for (size_t i = 0; i * 2 + 1 < _pixels.size(); ++i) {
                uint16_t w;
                std::memcpy(&w, &_pixels[i * 2], 2);
                // Half the divisor is added to round: level 16 gives (16 * 255 + 15) / 31 = 132,
                // so a channel that was 128 before packing does not come back exactly.
                rgba[i * 4] = static_cast<uint8_t>(((w >> 11) * 255 + 15) / 31);
                rgba[i * 4 + 1] = static_cast<uint8_t>((((w >> 5) & 63) * 255 + 31) / 63);
                rgba[i * 4 + 2] = static_cast<uint8_t>(((w & 31) * 255 + 15) / 31);
                rgba[i * 4 + 3] = 255;
            }
            _pixels.swap(rgba);
        }
    }
    // Set after the conversion, which works on pixels of the old format; a decode still to come
    // reads the new one.
    _format = format;
    ++_version;
}

Texture2D::~Texture2D() {
    if (_handle && _deleter) _deleter(_handle);
}

void Texture2D::setBackendHandle(void* handle, HandleDeleter deleter) {
    // The old handle goes through the deleter it came with, and setting the same handle again must
    // not free it.
    if (_handle && _deleter && _handle != handle) _deleter(_handle);
    _handle = handle;
    _deleter = deleter;
}

}  // namespace engine
