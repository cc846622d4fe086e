#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace engine {

// Textures by full path. Under a renderer that draws nothing (the null renderer of
// headless runs) a picture's header is read for its size and its pixels are decoded
// only if someone asks (Texture2D::getPixels). A picture takes the default pixel
// format of the moment it is asked for (Texture2D::setDefaultAlphaPixelFormat); asked
// for again in another format than AUTO, the cached picture is held in that one. Asynchronous loads decode on a loader
// thread; every request completes exactly once, on the main thread, inside a later Director::mainLoop (with nullptr
// when the file could not be loaded).
class TextureCache {
public:
    TextureCache();
    ~TextureCache();

    // How a picture file enters the cache: decoded (when the renderer draws from pixels
    // or keeps its own copy), or with its size alone and its pixels decoded when first
    // asked for (a picture of a screen that comes later). A picture cached already stays
    // as it is.
    enum class Read { PIXELS, SIZE };

    Texture2D* addImage(const std::string& path, Read read = Read::PIXELS);
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback, Read read = Read::PIXELS);
    Texture2D* getTextureForKey(const std::string& key) const;
    void addTexture(Texture2D* texture, const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAll();
    void removeAllTextures() { removeAll(); }
    size_t getTextureCount() const { return _textures.size(); }
    // Bytes of decoded pixels the cached textures hold now (what a backend copied and
    // let go, or what was never decoded, counts nothing).
    size_t getHeldPixelBytes() const;

    // Blocks until the loader thread has handed back every request issued so far
    // (their completions then wait in the director's task queue).
    void waitForAsyncLoads();
    // Drops pending completions; used by Director::reset().
    void cancelAsyncLoads();

private:
    struct Request {
        std::string fullPath;
        std::string name;
        std::function<void(Texture2D*)> callback;
        unsigned int generation;
        bool sizeOnly;                  // headless: the picture's size is all that is needed
        Texture2D::PixelFormat format;  // the default when it was asked for
    };
    std::string keyFor(const std::string& path) const;
    void loaderMain();
    void deliver(Request& request, Image* image, const std::string& error);

    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Request> _queue;
    int _busy = 0;  // requests taken by the loader and not yet handed back
    bool _quit = false;
    unsigned int _generation = 0;
    std::thread _loader;
};

}  // namespace engine
