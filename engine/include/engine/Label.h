#pragma once
#include <string>
#include <vector>

#include "engine/BMFontConfiguration.h"
#include "engine/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// One laid-out character: where it is drawn (label space, y up) and from where.
struct LabelGlyph {
    uint32_t codepoint = 0;
    const Texture2D* texture = nullptr;
    Rect texRect;
    Rect quad;
};

// Text in a bitmap font. Anchor (0.5, 0.5); the content size is the text's box
// (or the dimensions, when set). Lines break at '\n' only.
class Label : public Node {
public:
    // nullptr when the font cannot be loaded (logged).
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* create();
    Label();

    bool setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return _fontFile; }
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setAlignment(TextHAlignment h) {
        _hAlign = h;
        relayout();
    }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        _hAlign = h;
        _vAlign = v;
        relayout();
    }
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h); }
    void setVerticalAlignment(TextVAlignment v) {
        _vAlign = v;
        relayout();
    }
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    // A fixed box for the text; 0 means "fit the text" on that axis.
    void setDimensions(float width, float height);
    void setMaxLineWidth(float width) {
        _maxLineWidth = width;
        relayout();
    }
    float getMaxLineWidth() const { return _maxLineWidth; }
    const std::vector<LabelGlyph>& getGlyphs() const { return _glyphs; }
    int getStringNumLines() const { return _lines; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    void relayout();

    RefPtr<BMFontConfiguration> _font;
    std::string _fontFile;
    std::string _text;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    Size _dimensions;
    float _maxLineWidth = 0;
    std::vector<LabelGlyph> _glyphs;
    int _lines = 0;
};

}  // namespace engine
