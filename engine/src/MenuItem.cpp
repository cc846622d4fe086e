/*
 * Menu entries that run a callback when activated and show one of up to three child nodes for
 * their state. The factories hand the images to swapImage, which makes them children of the item,
 * and return the item autoreleased. Changes of image, selection or enabled state end in
 * updateImages, which picks the image to show. The file-name variant only loads the sprites first
 * and then takes the same path.
 */
#include "engine/MenuItem.h"

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    RefPtr<MenuItem> keep(this);  // the callback may remove the item
    // A local copy keeps the function object alive if the callback assigns a new one to this item
    // while it runs.
    Callback callback = _callback;
    callback(this);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    MenuItemSprite* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    // Only the normal image is required. The other two may be null, and updateImages then falls
    // back to the normal one.
    if (!normal) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setCallback(callback);
    return true;
}

void MenuItemSprite::swapImage(Node*& slot, Node* image) {
    // This must come before the parent check: an image already in its slot has this item as parent
    // and would be logged as a misuse.
    if (slot == image) return;
    if (image && image->getParent()) {
        // One node cannot hang in two places (the same sprite given for two states).
        log("MenuItemSprite: image %p already has a parent; make one sprite per state", static_cast<void*>(image));
        return;
    }
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(Vec2::ZERO);
        addChild(image);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* image) {
    swapImage(_normal, image);
    if (_normal) setContentSize(_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { swapImage(_selectedImage, image); }
void MenuItemSprite::setDisabledImage(Node* image) { swapImage(_disabled, image); }

void MenuItemSprite::updateImages() {
    Node* shown = _normal;
    // Disabled outranks selected: an item that is both shows its disabled image, or the normal one
    // if it has none.
    if (!isEnabled()) {
        if (_disabled) shown = _disabled;
    } else if (isSelected() && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* n : {_normal, _selectedImage, _disabled}) {
        if (n) n->setVisible(n == shown);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const Callback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const Callback& callback) {
    Sprite* normal = Sprite::create(normalImage);
    if (!normal) return nullptr;
    // A selected or disabled picture that yields no sprite counts as not given; only the normal
    // one makes creation fail.
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

}  // namespace engine
