/*
 * Shows one picture stretched over the widget's box. The box follows the original size of each
 * loaded picture until setContentSize fixes it.
 */
#include "engine/ui/ImageView.h"

#include "Picture.h"

namespace engine {
namespace ui {

ImageView* ImageView::create() { return createObject<ImageView>(); }

ImageView* ImageView::create(const std::string& name, TextureResType type) {
    ImageView* view = create();
    if (view && !view->loadTexture(name, type)) return nullptr;  // autoreleased: no leak
    return view;
}

bool ImageView::loadTexture(const std::string& name, TextureResType type) {
    SpriteFrame* frame = detail::findPicture(name, type, "ImageView");
    if (!frame) return false;
    // Reached only after a successful lookup, so a failed load keeps the old picture and size.
    _picture = frame;
    // The base call leaves _sizeGiven false, so the next picture can resize the view again.
    if (!_sizeGiven) Widget::setContentSize(frame->getOriginalSize());
    return true;
}

void ImageView::setContentSize(const Size& size) {
    _sizeGiven = true;
    Widget::setContentSize(size);
}

void ImageView::draw(Renderer* renderer, const AffineTransform& transform) {
    const Size& box = getContentSize();
    detail::drawPicture(renderer, _picture.get(), transform, box, Color4B(getDisplayedColor(), getDisplayedOpacity()),
                        0, box.width);
}

}  // namespace ui
}  // namespace engine
