/*
 * Draws the running scene into memory with SDL's software renderer and hands the result back as an
 * image or a PNG file. create() makes the surface and the renderer; if either fails, _renderer
 * stays empty and drawing and capturing return false. drawRunningScene() has to come before
 * capture() or savePng(), which read what the last frame left. The destructor takes the renderer
 * back from the Director, but only if it is still the one set there.
 */
#include "engine/sdl/Offscreen.h"

#include <SDL.h>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {
namespace sdl {

OffscreenRenderer::OffscreenRenderer(int width, int height) { create(width, height); }

OffscreenRenderer::OffscreenRenderer() {
    int w = 400, h = 640;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        Size frame = view->getFrameSize();
        if (frame.width >= 1 && frame.height >= 1) {
            // Adding 0.5 before the cast rounds to the nearest pixel: 719.6 becomes 720, where the
            // cast alone would give 719.
            w = static_cast<int>(frame.width + 0.5f);
            h = static_cast<int>(frame.height + 0.5f);
        }
    }
    create(w, h);
}

void OffscreenRenderer::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("Offscreen: no picture of %d x %d pixels", width, height);
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("Offscreen: cannot make a %d x %d picture: %s", width, height, SDL_GetError());
        return;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("Offscreen: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return;
    }
    // The SdlRenderer now owns both the renderer and the surface, so the surface is freed here
    // only when no renderer could be made for it.
    _renderer = std::make_shared<SdlRenderer>(renderer, false, surface);
}

OffscreenRenderer::~OffscreenRenderer() { detach(); }

void OffscreenRenderer::attach() {
    if (_renderer) Director::getInstance()->setRenderer(_renderer);
}

void OffscreenRenderer::detach() {
    Director* director = Director::getInstance();
    if (_renderer && director->getRenderer() == _renderer.get()) director->setRenderer(nullptr);
}

// Hands the renderer straight to visit(), so it works without attach() and leaves the Director's
// own renderer in place.
bool OffscreenRenderer::drawRunningScene() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!_renderer || !scene) return false;
    _renderer->beginFrame(director->getWinSize());
    scene->visit(_renderer.get(), AffineTransform::IDENTITY);
    _renderer->endFrame();
    return true;
}

bool OffscreenRenderer::capture(Image& image) const { return _renderer && _renderer->readPixels(image); }

bool OffscreenRenderer::savePng(const std::string& path, std::string* error) const {
    Image image;
    if (!capture(image)) {
        if (error) *error = "nothing to capture";
        return false;
    }
    return writePng(path, image, error);
}

bool renderSceneToPng(const std::string& path, std::string* error) {
    if (!Director::getInstance()->getRunningScene()) {
        if (error) *error = "no scene is running";
        return false;
    }
    OffscreenRenderer offscreen;
    if (!offscreen.isValid()) {
        if (error) *error = std::string("no offscreen renderer: ") + SDL_GetError();
        return false;
    }
    offscreen.drawRunningScene();
    return offscreen.savePng(path, error);
}

}  // namespace sdl
}  // namespace engine
