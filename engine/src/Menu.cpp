/*
 * Turns touches into menu item selection and activation. Initialisation adds the items as children
 * and registers a touch listener whose callbacks drive _selected, the item currently highlighted.
 * A touch must begin on an item to be claimed; it may then slide between items, and lifting it
 * activates the one still selected. Cancelling or leaving the scene clears the selection without
 * activating.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = new (std::nothrow) Menu();
    if (m && m->initWithArray(items)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    int z = 0;
    for (MenuItem* item : items) {
        // Rising z puts later items on top; null entries are skipped and use up no z value.
        if (item) addChild(item, z++);
    }
    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    _listener->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(), this);
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // topmost first
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space lets the hit area follow its position, scale and
        // rotation.
        Vec2 local = item->convertToNodeSpace(touch->getLocation());
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // While an item is held, a second touch is refused, so it cannot steal the selection.
    if (!_enabled || _selected) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    _selected = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    MenuItem* item = itemForTouch(touch);
    // Still on the same item, or still off all of them, so nothing needs to change.
    if (item == _selected.get()) return;
    if (_selected) _selected->unselected();
    _selected = item;
    if (item) item->selected();
}

void Menu::touchEnded(Touch* touch) {
    // The local reference keeps the item alive while activate() runs, even if that removes it from
    // the menu. _selected is cleared beforehand, so the menu is already idle by then.
    RefPtr<MenuItem> item = _selected;
    _selected = nullptr;
    if (!item) return;
    item->unselected();
    item->activate();
}

void Menu::touchCancelled(Touch*) {
    if (_selected) _selected->unselected();
    _selected = nullptr;
}

void Menu::onExit() {
    // A touch may still be down when the menu leaves, so the highlight is dropped here and does
    // not linger if the menu is shown again.
    if (_selected) {
        _selected->unselected();
        _selected = nullptr;
    }
    Layer::onExit();
}

}  // namespace engine
