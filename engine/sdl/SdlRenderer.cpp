#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {
namespace sdl {
namespace {

// Ids start at 1 and are counted up, so a Slot's initial ownerId of 0 matches no renderer, and a
// slot left by a destroyed renderer is not taken for that of a new one at the same address.
std::atomic<unsigned long long> g_nextRendererId{1};

// What a Texture2D's backend handle points at.
struct Slot {
    std::weak_ptr<SdlRenderer::State> state;
    unsigned long long ownerId = 0;
    SDL_Texture* texture = nullptr;
    bool targetAccess = false;
    int width = 0, height = 0;
    bool rgb565 = false;
    // True while the SDL texture holds the pixels of `version`; cleared when it is made anew or
    // drawn into as a target.
    bool uploaded = false;
    unsigned int version = 0;
    bool failed = false;  // creation failed for these pixels; logged once
    unsigned int failedVersion = 0;
};

// SDL 2.26's software renderer maps the texture wrongly across a large triangle (its
// fixed-point steps run out): a full-screen picture showed a skewed upper half. Such
// quads are drawn as a grid of pieces at most kPiece output pixels a side.
const float kPiece = 192.0f;

// Sides are v[0] to v[1] and v[0] to v[3]. A quad of 400 x 150 pixels gets nx = ceil(400 / 192) =
// 3 and ny = 1, so 8 vertices and 18 indices, in pieces about 133 pixels wide. Neighbouring pieces
// share their vertices, so no gap opens between them.
void drawInPieces(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex* v) {
    auto length = [](const SDL_FPoint& a, const SDL_FPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); };
    int nx = std::max(1, static_cast<int>(std::ceil(length(v[0].position, v[1].position) / kPiece)));
    int ny = std::max(1, static_cast<int>(std::ceil(length(v[0].position, v[3].position) / kPiece)));
    std::vector<SDL_Vertex> grid;
    grid.reserve(static_cast<size_t>((nx + 1) * (ny + 1)));
    for (int j = 0; j <= ny; ++j) {
        float b = static_cast<float>(j) / ny;
        for (int i = 0; i <= nx; ++i) {
            float a = static_cast<float>(i) / nx;
            // the quad is a parallelogram: v0 + a (v1 - v0) + b (v3 - v0)
            SDL_Vertex g = v[0];
            g.position.x =
                v[0].position.x + a * (v[1].position.x - v[0].position.x) + b * (v[3].position.x - v[0].position.x);
            g.position.y =
                v[0].position.y + a * (v[1].position.y - v[0].position.y) + b * (v[3].position.y - v[0].position.y);
            g.tex_coord.x = v[0].tex_coord.x + a * (v[1].tex_coord.x - v[0].tex_coord.x) +
                            b * (v[3].tex_coord.x - v[0].tex_coord.x);
            g.tex_coord.y = v[0].tex_coord.y + a * (v[1].tex_coord.y - v[0].tex_coord.y) +
                            b * (v[3].tex_coord.y - v[0].tex_coord.y);
            grid.push_back(g);
        }
    }
    std::vector<int> indices;
    indices.reserve(static_cast<size_t>(nx * ny * 6));
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // k is the piece's first corner and k + nx + 1 the one in the next row. With nx = 3
            // the first piece is {0, 1, 5, 0, 5, 4}, split along the same diagonal as
            // kQuadIndices.
            int k = j * (nx + 1) + i;
            int quad[6] = {k, k + 1, k + nx + 2, k, k + nx + 2, k + nx + 1};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
    SDL_RenderGeometry(r, tex, grid.data(), static_cast<int>(grid.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Measures the bounding box, not the sides, so a turned quad can count as large and still stay
// whole: 150 x 150 at 45 degrees spans about 212 pixels, but drawInPieces() cuts by side length
// and makes one piece. A span of exactly 192 is not large.
bool largeOnOutput(const SDL_Vertex* v) {
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, v[i].position.x);
        maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y);
        maxY = std::max(maxY, v[i].position.y);
    }
    return maxX - minX > kPiece || maxY - minY > kPiece;
}

}  // namespace

struct SdlRenderer::State {
    SDL_Renderer* renderer = nullptr;
    unsigned long long id = 0;
    // Guards `slots`, which both deleteSlot() and the renderer change.
    std::mutex mutex;
    std::unordered_set<Slot*> slots;
};

