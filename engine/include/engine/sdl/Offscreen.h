#pragma once
#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {
namespace sdl {

// Frames drawn with SDL's software renderer into a picture in memory: the same
// renderer as the window's, and no display needed. Attach it to the director to
// have mainLoop (and render textures) draw into it, then capture or save what it shows.
class OffscreenRenderer {
public:
    // A picture of width x height pixels (the frame the view maps the design to).
    OffscreenRenderer(int width, int height);
    // The director's view's frame size (400 x 640 without a view).
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool isValid() const { return _renderer != nullptr; }
    const std::shared_ptr<SdlRenderer>& getRenderer() const { return _renderer; }
    // Makes it the director's renderer; detach() takes it off again (so does the destructor).
    void attach();
    void detach();

    // Draws the running scene once, as the director does in a frame (no step).
    bool drawRunningScene();
    // What the picture shows (RGBA8, top row first).
    bool capture(Image& image) const;
    bool savePng(const std::string& path, std::string* error = nullptr) const;

private:
    void create(int width, int height);
    std::shared_ptr<SdlRenderer> _renderer;
};

// Draws the running scene into a PNG of the view's frame size, offscreen. False,
// with a reason, when no scene runs or the file cannot be written.
bool renderSceneToPng(const std::string& path, std::string* error = nullptr);

// RGBA8, top row first, through libpng. A failed write leaves no file behind.
bool writePng(const std::string& path, const Image& image, std::string* error = nullptr);

}  // namespace sdl
}  // namespace engine
