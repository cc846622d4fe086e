#pragma once
#include <functional>
#include <string>

#include "engine/Node.h"

namespace engine {

// Something a Menu can press. The callback gets the item as its sender.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;
    MenuItem();
    void setCallback(Callback callback) { _callback = std::move(callback); }
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

private:
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

// Shows the normal, selected or disabled picture by state.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback = nullptr);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void swapImage(Node*& slot, Node* image);
    void updateImages();

    Node* _normal = nullptr;  // children
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

// MenuItemSprite with pictures loaded from files.
class MenuItemImage : public MenuItemSprite {
public:
    // nullptr when the normal picture cannot be loaded.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const Callback& callback);
};

}  // namespace engine
