#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

// A bar that shows part of its picture: `percent` of its width, from the left
// (or from the right). The percent is kept as given; drawing clamps it to 0..100.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    // nullptr (logged) when the picture cannot be found.
    static LoadingBar* create(const std::string& name, TextureResType type = TextureResType::LOCAL,
                              float percent = 100);

    bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    SpriteFrame* getPicture() const { return _picture.get(); }
    void setPercent(float percent) { _percent = percent; }
    float getPercent() const { return _percent; }
    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setContentSize(const Size& size) override;

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    RefPtr<SpriteFrame> _picture;
    bool _sizeGiven = false;
    float _percent = 100;
    Direction _direction = Direction::LEFT;
};

}  // namespace ui
}  // namespace engine
