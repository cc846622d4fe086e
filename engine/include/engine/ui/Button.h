#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

// A pressable picture: normal, pressed and disabled looks (the pressed and
// disabled ones fall back to the normal picture). Its size is the normal
// picture's unless set; pictures stretch to the size. Touch is on, and taken
// touches are swallowed. An optional title in a bitmap font sits in the middle.
class Button : public Widget {
public:
    static Button* create();
    // nullptr (logged) when the normal picture cannot be found.
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                          TextureResType type = TextureResType::LOCAL);
    Button();

    // Each returns false (and logs) when a named picture cannot be found; "" clears it.
    bool loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    SpriteFrame* getNormalPicture() const { return _normal.get(); }
    SpriteFrame* getPressedPicture() const { return _pressed.get(); }
    SpriteFrame* getDisabledPicture() const { return _disabled.get(); }
    // The picture drawn now.
    SpriteFrame* getShownPicture() const;

    void setContentSize(const Size& size) override;

    // The title needs a font (setTitleFontName) to show.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return _titleText; }
    bool setTitleFontName(const std::string& fntFile);
    const std::string& getTitleFontName() const { return _titleFont; }
    void setTitleColor(const Color3B& color) { _titleColor = color; }
    const Color3B& getTitleColor() const { return _titleColor; }
    Label* getTitleRenderer() const { return _title.get(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    bool loadSlot(RefPtr<SpriteFrame>& slot, const std::string& name, TextureResType type);
    void updateTitle();

    RefPtr<SpriteFrame> _normal, _pressed, _disabled;
    bool _sizeGiven = false;
    std::string _titleText;
    std::string _titleFont;
    Color3B _titleColor = Color3B::WHITE;
    RefPtr<Label> _title;
};

}  // namespace ui
}  // namespace engine
