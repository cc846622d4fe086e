#pragma once
#include <map>
#include <vector>

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace engine {

class EventListener;
class Node;

// Touches and keys, offered to listeners in priority order: fixed priorities
// below 0 (lowest first), then listeners bound to nodes (the node drawn on top
// first), then fixed priorities above 0. A node listener is skipped while its
// node, or any ancestor, is hidden, while its node is paused, and while its
// node is not in the running scene. When disabled, every touch and key is dropped.
class EventDispatcher {
public:
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    size_t getListenerCount() const;

    // Input from backends and tests (design coordinates, y up).
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);
    // Touches that began and have not ended yet.
    size_t getActiveTouchCount() const { return _touches.size(); }
    void cancelAllTouches();
    // Drops every listener and touch and enables input again (Director::reset).
    void reset();

    // The director blocks input while a transition runs.
    void setBlocked(bool blocked) { _blocked = blocked; }
    bool isBlocked() const { return _blocked; }

private:
    void add(EventListener* listener);
    bool accepts() const { return _enabled && !_blocked; }
    std::vector<EventListener*> ordered(int type) const;
    bool eligible(const EventListener* listener) const;
    void dispatchTouch(int code, int id, const Vec2& location);
    void purge();

    std::vector<EventListener*> _listeners;  // retained
    std::map<int, RefPtr<Touch>> _touches;
    bool _enabled = true;
    bool _blocked = false;
    int _dispatching = 0;
    unsigned long long _nextOrder = 0;
};

}  // namespace engine
