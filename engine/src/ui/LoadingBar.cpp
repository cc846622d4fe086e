/*
 * Shows a picture cut to a percentage of the widget's width, growing from the left or the right
 * edge. The picture is stretched to the full box first and then cut, so it does not squeeze as the
 * percentage changes.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

#include "Picture.h"

namespace engine {
namespace ui {

LoadingBar* LoadingBar::create() { return createObject<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& name, TextureResType type, float percent) {
    LoadingBar* bar = create();
    if (!bar || !bar->loadTexture(name, type)) return nullptr;  // autoreleased: no leak
    bar->setPercent(percent);
    return bar;
}

bool LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    SpriteFrame* frame = detail::findPicture(name, type, "LoadingBar");
    if (!frame) return false;
    _picture = frame;
    if (!_sizeGiven) Widget::setContentSize(frame->getOriginalSize());
    return true;
}

void LoadingBar::setContentSize(const Size& size) {
    _sizeGiven = true;
    Widget::setContentSize(size);
}

void LoadingBar::draw(Renderer* renderer, const AffineTransform& transform) {
    const Size& box = getContentSize();
    // NaN shows nothing rather than whatever the comparisons would make of it.
    float p = _percent == _percent ? std::min(100.f, std::max(0.f, _percent)) : 0.f;
    // In a box 200 wide, 25 percent shows 50 units: columns 0 to 50 for LEFT, 150 to 200
    // otherwise.
    float shown = box.width * p / 100;
    // Zero percent or an empty box draws nothing.
    if (shown <= 0) return;
    float from = _direction == Direction::LEFT ? 0 : box.width - shown;
    detail::drawPicture(renderer, _picture.get(), transform, box, Color4B(getDisplayedColor(), getDisplayedOpacity()),
                        from, from + shown);
}

}  // namespace ui
}  // namespace engine
