#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

// A picture as a widget. Its size is the picture's unless set; the picture
// stretches to the size. Touch is off unless switched on (then it swallows).
class ImageView : public Widget {
public:
    static ImageView* create();
    // nullptr (logged) when the picture cannot be found.
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);

    // False (and logged, the old picture kept) when the picture cannot be found.
    bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    SpriteFrame* getPicture() const { return _picture.get(); }
    void setContentSize(const Size& size) override;

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    RefPtr<SpriteFrame> _picture;
    bool _sizeGiven = false;
};

}  // namespace ui
}  // namespace engine
