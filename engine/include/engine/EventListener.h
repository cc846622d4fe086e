/*
 * Holds the callbacks that game code wants run for touches or keys, with one subclass for each
 * style of delivery. Each subclass gives its type tag to the base constructor, so the dispatcher
 * can sort listeners without knowing how they were made. Registration state is private and written
 * through friendship by EventDispatcher, while other code can only read it. Callbacks start out
 * empty, and calling an empty std::function throws, so test one before invoking it.
 */
#pragma once
#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD };
    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Set by the dispatcher.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }

protected:
    // Protected, so a listener is made through a subclass and its tag matches its real class.
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _registered = false;
    // Not retained: this pointer alone does not keep the node alive.
    Node* _node = nullptr;
    int _fixedPriority = 0;
    // As wide as the dispatcher's _nextOrder, so a value from that counter fits without narrowing.
    unsigned long long _order = 0;
};

// Each touch is offered in turn; a listener that returns true from onTouchBegan
// gets that touch's moves and end. A swallowing listener keeps the touch from
// the listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    // The one callback with a result, because a touch is claimed when it begins and not later.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    // Off by default: claiming a touch does not by itself hide it from later listeners.
    bool _swallow = false;
    // Plain pointers to claimed touches. The references are in the dispatcher's _touches map, so
    // an entry must not be used once its touch is dropped there.
    std::vector<Touch*> _claimed;
};

// Callbacks take a list of touches and return nothing, so this kind has no means to claim or
// swallow one.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}

    // There is no result to claim a key with; a handler can call stopPropagation on the event
    // instead.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;
};

}  // namespace engine