namespace {

void deleteSlot(void* handle) {
    Slot* slot = static_cast<Slot*>(handle);
    // The shared_ptr keeps the State, and with it the mutex, alive until the guard has unlocked.
    // If the lock fails, the renderer is gone and has destroyed the SDL texture already, so only
    // the Slot is left to delete.
    if (auto state = slot->state.lock()) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->slots.erase(slot);
        if (slot->texture && state->renderer) SDL_DestroyTexture(slot->texture);
    }
    delete slot;
}

// Rounds c * a / 255 to the nearest: c = 200 and a = 128 give 25727 / 255 = 100.
inline uint8_t premultiplied(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

SDL_Color sdlColor(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// Vertex 4 is the centre; each triangle joins it to one side of the quad.
const int kFanIndices[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};

// SDL's software renderer draws a quad that lands on whole rectangles with a
// shortcut that turns the picture the wrong way when the texture runs across the
// screen turned a quarter (a sprite at 90 or 270 degrees). Such quads go as a fan
// of four triangles, which it draws faithfully.
bool turnedQuarterOnAxes(const SDL_Vertex* v) {
    // The products are compared with the squared side length, so the tolerance works alike for
    // small and large quads.
    const float eps = 1e-4f;
    float ex = v[1].position.x - v[0].position.x, ey = v[1].position.y - v[0].position.y;
    float fx = v[3].position.x - v[0].position.x, fy = v[3].position.y - v[0].position.y;
    // Not on the axes (beyond rounding): no shortcut.
    if (std::fabs(ex * ey) > eps * (ex * ex + ey * ey) || std::fabs(fx * fy) > eps * (fx * fx + fy * fy)) return false;
    float du = v[1].tex_coord.x - v[0].tex_coord.x, dv = v[1].tex_coord.y - v[0].tex_coord.y;
    // A region stored rotated in its sheet also counts when drawn upright: side 0-1 then runs
    // across the screen but down the texture. On a sprite turned a quarter the two line up again
    // and the result is false.
    bool edgeAcross = std::fabs(ex) >= std::fabs(ey);
    bool textureAcross = std::fabs(du) >= std::fabs(dv);
    return edgeAcross != textureAcross;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool presents, SDL_Surface* surface)
    : _state(std::make_shared<State>()), _presents(presents), _dropsUploadedPixels(presents), _surface(surface) {
    _state->renderer = renderer;
    _state->id = g_nextRendererId++;
    if (renderer) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        _software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }
}

SdlRenderer::~SdlRenderer() {
    // Done before locking: releasing a target's texture may run deleteSlot(), which takes the same
    // mutex and would deadlock.
    _targets.clear();
    std::lock_guard<std::mutex> lock(_state->mutex);
    // Texture2Ds may outlive us: leave their slots empty, for their deleter to drop.
    for (Slot* slot : _state->slots) {
        if (slot->texture) SDL_DestroyTexture(slot->texture);
        slot->texture = nullptr;
    }
    _state->slots.clear();
    // Comes after its textures, which belong to it, and before the surface, which a software
    // renderer draws into.
    if (_state->renderer) SDL_DestroyRenderer(_state->renderer);
    _state->renderer = nullptr;
    if (_surface) SDL_FreeSurface(_surface);
}

SDL_Renderer* SdlRenderer::getSdlRenderer() const { return _state->renderer; }

size_t SdlRenderer::getTextureCount() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return static_cast<size_t>(
        std::count_if(_state->slots.begin(), _state->slots.end(), [](const Slot* s) { return s->texture != nullptr; }));
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture, bool forTarget) {
    SDL_Renderer* r = _state->renderer;
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    if (!r || w <= 0 || h <= 0) return nullptr;

    Slot* slot = static_cast<Slot*>(texture->getBackendHandle());
    if (!slot || slot->ownerId != _state->id) {
        slot = new Slot();
        slot->state = _state;
        slot->ownerId = _state->id;
        {
            std::lock_guard<std::mutex> lock(_state->mutex);
            _state->slots.insert(slot);
        }
        texture->setBackendHandle(slot, &deleteSlot);  // drops another renderer's slot
    }

    unsigned int version = texture->getPixelsVersion();
    const bool rgb565 = texture->getPixelFormat() == Texture2D::PixelFormat::RGB565 && !forTarget;
    if (!slot->texture || slot->width != w || slot->height != h || slot->rgb565 != rgb565 ||
        (forTarget && !slot->targetAccess)) {
        if (slot->failed && slot->failedVersion == version) return nullptr;
        if (slot->texture) SDL_DestroyTexture(slot->texture);
        bool target = forTarget || slot->targetAccess;
        slot->texture = SDL_CreateTexture(r, rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGBA32,
                                          target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
        slot->width = w;
        slot->height = h;
        slot->rgb565 = rgb565;
        slot->uploaded = false;
        if (!slot->texture) {
            if (!slot->failed) {
                log("SdlRenderer: cannot make a %d x %d texture for '%s': %s", w, h, texture->getPath().c_str(),
                    SDL_GetError());
            }
            slot->failed = true;
            slot->failedVersion = version;
            return nullptr;
        }
        slot->failed = false;
        slot->targetAccess = target;
        SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(slot->texture, SDL_ScaleModeLinear);
    }
    if (!forTarget && (!slot->uploaded || slot->version != version)) {
        // Only now are the pixels needed: a picture whose copy here is whole is not decoded again.
        const Texture2D& source = *texture;
        const std::vector<uint8_t>& pixels = source.getPixels();
        if (pixels.size() < source.getPixelsSize()) return nullptr;
        SDL_UpdateTexture(slot->texture, nullptr, pixels.data(), w * source.getBytesPerPixel());
        slot->uploaded = true;
        slot->version = version;
        ++_uploads;
        // A window's texture is the one copy it needs; the file gives the pixels again.
        if (_dropsUploadedPixels && !slot->targetAccess && texture->hasPixels() && texture->dropPixels()) {
            _droppedPixels = true;
        }
    }
    return slot->texture;
}

void SdlRenderer::texturesLost(bool device) {
    std::lock_guard<std::mutex> lock(_state->mutex);
    for (Slot* slot : _state->slots) {
        if (device) {
            if (slot->texture) SDL_DestroyTexture(slot->texture);
            slot->texture = nullptr;
        }
        // a target's picture lives on in its Texture2D's pixels
        if (device || slot->targetAccess) slot->uploaded = false;
    }
}

// With a view, output x is (x * scaleX + vp.x) * kx and output y is (frame height - vp.y - y *
// scaleY) * ky. For a 400 x 640 design at scale 1.25 in an 800 x 800 frame, with a view port of
// 500 x 800 at (150, 0) and kx = ky = 1, the design's origin lands on (150, 800) and its top right
// corner on (650, 0).
SdlRenderer::Mapping SdlRenderer::screenMapping(const Size& designSize) const {
    Mapping m;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(_state->renderer, &ow, &oh);
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view && view->getFrameSize().width > 0 && view->getFrameSize().height > 0) {
        Size frame = view->getFrameSize();
        // The window may have more pixels than frame points (high density screens).
        float kx = ow / frame.width, ky = oh / frame.height;
        const Rect& vp = view->getViewPortRect();
        m.toOutput = AffineTransform{view->getScaleX() * kx,           0, 0, -view->getScaleY() * ky, vp.origin.x * kx,
                                     (frame.height - vp.origin.y) * ky};
        int cx = static_cast<int>(std::lround(vp.origin.x * kx));
        // The view port is measured from the bottom and SDL's clip from the top, so the clip
        // starts at the view port's upper edge.
        int cy = static_cast<int>(std::lround((frame.height - vp.getMaxY()) * ky));
        int cw = static_cast<int>(std::lround(vp.size.width * kx));
        int ch = static_cast<int>(std::lround(vp.size.height * ky));
        // As a GL viewport does: nothing lands outside the design area.
        m.clip = cx > 0 || cy > 0 || cx + cw < ow || cy + ch < oh;
        m.clipX = cx;
        m.clipY = cy;
        m.clipW = cw;
        m.clipH = ch;
    } else {
        // Without a usable view the design is stretched over the whole output; a side of 0 falls
        // back to the output's, one pixel for each point.
        float dw = designSize.width > 0 ? designSize.width : static_cast<float>(ow);
        float dh = designSize.height > 0 ? designSize.height : static_cast<float>(oh);
        m.toOutput = AffineTransform{ow / dw, 0, 0, -oh / dh, 0, static_cast<float>(oh)};
    }
    return m;
}

