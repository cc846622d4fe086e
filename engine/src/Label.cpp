/*
 * Turns a UTF-8 string and a bitmap font into positioned, textured quads and hands them to the
 * renderer. Each setter stores its value and calls relayout(), which rebuilds the whole glyph
 * list, the line count and the content size from the stored text, font, alignment and limits;
 * draw() only replays that list. Layout runs in two passes: the first breaks the text into lines
 * with quads relative to their own line, the second moves each line into the box once the widest
 * line is known. Coordinates grow upwards, so lines go down from the top of the box by subtracting
 * line heights.
 */
#include "engine/Label.h"

#include <algorithm>
#include <set>

#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

// Bad bytes become U+FFFD, which no font has, so they are skipped (and logged).
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        // The lead byte gives the number of continuation bytes, each adding six bits. For C3 A9,
        // extra is 1, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so decoding picks up again at the very next byte and a
        // valid character after a broken sequence is kept.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label* Label::create() { return createObject<Label>(); }

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment,
                               int maxLineWidth) {
    Label* l = new (std::nothrow) Label();
    if (!l) return nullptr;
    // Alignment, wrap width and text go in before the font, since setting the font runs the
    // layout: one pass then sees them all.
    l->_hAlign = alignment;
    l->_maxLineWidth = static_cast<float>(maxLineWidth);
    l->_text = text;
    if (!l->setBMFontFilePath(fntFile)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// A font that fails to load returns before any member changes, so an earlier font and its layout
// stay in use.
bool Label::setBMFontFilePath(const std::string& fntFile) {
    BMFontConfiguration* font = BMFontConfiguration::create(fntFile);
    if (!font) return false;
    _font = font;
    _fontFile = fntFile;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

// A width or height of 0 or less makes the box fit the text on that axis. The box does not wrap
// lines; only _maxLineWidth does that.
void Label::setDimensions(float width, float height) {
    _dimensions = Size(width, height);
    relayout();
}

void Label::relayout() {
    _glyphs.clear();
    _lines = 0;
    if (!_font) {
        setContentSize(_dimensions);
        return;
    }
    // A run of glyphs by index, not by pointer, because the glyph vector grows and is cut while
    // lines are being built.
    struct Line {
        size_t first = 0, count = 0;
        float width = 0;
    };
    std::vector<Line> lines;
    std::vector<LabelGlyph> glyphs;  // quads relative to their line's top-left for now
    std::set<uint32_t> missing;
    std::vector<uint32_t> text = decodeUtf8(_text);
    float lineHeight = _font->getLineHeight();

    Line line;
    float pen = 0;
    uint32_t prev = 0;
    size_t lastSpace = SIZE_MAX;  // glyph index after the last space on this line
    // Ends the current line and resets all per-line state. Clearing prev stops kerning across the
    // break, and clearing lastSpace keeps a later wrap from reaching back into a finished line.
    auto closeLine = [&] {
        line.count = glyphs.size() - line.first;
        lines.push_back(line);
        line = Line();
        line.first = glyphs.size();
        pen = 0;
        prev = 0;
        lastSpace = SIZE_MAX;
    };
    for (uint32_t cp : text) {
        if (cp == '\n') {
            closeLine();
            continue;
        }
        const BMFontChar* ch = _font->getChar(cp);
        // A character without a glyph leaves pen and prev alone, so its neighbours close up and
        // are kerned as a pair. The set gives one log line for each distinct character.
        if (!ch) {
            missing.insert(cp);
            continue;
        }
        pen += _font->getKerning(prev, cp);
        LabelGlyph g;
        g.codepoint = cp;
        g.texture = _font->getPageTexture(ch->page);
        g.texRect = ch->rect;
        g.quad =
            Rect(pen + ch->xOffset, -ch->yOffset - ch->rect.size.height, ch->rect.size.width, ch->rect.size.height);
        // A glyph may reach past its advance, so the wider of the two counts against the limit.
        float right = std::max(pen + ch->xAdvance, g.quad.getMaxX());
        // A line holding no glyph yet takes one even if it is too wide, otherwise wrapping would
        // yield empty lines. A space never wraps; it may hang over the end.
        if (_maxLineWidth > 0 && right > _maxLineWidth && glyphs.size() > line.first && cp != ' ') {
            // Wrap: move the word begun after the last space (or just this glyph) to a new line.
            size_t from = lastSpace != SIZE_MAX && lastSpace < glyphs.size() ? lastSpace : glyphs.size();
            std::vector<LabelGlyph> carried(glyphs.begin() + static_cast<long>(from), glyphs.end());
            glyphs.erase(glyphs.begin() + static_cast<long>(from), glyphs.end());
            // The line left behind is measured again without its spaces, so a trailing space does
            // not push centred or right-aligned text off its place.
            float kept = 0;
            for (size_t k = line.first; k < glyphs.size(); ++k) {
                if (glyphs[k].codepoint != ' ') kept = std::max(kept, glyphs[k].quad.getMaxX());
            }
            line.width = kept;
            const float carriedPen = pen;  // closeLine() starts the pen again at 0
            closeLine();
            // The carried word slides left until its first quad starts at 0. With that quad at 120
            // and the pen at 150, shift is 120 and the pen goes on at 30.
            float shift = carried.empty() ? 0 : carried.front().quad.getMinX();
            for (LabelGlyph& c : carried) {
                c.quad.origin.x -= shift;
                glyphs.push_back(c);
                line.width = std::max(line.width, c.quad.getMaxX());
            }
            pen = carried.empty() ? 0 : carriedPen - shift;
            g.quad.origin.x = pen + ch->xOffset;
            right = std::max(pen + ch->xAdvance, g.quad.getMaxX());
        }
        glyphs.push_back(g);
        if (cp == ' ') lastSpace = glyphs.size();
        pen += ch->xAdvance;
        line.width = std::max(line.width, right);
        prev = cp;
    }
    // Closes the last line. "a\n" therefore counts as two lines, the second empty but still one
    // line high, while an empty string has none.
    if (!text.empty()) closeLine();
    for (uint32_t cp : missing) {
        log("Label: font '%s' has no character U+%04X", _fontFile.c_str(), static_cast<unsigned>(cp));
    }

    float textWidth = 0;
    for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
    float textHeight = lineHeight * static_cast<float>(lines.size());
    float boxW = _dimensions.width > 0 ? _dimensions.width : textWidth;
    float boxH = _dimensions.height > 0 ? _dimensions.height : textHeight;
    // lineTop starts here. With a box 100 high and text 40 high, top is 100 by default, 70 when
    // centred and 40 at the bottom.
    float top = boxH;
    if (_vAlign == TextVAlignment::CENTER) top = boxH - (boxH - textHeight) / 2;
    if (_vAlign == TextVAlignment::BOTTOM) top = textHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        float lineTop = top - lineHeight * static_cast<float>(i);
        float shift = 0;
        if (_hAlign == TextHAlignment::CENTER) shift = (boxW - l.width) / 2;
        if (_hAlign == TextHAlignment::RIGHT) shift = boxW - l.width;
        for (size_t k = l.first; k < l.first + l.count; ++k) {
            LabelGlyph g = glyphs[k];
            g.quad.origin.x += shift;
            g.quad.origin.y += lineTop;
            _glyphs.push_back(g);
        }
    }
    _lines = static_cast<int>(lines.size());
    setContentSize(Size(boxW, boxH));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (const LabelGlyph& g : _glyphs) {
        // Glyphs without an area, as a space may be, take part in the layout but have nothing to
        // draw.
        if (!g.texture || g.quad.size.width <= 0 || g.quad.size.height <= 0) continue;
        QuadCommand cmd;
        cmd.texture = g.texture;
        cmd.texRect = g.texRect;
        cmd.quad = g.quad;
        cmd.transform = transform;
        cmd.color = color;
        renderer->drawQuad(cmd);
    }
}

}  // namespace engine
