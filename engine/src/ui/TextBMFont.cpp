/*
 * Shows bitmap font text through a private label: the setters forward to it and copy its content
 * size back, so this node's size follows the text, and draw() hands it this node's tint before
 * drawing.
 */
#include "engine/ui/TextBMFont.h"

namespace engine {
namespace ui {

TextBMFont* TextBMFont::create() { return createObject<TextBMFont>(); }

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = create();
    if (!t || !t->setFntFile(fntFile)) return nullptr;  // autoreleased: no leak
    t->setString(text);
    return t;
}

TextBMFont::TextBMFont() : _label(Label::create()) { _label->setAnchorPoint(Vec2::ZERO); }

bool TextBMFont::setFntFile(const std::string& fntFile) {
    if (!_label->setBMFontFilePath(fntFile)) return false;  // the label has logged why
    // Set after the load succeeds, so a failed call keeps the old name and size.
    _fntFile = fntFile;
    setContentSize(_label->getContentSize());
    return true;
}

void TextBMFont::setString(const std::string& text) {
    _label->setString(text);
    setContentSize(_label->getContentSize());
}

void TextBMFont::draw(Renderer* renderer, const AffineTransform& transform) {
    _label->setColor(getDisplayedColor());
    _label->setOpacity(getDisplayedOpacity());
    _label->draw(renderer, transform);
}

}  // namespace ui
}  // namespace engine