// Gives SDL the innermost clip if there is one, else the view port, else no clip. It has to follow
// each change of _clips, _mapping or the render target.
void SdlRenderer::applyMapping() {
    if (!_state->renderer) return;
    if (!_clips.empty()) {
        // an empty rectangle would switch SDL's clipping off; drawing is skipped instead
        const Clip& c = _clips.back();
        SDL_Rect clip{c.x, c.y, std::max(c.w, 1), std::max(c.h, 1)};
        SDL_RenderSetClipRect(_state->renderer, &clip);
    } else if (_mapping.clip) {
        SDL_Rect clip{_mapping.clipX, _mapping.clipY, _mapping.clipW, _mapping.clipH};
        SDL_RenderSetClipRect(_state->renderer, &clip);
    } else {
        SDL_RenderSetClipRect(_state->renderer, nullptr);
    }
}

void SdlRenderer::beginFrame(const Size& designSize) {
    SDL_Renderer* r = _state->renderer;
    _designSize = designSize;
    // While a render target is pushed, only the design size is noted, so the picture being drawn
    // there is not cleared.
    if (!r || !_targets.empty()) return;
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Worked out anew for each frame, so a resized window takes effect with the next one. Clips
    // left over from an earlier frame are dropped.
    _mapping = screenMapping(designSize);
    _clips.clear();
    applyMapping();
}

