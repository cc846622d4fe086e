/*
 * Draws a push button from up to three pictures and an optional centred title, choosing the
 * picture anew on each draw from the enabled, bright and highlighted state. Loading goes through
 * loadSlot, and the normal picture also sets the button's size until a caller gives one through
 * setContentSize. Changes to size, text or font end in updateTitle, which keeps the title centred.
 */
#include "engine/ui/Button.h"

#include "Picture.h"

namespace engine {
namespace ui {

Button* Button::create() { return createObject<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b && !b->loadTextures(normal, pressed, disabled, type)) return nullptr;  // autoreleased: no leak
    return b;
}

Button::Button() { setTouchEnabled(true); }

// An empty name clears the slot and counts as success, while a failed lookup returns false and
// leaves the earlier picture in place.
bool Button::loadSlot(RefPtr<SpriteFrame>& slot, const std::string& name, TextureResType type) {
    if (name.empty()) {
        slot = nullptr;
        return true;
    }
    SpriteFrame* frame = detail::findPicture(name, type, "Button");
    if (!frame) return false;
    slot = frame;
    return true;
}

bool Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    bool ok = loadTextureNormal(normal, type);
    // The load stands left of && so that it runs even after an earlier failure: with a bad normal
    // name, the other two slots are still filled and the result is false.
    ok = loadTexturePressed(pressed, type) && ok;
    return loadTextureDisabled(disabled, type) && ok;
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type) {
    if (!loadSlot(_normal, name, type)) return false;
    if (!_sizeGiven) {
        // Calls the base directly, because the override would set _sizeGiven and stop later
        // pictures from resizing the button.
        Widget::setContentSize(_normal ? _normal->getOriginalSize() : Size::ZERO);
        updateTitle();
    }
    return true;
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type) { return loadSlot(_pressed, name, type); }

bool Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    return loadSlot(_disabled, name, type);
}

void Button::setContentSize(const Size& size) {
    _sizeGiven = true;
    Widget::setContentSize(size);
    updateTitle();
}

SpriteFrame* Button::getShownPicture() const {
    // Without a disabled picture, a disabled or dimmed button falls through to the normal one; the
    // next test keeps it from ever showing as pressed.
    if ((!isEnabled() || !isBright()) && _disabled) return _disabled.get();
    if (isEnabled() && isBright() && isHighlighted() && _pressed) return _pressed.get();
    return _normal.get();
}

void Button::setTitleText(const std::string& text) {
    _titleText = text;
    // Text set before there is a font is only stored; setTitleFontName builds the label from it
    // later.
    if (_title) _title->setString(text);
    updateTitle();
}

bool Button::setTitleFontName(const std::string& fntFile) {
    Label* label = Label::createWithBMFont(fntFile, _titleText, TextHAlignment::CENTER);
    if (!label) return false;  // the label has logged why
    _title = label;
    _titleFont = fntFile;
    updateTitle();
    return true;
}

void Button::updateTitle() {
    if (!_title) return;
    const Size& box = getContentSize();
    const Size& text = _title->getContentSize();
    // With the anchor at zero, the position is the label's lower left corner: a 60x20 text in a
    // 100x40 box goes to (20, 10).
    _title->setAnchorPoint(Vec2::ZERO);
    _title->setPosition(Vec2((box.width - text.width) / 2, (box.height - text.height) / 2));
}

void Button::draw(Renderer* renderer, const AffineTransform& transform) {
    Color3B shown = getDisplayedColor();
    uint8_t opacity = getDisplayedOpacity();
    const Size& box = getContentSize();
    detail::drawPicture(renderer, getShownPicture(), transform, box, Color4B(shown, opacity), 0, box.width);
    if (_title && !_titleText.empty()) {
        // The title colour is multiplied by the button's displayed colour, so a tint reaches both:
        // 200 under a tint of 128 gives 200 * 128 / 255 = 100.
        _title->setColor(Color3B(static_cast<uint8_t>(_titleColor.r * shown.r / 255),
                                 static_cast<uint8_t>(_titleColor.g * shown.g / 255),
                                 static_cast<uint8_t>(_titleColor.b * shown.b / 255)));
        _title->setOpacity(opacity);
        _title->draw(renderer, transform.concat(_title->getNodeToParentTransform()));
    }
}

}  // namespace ui
}  // namespace engine
