#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

struct Image;

// A picture in memory (top row first) plus a slot where a backend keeps its own copy
// (a GPU texture). Sizes are pixels; one pixel is one design point.
//
// A picture read from a file may be without its pixels: not decoded yet (a headless run
// never asks) or dropped once a backend that keeps its own copy has it. Its sizes stay;
// getPixels() decodes it again from the file.
class Texture2D : public Ref {
public:
    // How the pixels are held. RGBA8888: four bytes a pixel, straight alpha. RGB565: one
    // native 16-bit word a pixel, red in the top five bits, no alpha (opaque pictures
    // at half the memory). AUTO, as the default, makes pictures RGBA8888; asked of the
    // cache for a picture it holds already, it keeps that picture's format.
    enum class PixelFormat { AUTO, RGBA8888, RGB565 };

    // The format of pictures made from now on (the texture cache's, create(Image&&)).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static int bytesPerPixel(PixelFormat format) { return format == PixelFormat::RGB565 ? 2 : 4; }

    // In the default format (RGBA8888 under AUTO).
    static Texture2D* create(Image&& image);
    static Texture2D* create(Image&& image, PixelFormat format);
    static Texture2D* create(int width, int height);  // transparent RGBA8888, e.g. for render textures
    // A picture file whose size is known and whose pixels are decoded only when first
    // asked for (a headless run never asks); a file that then fails to decode reads as
    // transparent (black for RGB565), with a log line.
    static Texture2D* createDeferred(const std::string& path, int width, int height);
    static Texture2D* createDeferred(const std::string& path, int width, int height, PixelFormat format);
    ~Texture2D() override;

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    PixelFormat getPixelFormat() const { return _format; }
    int getBytesPerPixel() const { return bytesPerPixel(_format); }
    size_t getPixelsSize() const { return static_cast<size_t>(_width) * _height * getBytesPerPixel(); }

    // The pixels in the texture's format, decoded from the file first when they are not held.
    const std::vector<uint8_t>& getPixels() const {
        if (_deferred) decodeDeferred();
        return _pixels;
    }
    // For writing: from then on the pixels are the texture's own, never dropped.
    std::vector<uint8_t>& getPixels() {
        if (_deferred) decodeDeferred();
        _edited = true;
        return _pixels;
    }
    // False while the pixels of a picture file are not held (not decoded yet, or dropped).
    bool hasPixels() const { return !_deferred; }
    // A backend that keeps its own copy calls this once it has uploaded the pixels: a
    // picture that its file gives again lets them go (true); any other keeps them.
    bool dropPixels();
    // Starts decoding the pixels of a picture file that are not held, on a thread of their
    // own, so that whoever needs them next waits only for what is left of it. Nothing when
    // they are held or on their way already.
    void decodeAhead();
    bool isDecodingAhead() const { return _decoding != nullptr; }
    // Whether dropPixels() would let the pixels go.
    bool canDropPixels() const { return !_path.empty() && !_edited; }

    // Holds the picture in `format` from now on (AUTO: no change): pixels held are
    // converted, dropped ones are decoded into it when next needed, and the version moves
    // so that backends upload again.
    void setPixelFormat(PixelFormat format);

    // Bumped whenever the pixels change, so a backend knows to upload them again.
    unsigned int getPixelsVersion() const { return _version; }
    void markPixelsChanged() { ++_version; }

    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    using HandleDeleter = void (*)(void*);
    void* getBackendHandle() const { return _handle; }
    // The deleter runs when the handle is replaced or the texture dies.
    void setBackendHandle(void* handle, HandleDeleter deleter);

private:
    Texture2D() = default;
    void decodeDeferred() const;
    struct Decoded {
        std::vector<uint8_t> pixels;
        std::string error;  // empty when the pixels are whole
    };
    static Decoded decodeFile(const std::string& path, int width, int height, PixelFormat format);
    int _width = 0;
    int _height = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    mutable std::vector<uint8_t> _pixels;
    mutable bool _deferred = false;
    mutable std::shared_ptr<std::future<Decoded>> _decoding;  // decodeAhead()'s, until taken
    bool _edited = false;
    unsigned int _version = 0;
    std::string _path;
    void* _handle = nullptr;
    HandleDeleter _deleter = nullptr;
};

// RGBA8888 (top row first) to RGB565 words, each channel rounded to its nearest level.
std::vector<uint8_t> toRgb565(const std::vector<uint8_t>& rgba);

}  // namespace engine