// applyMapping() gives SDL at least one pixel, so this test is what stops drawing inside an empty
// clip.
bool SdlRenderer::clippedAway() const { return !_clips.empty() && (_clips.back().w <= 0 || _clips.back().h <= 0); }

void SdlRenderer::pushClip(const Rect& rect, const AffineTransform& transform) {
    Rect out = _mapping.toOutput.concat(transform).apply(rect);
    Clip c;
    // Rounded outward, so that pixels partly covered at the edges are kept: 10.3 to 50.2 becomes x
    // = 10 and right = 51, 41 pixels wide.
    c.x = static_cast<int>(std::floor(out.getMinX()));
    c.y = static_cast<int>(std::floor(out.getMinY()));
    int right = static_cast<int>(std::ceil(out.getMaxX()));
    int bottom = static_cast<int>(std::ceil(out.getMaxY()));
    // within the clip around it, or the viewport on the screen
    bool outer = !_clips.empty() || (_targets.empty() && _mapping.clip);
    if (outer) {
        Clip o = !_clips.empty() ? _clips.back() : Clip{_mapping.clipX, _mapping.clipY, _mapping.clipW, _mapping.clipH};
        c.x = std::max(c.x, o.x);
        c.y = std::max(c.y, o.y);
        right = std::min(right, o.x + o.w);
        bottom = std::min(bottom, o.y + o.h);
    }
    // Clips that do not overlap would come out negative: 60..70 inside 0..50 gives 50 - 60, which
    // becomes 0. The empty clip is still pushed, so that each popClip() has its own entry to
    // remove.
    c.w = std::max(0, right - c.x);
    c.h = std::max(0, bottom - c.y);
    _clips.push_back(c);
    applyMapping();
}

void SdlRenderer::popClip() {
    if (_clips.empty()) return;
    _clips.pop_back();
    applyMapping();
}

