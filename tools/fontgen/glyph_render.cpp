/*
 * Turns one recipe and its font file into coloured glyph cells, line metrics and kerning pairs.
 * FreeType supplies a grey coverage map for each glyph; this is padded by the stroke width,
 * dilated into an outline and composited pixel by pixel into straight alpha. Vertical positions
 * hang on font.base, so the metrics are settled before any cell is drawn. FreeType has one glyph
 * slot per face, so each bitmap must be used up before the next load. A fault that stops the font
 * is thrown as RenderError.
 */
#include "glyph_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fontgen {
namespace {

// Owns the library and its single face. The pointer that open returns is valid only while this
// object lives, so renderFont keeps it for the whole call.
class FreeType {
public:
    FreeType() {
        // A throw here means the destructor does not run, so an unset library handle is not
        // released.
        if (FT_Init_FreeType(&lib_) != 0) throw RenderError("cannot start FreeType");
    }
    ~FreeType() {
        // The face goes first: FT_Done_FreeType also destroys the library's faces, and the pointer
        // would then dangle.
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;

    FT_Face open(const std::string& path) {
        if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) {
            // Keeps the destructor from releasing a face that was not opened.
            face_ = nullptr;
            throw RenderError("cannot read font file '" + path + "'");
        }
        return face_;
    }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

// The character itself is shown only for printable ASCII: 65 gives "U+0041 'A'", 233 gives
// "U+00E9".
std::string describe(uint32_t cp) {
    char buf[32];
    if (cp >= 32 && cp < 127) std::snprintf(buf, sizeof buf, "U+%04X '%c'", cp, static_cast<char>(cp));
    else std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

// FreeType's 26.6 values hold 64 units per pixel. Halves round away from zero: 96 gives 2 and -96
// gives -2.
int roundPixels(FT_Pos v) { return static_cast<int>(std::lround(v / 64.0)); }

// Morphological dilation with a soft-edged disk, so the outline stays anti-aliased.
std::vector<float> dilate(const std::vector<float>& cov, int w, int h, int radius) {
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // The weight drops from 1 to 0 over one pixel at the rim. For radius 2, offset (1,1)
            // gets 1, (2,0) gets 0.5, and (2,2) gets 0 and is dropped.
            float weight = std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (weight > 0) taps.push_back({dx, dy, weight});
        }
    std::vector<float> out(cov.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float best = 0;
            for (const Tap& t : taps) {
                int sx = x + t.dx, sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                // Taking the maximum instead of a sum keeps the result within 0..1 however many
                // taps overlap.
                best = std::max(best, cov[sy * w + sx] * t.weight);
            }
            out[y * w + x] = best;
        }
    return out;
}

float channel(uint8_t v) { return v / 255.0f; }

}  // namespace

RenderedFont renderFont(const FontRecipe& recipe, const std::string& fontPath) {
    FreeType ft;
    FT_Face face = ft.open(fontPath);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.size)) != 0)
        throw RenderError("font file '" + fontPath + "' has no size " + std::to_string(recipe.size));

    const int s = recipe.stroke;
    RenderedFont font;
    font.face = face->family_name ? face->family_name : recipe.name;
    font.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    font.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font.size = recipe.size;
    const FT_Size_Metrics& m = face->size->metrics;
    // Rounded up so that no part of a pixel row is lost: 641 units become 11 pixels.
    int ascender = static_cast<int>((m.ascender + 63) >> 6);
    int descender = static_cast<int>(m.descender >> 6);  // negative, rounded down
    int height = roundPixels(m.height);
    font.base = ascender + s;
    // Some fonts state a height smaller than their ascender-to-descender extent, so the larger one
    // is used.
    font.lineHeight = std::max(height, ascender - descender) + 2 * s;
    font.background = s > 0 ? recipe.outline : recipe.fillTop;

    // The gradient runs over the cap height, so digits and capitals get all of it.
    int capTop = ascender;
    // 'H' is tried only if '0' is absent or fails to load; with neither, the ascender stands in.
    for (uint32_t probe : {uint32_t('0'), uint32_t('H')}) {
        FT_UInt index = FT_Get_Char_Index(face, probe);
        if (index && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
            capTop = roundPixels(face->glyph->metrics.horiBearingY);
            break;
        }
    }
    const float gradTop = float(font.base - capTop);
    // At least 1, because the span is a divisor below.
    const float gradSpan = std::max(1.0f, float(capTop));

    for (uint32_t cp : recipe.glyphs) {
        FT_UInt index = FT_Get_Char_Index(face, cp);
        // Index 0 is the font's missing-glyph shape, which would otherwise be drawn without
        // notice.
        if (index == 0) throw RenderError("font file '" + fontPath + "' has no glyph for " + describe(cp));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            throw RenderError("cannot render " + describe(cp) + " from '" + fontPath + "'");
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;

        Glyph g;
        g.id = cp;
        // The advance grows by s but the cell by 2 * s, so the outlines of two neighbours share
        // the gap between their fills.
        g.xadvance = roundPixels(slot->advance.x) + s;
        // A blank such as the space keeps a zero-sized cell, yet is still stored for its advance.
        if (bm.width == 0 || bm.rows == 0) {
            font.glyphs.push_back(std::move(g));
            continue;
        }
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) throw RenderError("unexpected bitmap mode for " + describe(cp));

        const int bw = static_cast<int>(bm.width), bh = static_cast<int>(bm.rows);
        const int w = bw + 2 * s, h = bh + 2 * s;
        std::vector<float> fill(size_t(w) * h, 0.0f);
        for (int y = 0; y < bh; ++y) {
            // Rows are pitch bytes apart, which can differ from the bitmap's width.
            const unsigned char* row = bm.buffer + y * bm.pitch;
            for (int x = 0; x < bw; ++x) fill[(y + s) * w + (x + s)] = row[x] / 255.0f;
        }
        std::vector<float> line = s > 0 ? dilate(fill, w, h, s) : std::vector<float>(fill.size(), 0.0f);

        g.width = w;
        g.height = h;
        g.xoffset = slot->bitmap_left - s;
        // Measured down from the top of the line. With base 22, bitmap_top 15 and s 2 it is 5, and
        // the fill itself starts at 7.
        g.yoffset = font.base - slot->bitmap_top - s;
        g.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            // Samples the pixel's centre. Rows above the cap height clamp to fillTop, rows below
            // the baseline to fillBottom.
            float t = std::clamp((g.yoffset + y + 0.5f - gradTop) / gradSpan, 0.0f, 1.0f);
            float fr = channel(recipe.fillTop.r) + (channel(recipe.fillBottom.r) - channel(recipe.fillTop.r)) * t;
            float fg = channel(recipe.fillTop.g) + (channel(recipe.fillBottom.g) - channel(recipe.fillTop.g)) * t;
            float fb = channel(recipe.fillTop.b) + (channel(recipe.fillBottom.b) - channel(recipe.fillTop.b)) * t;
            float fa = channel(recipe.fillTop.a) + (channel(recipe.fillBottom.a) - channel(recipe.fillTop.a)) * t;
            for (int x = 0; x < w; ++x) {
                float af = fill[y * w + x] * fa;
                float ao = line[y * w + x] * channel(recipe.outline.a);
                // Fill over outline, in premultiplied form, then back to straight alpha.
                float a = af + ao * (1 - af);
                float r = fr * af + channel(recipe.outline.r) * ao * (1 - af);
                float gg = fg * af + channel(recipe.outline.g) * ao * (1 - af);
                float b = fb * af + channel(recipe.outline.b) * ao * (1 - af);
                uint8_t* px = &g.rgba[(size_t(y) * w + x) * 4];
                // Handled apart because the division by a below needs a non-zero alpha.
                if (a <= 0) {
                    px[0] = font.background.r;
                    px[1] = font.background.g;
                    px[2] = font.background.b;
                    px[3] = 0;
                    continue;
                }
                auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
                px[0] = to8(r / a);
                px[1] = to8(gg / a);
                px[2] = to8(b / a);
                px[3] = to8(a);
            }
        }
        font.glyphs.push_back(std::move(g));
    }

    if (FT_HAS_KERNING(face)) {
        std::vector<FT_UInt> indices;
        // No index is 0 here, since the loop above throws for a missing glyph.
        for (uint32_t cp : recipe.glyphs) indices.push_back(FT_Get_Char_Index(face, cp));
        for (size_t i = 0; i < recipe.glyphs.size(); ++i)
            for (size_t j = 0; j < recipe.glyphs.size(); ++j) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, indices[i], indices[j], FT_KERNING_DEFAULT, &delta) != 0) continue;
                int amount = roundPixels(delta.x);
                // Pairs that round to zero pixels are left out.
                if (amount != 0) font.kernings.push_back({recipe.glyphs[i], recipe.glyphs[j], amount});
            }
    }
    return font;
}

}  // namespace fontgen
