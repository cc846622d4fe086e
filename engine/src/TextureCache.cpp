/*
 * Keeps textures by resolved file path and loads missing ones, either at once or through a loader
 * thread. An async request goes into _queue, loaderMain reads the picture, and a task posted to
 * the scheduler calls deliver, which makes the texture and runs the callback; the loader thread
 * itself does not touch _textures. The mutex guards the queue and the state shared with the
 * loader. A cancel raises _generation, so results of older requests are dropped when their task
 * runs.
 */
#include "engine/TextureCache.h"

#include <memory>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "PictureSize.h"

namespace engine {
namespace {

// A headless run with the null renderer reads the pictures' sizes and never decodes
// them; with a renderer that draws, or none attached yet (tests that read pixels),
// pictures are decoded as they load.
bool pixelsWanted() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    return !renderer || renderer->needsPixels();
}

// The picture with its pixels, or with its size alone; a file whose header does
// not show it whole goes through the decoder, which says why it fails.
bool loadPicture(const std::string& full, bool sizeOnly, Image& image, std::string& error) {
    if (sizeOnly && readPictureSize(full, image.width, image.height, error)) return true;
    return image.load(full, error);
}

Texture2D* makeTexture(const std::string& full, Image&& image, Texture2D::PixelFormat format) {
    // No pixels means that only the size was read, so the texture is made deferred and decodes
    // from this path if its pixels are needed.
    Texture2D* texture = image.rgba.empty() ? Texture2D::createDeferred(full, image.width, image.height, format)
                                            : Texture2D::create(std::move(image), format);
    if (texture) texture->setPath(full);
    return texture;
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
        // Waiting requests are dropped, but the join below still waits for a picture being read.
        _queue.clear();
    }
    _wake.notify_all();
    if (_loader.joinable()) _loader.join();
}

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // A name that resolves to no file is its own key, so textures made in code can be stored with
    // addTexture and found again.
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path, Read read) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("TextureCache: cannot load image '%s': file not found", path.c_str());
        return nullptr;
    }
    Texture2D::PixelFormat format = Texture2D::getDefaultAlphaPixelFormat();
    auto it = _textures.find(full);
    if (it != _textures.end()) {
        // a picture preloaded in one format and asked for in another is held in the new one
        it->second->setPixelFormat(format);
        return it->second.get();
    }
    Image image;
    std::string error;
    if (!loadPicture(full, read == Read::SIZE || !pixelsWanted(), image, error)) {
        log("TextureCache: cannot load image '%s': %s", path.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* texture = makeTexture(full, std::move(image), format);
    if (!texture) return nullptr;
    _textures[full] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback, Read read) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    unsigned int generation;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        generation = _generation;
    }
    if (full.empty()) {
        // Even a failure known now is reported through the scheduler, so the callback never runs
        // inside this call.
        scheduler->performFunctionInMainThread([this, path, callback, generation] {
            if (generation != _generation) return;
            log("TextureCache: cannot load image '%s': file not found", path.c_str());
            if (callback) callback(nullptr);
        });
        return;
    }
    Texture2D::PixelFormat format = Texture2D::getDefaultAlphaPixelFormat();
    auto it = _textures.find(full);
    if (it != _textures.end()) {
        it->second->setPixelFormat(format);
        // Holds the texture until the callback has run, even if it is removed from the cache in
        // between.
        RefPtr<Texture2D> cached = it->second;
        scheduler->performFunctionInMainThread([this, cached, callback, generation] {
            if (generation != _generation) return;
            if (callback) callback(cached.get());
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The format and the need for pixels are settled here, on the calling thread, because the
        // default format may be read on the main thread only.
        _queue.push_back(
            Request{full, path, std::move(callback), generation, read == Read::SIZE || !pixelsWanted(), format});
        if (!_loader.joinable()) _loader = std::thread(&TextureCache::loaderMain, this);
    }
    _wake.notify_one();
}

void TextureCache::loaderMain() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The condition is checked under the lock, so a request queued before the wait begins
            // is not missed.
            _wake.wait(lock, [this] { return _quit || !_queue.empty(); });
            if (_quit) return;
            request = std::move(_queue.front());
            _queue.pop_front();
            // Raised under the same lock as the pop; otherwise waitForAsyncLoads could see an
            // empty queue and no work while a picture is still being read.
            ++_busy;
        }
        auto image = std::make_shared<Image>();
        auto error = std::make_shared<std::string>();
        bool ok = loadPicture(request.fullPath, request.sizeOnly, *image, *error);
        if (!ok) image.reset();
        auto shared = std::make_shared<Request>(std::move(request));
        // Posted before _busy drops, so once waitForAsyncLoads returns, the deliveries of the
        // pictures read are already with the scheduler.
        scheduler->performFunctionInMainThread([this, shared, image, error] { deliver(*shared, image.get(), *error); });
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_busy;
        }
        _idle.notify_all();
    }
}

void TextureCache::deliver(Request& request, Image* image, const std::string& error) {
    if (request.generation != _generation) return;  // cancelled by a reset
    Texture2D* texture = nullptr;
    auto it = _textures.find(request.fullPath);
    // Two requests for one path can both reach the loader; the second gets the first one's
    // texture, and its own image or error is dropped.
    if (it != _textures.end()) {
        texture = it->second.get();  // loaded meanwhile by another request
        texture->setPixelFormat(request.format);
    } else if (image) {
        texture = makeTexture(request.fullPath, std::move(*image), request.format);
        if (texture) _textures[request.fullPath] = texture;
    } else {
        log("TextureCache: cannot load image '%s': %s", request.name.c_str(), error.c_str());
    }
    if (request.callback) request.callback(texture);
}

// Waits for the reading only: textures and callbacks come when the scheduler runs its posted
// functions.
void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && _busy == 0; });
}

void TextureCache::cancelAsyncLoads() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Clearing the queue does not reach a picture being read or a task already posted; the new
    // number makes those end without a callback.
    ++_generation;
    _queue.clear();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (texture) _textures[keyFor(key)] = texture;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // The search goes on after a match, since addTexture can store one texture under several
        // keys.
        if (it->second.get() == texture) {
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) { _textures.erase(keyFor(key)); }

// Gives up the cache's references only; a sprite showing one of the textures keeps its own.
void TextureCache::removeAll() { _textures.clear(); }

size_t TextureCache::getHeldPixelBytes() const {
    size_t bytes = 0;
    for (const auto& entry : _textures) {
        // A texture without pixels in memory adds nothing, so the sum can be far below the size of
        // all pictures listed.
        if (entry.second->hasPixels()) bytes += entry.second->getPixelsSize();
    }
    return bytes;
}

}  // namespace engine