void SdlRenderer::drawQuad(const QuadCommand& cmd) {
    SDL_Renderer* r = _state->renderer;
    if (!r || !cmd.texture || cmd.color.a == 0) return;
    if (!_targets.empty() && !_targets.back().sdlTexture) return;  // a target we could not make
    if (clippedAway()) return;
    // The slot is a cache beside the pixels; the texture itself is never a const object.
    SDL_Texture* tex = textureFor(const_cast<Texture2D*>(cmd.texture), false);
    if (!tex) return;

    const float tw = static_cast<float>(cmd.texture->getPixelsWide());
    const float th = static_cast<float>(cmd.texture->getPixelsHigh());
    const Rect& q = cmd.quad;
    const Rect& tr = cmd.texRect;
    // Bottom left, bottom right, top right, top left in the quad's own space. `st`, the index
    // tables and turnedQuarterOnAxes() depend on this order.
    const Vec2 corners[4] = {
        {q.getMinX(), q.getMinY()}, {q.getMaxX(), q.getMinY()}, {q.getMaxX(), q.getMaxY()}, {q.getMinX(), q.getMaxY()}};
    // (s, t) across the picture: s from its left, t from its top.
    const float st[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    AffineTransform toOutput = _mapping.toOutput.concat(cmd.transform);
    SDL_Color color = sdlColor(cmd.color);
    // A region of a sheet or tileset samples half a texel inside its edges, so linear
    // filtering never pulls in its neighbour (the seams between board tiles).
    const bool part = tr.size.width < tw || tr.size.height < th;
    // A region 32 texels wide at x = 64 is sampled from 64.5 to 95.5. One that is a single texel
    // wide gets no inset, since half a texel from both sides would leave nothing.
    const float insetW = part && tr.size.width > 1 ? 0.5f : 0.0f;
    const float insetH = part && tr.size.height > 1 ? 0.5f : 0.0f;
    // texRect keeps the picture's upright size, so in a rotated region the height runs along u and
    // brings its inset with it.
    const float ru = cmd.rotated ? insetH : insetW, rw = cmd.rotated ? insetW : insetH;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = toOutput.apply(corners[i]);
        // Flips act on the upright picture before the turn is applied, so flipX swaps its left and
        // right even when it is stored rotated.
        float s = cmd.flipX ? 1 - st[i][0] : st[i][0];
        float t = cmd.flipY ? 1 - st[i][1] : st[i][1];
        float u, w;
        if (cmd.rotated) {
            // Stored turned 90 degrees clockwise: the picture's top runs down the region's right edge.
            u = tr.origin.x + ru + (1 - t) * (tr.size.height - 2 * ru);
            // A 30 x 50 picture stored at (10, 20) in a larger sheet covers 50 x 30 texels: its
            // top left corner samples (59.5, 20.5) and its bottom right corner (10.5, 49.5).
            w = tr.origin.y + rw + s * (tr.size.width - 2 * rw);
        } else {
            u = tr.origin.x + ru + s * (tr.size.width - 2 * ru);
            w = tr.origin.y + rw + t * (tr.size.height - 2 * rw);
        }
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = color;
        v[i].tex_coord = SDL_FPoint{u / tw, w / th};
    }
    // A quad turned a quarter goes to the fan below whatever its size; other large ones are cut
    // up.
    if (_software && largeOnOutput(v) && !turnedQuarterOnAxes(v)) {
        drawInPieces(r, tex, v);
        return;
    }
    if (_software && turnedQuarterOnAxes(v)) {
        // The fifth vertex copies v[0] for its colour, then moves to the middle of diagonal 0-2,
        // the centre of the parallelogram.
        SDL_Vertex fan[5] = {v[0], v[1], v[2], v[3], v[0]};
        fan[4].position = SDL_FPoint{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
        fan[4].tex_coord =
            SDL_FPoint{(v[0].tex_coord.x + v[2].tex_coord.x) / 2, (v[0].tex_coord.y + v[2].tex_coord.y) / 2};
        SDL_RenderGeometry(r, tex, fan, 5, kFanIndices, 12);
        return;
    }
    SDL_RenderGeometry(r, tex, v, 4, kQuadIndices, 6);
}

void SdlRenderer::drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color) {
    SDL_Renderer* r = _state->renderer;
    if (!r || color.a == 0) return;
    if (!_targets.empty() && !_targets.back().sdlTexture) return;
    if (clippedAway()) return;
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()},
                             {rect.getMinX(), rect.getMaxY()}};
    AffineTransform toOutput = _mapping.toOutput.concat(transform);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = toOutput.apply(corners[i]);
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = sdlColor(color);
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    // Without a texture there is nothing to map wrongly, so the software renderer gets plain
    // triangles at any size and the texture coordinates do not matter.
    SDL_RenderGeometry(r, nullptr, v, 4, kQuadIndices, 6);
}

void SdlRenderer::endFrame() {
    SDL_Renderer* r = _state->renderer;
    if (!r || !_targets.empty()) return;
    if (_presents) {
        SDL_RenderPresent(r);
    } else {
        SDL_RenderFlush(r);
    }
    if (_droppedPixels) {
        _droppedPixels = false;
#ifdef __GLIBC__
        // Within the frame the dropped pictures' memory took the uploads' copies; what is
        // left free goes back to the system now, rather than staying resident in the heap.
        malloc_trim(0);
#endif
    }
}

