#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {
namespace sdl {

// Draws the scene graph with SDL_Renderer (SDL_RenderGeometry for transformed,
// tinted quads), into a window or into a surface. Textures are uploaded from the
// core's pixels (RGBA8888 or RGB565) on first use, kept in the Texture2D's backend
// slot, uploaded again only when the pixels change, and freed with the Texture2D (or
// with this renderer, whichever goes first). A window's renderer keeps the one copy
// of a picture from a file: once uploaded, the Texture2D lets its pixels go and decodes
// them again only if they are needed (texturesLost, a read, another renderer).
//
// Design points map to the output by the director's view (viewport and scale);
// without a view the design size passed to beginFrame fills the output.
class SdlRenderer : public Renderer {
public:
    // Takes `renderer` over: it is destroyed with this object, after the textures
    // made for it, and then `surface` (what a software renderer draws into), if given.
    // `presents`: show each frame at endFrame (a window).
    SdlRenderer(SDL_Renderer* renderer, bool presents, SDL_Surface* surface = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(const Size& designSize) override;
    void drawQuad(const QuadCommand& command) override;
    void drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color) override;
    void endFrame() override;
    void pushRenderTarget(Texture2D* target, bool clear, const Color4F& clearColor) override;
    void popRenderTarget() override;
    void pushClip(const Rect& rect, const AffineTransform& transform) override;
    void popClip() override;

    SDL_Renderer* getSdlRenderer() const;
    // Whether pictures from files drop their pixels once uploaded (a window's renderer;
    // one drawing into a surface keeps them, for the tests that read them).
    bool dropsUploadedPixels() const { return _dropsUploadedPixels; }
    // The device lost its textures (SDL_RENDER_DEVICE_RESET, device = true) or the
    // contents of its render targets (SDL_RENDER_TARGETS_RESET): each is made and
    // uploaded again on its next draw, decoded again from its file where it must be.
    void texturesLost(bool device);
    // What the output shows now (RGBA8, top row first).
    bool readPixels(Image& image) const;

    // Textures this renderer holds for live Texture2Ds, and uploads made so far.
    size_t getTextureCount() const;
    unsigned long getUploadCount() const { return _uploads; }

    struct State;  // shared with the texture slots, so a slot outliving us is harmless

private:
    struct Mapping {
        AffineTransform toOutput;  // design points -> output pixels (y down)
        bool clip = false;
        int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    };
    // An output rectangle in pixels (y down); empty when nothing may be drawn.
    struct Clip {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Target {
        RefPtr<Texture2D> texture;
        SDL_Texture* sdlTexture = nullptr;
        Mapping previous;
        std::vector<Clip> previousClips;
    };

    SDL_Texture* textureFor(Texture2D* texture, bool forTarget);
    void applyMapping();
    bool clippedAway() const;
    Mapping screenMapping(const Size& designSize) const;

    std::shared_ptr<State> _state;
    bool _presents;
    bool _dropsUploadedPixels;
    bool _droppedPixels = false;  // this frame
    bool _software = false;
    SDL_Surface* _surface;
    Size _designSize;
    Mapping _mapping;
    std::vector<Clip> _clips;  // of the current output, innermost last
    std::vector<Target> _targets;
    unsigned long _uploads = 0;
};

}  // namespace sdl
}  // namespace engine
