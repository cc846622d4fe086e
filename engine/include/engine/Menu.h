#pragma once
#include <vector>

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"

namespace engine {

// Holds menu items and presses them: takes touches one by one and swallows the
// ones that start on an enabled, visible item. By default it sits at the
// window's centre with its own origin there (items at (0, 0) are centred).
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <typename... More>
    static Menu* create(MenuItem* first, More... more) {
        return createWithArray(std::vector<MenuItem*>{first, more...});
    }
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    void onExit() override;

private:
    MenuItem* itemForTouch(const Touch* touch) const;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    bool _enabled = true;
    RefPtr<MenuItem> _selected;
    RefPtr<EventListenerTouchOneByOne> _listener;
};

}  // namespace engine