// A target holds premultiplied colour while it is drawn into, so that blending
// onto transparent pixels composes correctly; its pixels go back straight.
void SdlRenderer::pushRenderTarget(Texture2D* target, bool clear, const Color4F& clearColor) {
    SDL_Renderer* r = _state->renderer;
    Target entry;
    entry.texture = target;
    entry.previous = _mapping;
    entry.previousClips.swap(_clips);
    // render targets hold RGBA8888, as the core reads them back
    bool drawable = target && target->getPixelFormat() == Texture2D::PixelFormat::RGBA8888;
    if (target && !drawable)
        log("SdlRenderer: a render target must be RGBA8888; '%s' is not", target->getPath().c_str());
    SDL_Texture* tex = (r && drawable) ? textureFor(target, true) : nullptr;
    entry.sdlTexture = tex;
    _targets.push_back(std::move(entry));
    if (!tex) return;

    Slot* slot = static_cast<Slot*>(target->getBackendHandle());
    slot->uploaded = false;  // what it holds now is no longer the texture's pixels
    if (!clear) {
        std::vector<uint8_t> pre(target->getPixels().begin(),
                                 target->getPixels().begin() + static_cast<size_t>(slot->width) * slot->height * 4);
        for (size_t i = 0; i < pre.size(); i += 4) {
            for (int c = 0; c < 3; ++c) pre[i + c] = premultiplied(pre[i + c], pre[i + 3]);
        }
        SDL_UpdateTexture(tex, nullptr, pre.data(), slot->width * 4);
    }
    SDL_SetRenderTarget(r, tex);
    if (clear) {
        auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::min(1.f, std::max(0.f, v)) * 255)); };
        uint8_t a = channel(clearColor.a);
        SDL_SetRenderDrawColor(r, premultiplied(channel(clearColor.r), a), premultiplied(channel(clearColor.g), a),
                               premultiplied(channel(clearColor.b), a), a);
        SDL_RenderClear(r);
    }
    // One pixel per design point; row 0 is the bottom row, as the core keeps render textures.
    _mapping = Mapping();
    applyMapping();
}

void SdlRenderer::popRenderTarget() {
    if (_targets.empty()) return;
    Target top = std::move(_targets.back());
    _targets.pop_back();
    SDL_Renderer* r = _state->renderer;
    if (r && top.sdlTexture) {
        Texture2D* texture = top.texture.get();
        int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        std::vector<uint8_t>& pixels = texture->getPixels();
        // SDL reads from the current target, so this has to come before the switch further down. A
        // failed read is only logged, and the outer target, mapping and clips are still restored.
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) == 0) {
            for (size_t i = 0; i + 3 < static_cast<size_t>(w) * h * 4; i += 4) {
                uint8_t a = pixels[i + 3];
                for (int c = 0; c < 3; ++c) {
                    // Undoes the premultiplying with rounding: 64 at alpha 128 gives 16384 / 128 =
                    // 128. Alpha 0 is handled apart to avoid dividing by zero, and the cap covers
                    // a colour that rounding left above its alpha.
                    pixels[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (pixels[i + c] * 255 + a / 2) / a));
                }
            }
        } else {
            log("SdlRenderer: cannot read a render texture back: %s", SDL_GetError());
        }
    }
    if (r) {
        SDL_Texture* outer = nullptr;
        // Finds the nearest outer target that has a texture, passing over those that could not be
        // made.
        for (auto it = _targets.rbegin(); it != _targets.rend(); ++it) {
            if (it->sdlTexture) {
                outer = it->sdlTexture;
                break;
            }
        }
        SDL_SetRenderTarget(r, _targets.empty() ? nullptr : outer);
    }
    _mapping = top.previous;
    _clips.swap(top.previousClips);
    // Comes after the target switch, so that the restored clip applies to the target now current.
    applyMapping();
}

bool SdlRenderer::readPixels(Image& image) const {
    SDL_Renderer* r = _state->renderer;
    // With a target pushed, SDL would read that texture rather than the picture itself.
    if (!r || !_targets.empty()) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    image.width = w;
    image.height = h;
    // Four bytes a pixel with no padding and the top row first, the layout in which writePng()
    // walks the rows.
    image.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
        log("SdlRenderer: cannot read the picture: %s", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace sdl
}  // namespace engine
