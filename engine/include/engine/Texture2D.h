#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

struct Image;

// A picture in memory (RGBA8, top row first) plus a slot where a backend keeps
// its own copy (a GPU texture). Sizes are pixels; one pixel is one design point.
class Texture2D : public Ref {
public:
    static Texture2D* create(Image&& image);
    static Texture2D* create(int width, int height);  // transparent, e.g. for render textures
    // A picture file whose size is known and whose pixels are decoded only when first
    // asked for (a headless run never asks); a file that then fails to decode reads as
    // transparent, with a log line.
    static Texture2D* createDeferred(const std::string& path, int width, int height);
    ~Texture2D() override;

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    const std::vector<uint8_t>& getPixels() const {
        if (_deferred) decodeDeferred();
        return _pixels;
    }
    std::vector<uint8_t>& getPixels() {
        if (_deferred) decodeDeferred();
        return _pixels;
    }
    // False while the pixels of a deferred picture have not been decoded yet.
    bool hasPixels() const { return !_deferred; }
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
    int _width = 0;
    int _height = 0;
    mutable std::vector<uint8_t> _pixels;
    mutable bool _deferred = false;
    unsigned int _version = 0;
    std::string _path;
    void* _handle = nullptr;
    HandleDeleter _deleter = nullptr;
};

}  // namespace engine
