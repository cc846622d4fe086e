/*
 * Delivers touches and key presses to registered listeners. Each dispatch builds a sorted snapshot
 * with ordered(), checks every listener with eligible() just before calling it, and stops early
 * when the event is stopped. Touches go to the one-by-one listeners first, which can claim a touch
 * and swallow it; what is left goes to the all-at-once listeners. Callbacks may remove listeners
 * freely, because while _dispatching is above zero removal only clears _registered, and purge()
 * releases them afterwards.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace engine {
namespace {

// The values are cast straight to EventTouch::EventCode in dispatchTouch, so both enums must keep
// the same order.
enum Code { BEGAN, MOVED, ENDED, CANCELLED };

// Numbers the tree in the order it is drawn: children with negative z, then the node, then the
// other children. A node with children at z -1, 0 and 2 gives them 0, 2 and 3 and takes 1 itself.
// The first loop stops at the first child that is not negative, so the children must already be
// sorted by z.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& order, size_t& next) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

// One hidden ancestor is enough to hide the node, so the whole parent chain is checked.
bool visibleChain(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

}  // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new (std::nothrow) EventListenerTouchOneByOne();
    if (l) l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (l) l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new (std::nothrow) EventListenerKeyboard();
    if (l) l->autorelease();
    return l;
}

EventDispatcher::~EventDispatcher() {
    // A count above zero would make purge() return early and leave the listeners unreleased.
    _dispatching = 0;
    removeAllEventListeners();
}

// The list holds raw pointers, so each entry owns one reference, given back in purge(). The
// growing _order settles ties between listeners of equal priority in favour of the one added
// first.
void EventDispatcher::add(EventListener* listener) {
    listener->retain();
    listener->_registered = true;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->_registered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    listener->_node = node;
    // Zero is what marks a listener as bound to a node; eligible() and ordered() both tell the two
    // kinds apart by it.
    listener->_fixedPriority = 0;
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (listener->_registered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 belongs to node listeners; using 1");
        fixedPriority = 1;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    add(listener);
}

// Takes effect at once, since unregistered listeners are skipped everywhere, but the reference may
// be released only later. A caller inside a callback can thus remove the very listener that is
// running.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    listener->_registered = false;
    listener->_node = nullptr;
    purge();
}

// Matches this node only; listeners of its children stay registered.
void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (EventListener* l : _listeners) {
        if (l->_registered && l->_node == node) {
            l->_registered = false;
            l->_node = nullptr;
        }
    }
    purge();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : _listeners) {
        l->_registered = false;
        l->_node = nullptr;
    }
    purge();
}

// Drops the unregistered entries, but not during a dispatch, because the snapshots being walked
// hold the same raw pointers without owning them. The outermost dispatch calls it again once the
// count is back to zero.
void EventDispatcher::purge() {
    if (_dispatching) return;
    std::vector<EventListener*> gone;
    auto keep =
        std::stable_partition(_listeners.begin(), _listeners.end(), [](EventListener* l) { return l->_registered; });
    gone.assign(keep, _listeners.end());
    _listeners.erase(keep, _listeners.end());
    // The list is already consistent at this point, so a destructor triggered by release may call
    // back into the dispatcher.
    for (EventListener* l : gone) {
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
            static_cast<EventListenerTouchOneByOne*>(l)->_claimed.clear();
        l->release();
    }
}

size_t EventDispatcher::getListenerCount() const {
    return static_cast<size_t>(
        std::count_if(_listeners.begin(), _listeners.end(), [](EventListener* l) { return l->_registered; }));
}

// Fixed-priority listeners only need to be registered and enabled. Node listeners also need a node
// that is running, unpaused, visible up to the root and part of the running scene. The answer can
// change between two listeners of one dispatch, since a callback may hide or pause a node.
bool EventDispatcher::eligible(const EventListener* l) const {
    if (!l->_registered || !l->_enabled) return false;
    if (l->_fixedPriority != 0) return true;
    const Node* node = l->_node;
    if (!node || !node->isRunning() || node->isPaused() || !visibleChain(node)) return false;
    return node->getScene() == Director::getInstance()->getRunningScene();
}

// Returns negative priorities, then node listeners from the topmost node down, then positive
// priorities. Priorities 5, -1, node, -2 come out as -2, -1, node, 5. The pointers are not
// retained, so callers raise _dispatching first and keep it raised while they use the result.
std::vector<EventListener*> EventDispatcher::ordered(int type) const {
    std::vector<EventListener*> low, graph, high;
    for (EventListener* l : _listeners) {
        if (!l->_registered || static_cast<int>(l->getType()) != type) continue;
        if (l->_fixedPriority < 0) {
            low.push_back(l);
        } else if (l->_fixedPriority > 0) {
            high.push_back(l);
        } else {
            graph.push_back(l);
        }
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->_fixedPriority != b->_fixedPriority ? a->_fixedPriority < b->_fixedPriority : a->_order < b->_order;
    };
    std::stable_sort(low.begin(), low.end(), byPriority);
    std::stable_sort(high.begin(), high.end(), byPriority);

    std::unordered_map<const Node*, size_t> drawOrder;
    if (Scene* running = Director::getInstance()->getRunningScene()) {
        size_t next = 0;
        numberInDrawOrder(running, drawOrder, next);
    }
    // Nodes outside the running scene have no number. They must go before the sort, where
    // operator[] would insert them as 0, the same number as the first node drawn.
    graph.erase(std::remove_if(graph.begin(), graph.end(),
                               [&](EventListener* l) { return drawOrder.find(l->_node) == drawOrder.end(); }),
                graph.end());
    std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
        size_t da = drawOrder[a->_node], db = drawOrder[b->_node];
        return da != db ? da > db : a->_order < b->_order;  // drawn on top is asked first
    });

    std::vector<EventListener*> all;
    all.insert(all.end(), low.begin(), low.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), high.begin(), high.end());
    return all;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) { dispatchTouch(BEGAN, id, location); }
void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) { dispatchTouch(MOVED, id, location); }
void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) { dispatchTouch(ENDED, id, location); }
void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) { dispatchTouch(CANCELLED, id, location); }

void EventDispatcher::reset() {
    removeAllEventListeners();
    _touches.clear();
    _enabled = true;
    _blocked = false;
}

void EventDispatcher::cancelAllTouches() {
    // Copied first, because each dispatch below erases its touch from _touches.
    std::vector<std::pair<int, Vec2>> active;
    for (auto& [id, touch] : _touches) active.emplace_back(id, touch->getLocation());
    for (auto& [id, where] : active) dispatchTouch(CANCELLED, id, where);
}

// Looks up or creates the touch for this id, then offers it to the listeners. A touch that begins
// while input is not accepted is never recorded, so its later moves and its end find nothing and
// are ignored, even if input is accepted again by then.
void EventDispatcher::dispatchTouch(int code, int id, const Vec2& location) {
    RefPtr<Touch> touch;
    if (code == BEGAN) {
        auto old = _touches.find(id);
        if (old != _touches.end()) {
            // A touch whose end never arrived: forget it before the finger starts again.
            for (EventListener* l : _listeners) {
                if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
                // Claims are raw pointers to the touch, so they must go before the map entry that
                // may hold its last reference.
                auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->_claimed;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), old->second.get()), claimed.end());
            }
            _touches.erase(old);
        }
        if (!accepts()) return;
        Touch* fresh = new Touch();
        touch = fresh;
        // Gives up the reference from new; the RefPtr now holds the only one.
        fresh->release();
        touch->setTouchInfo(id, location);
        _touches[id] = touch;
    } else {
        auto it = _touches.find(id);
        if (it == _touches.end()) return;
        touch = it->second;
        touch->setTouchInfo(id, location);
        // The local RefPtr keeps the touch alive for the rest of the call.
        if (code == ENDED || code == CANCELLED) _touches.erase(it);
        if (!accepts()) {
            // The finger is gone although no listener will be told, so the claims are dropped
            // silently. A move in the same state just updates the stored location.
            if (code == ENDED || code == CANCELLED) {
                for (EventListener* l : _listeners) {
                    if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
                    auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->_claimed;
                    claimed.erase(std::remove(claimed.begin(), claimed.end(), touch.get()), claimed.end());
                }
            }
            return;
        }
    }

    EventTouch event;
    event.setEventCode(static_cast<EventTouch::EventCode>(code));
    event.setTouches({touch.get()});
    ++_dispatching;
    bool swallowed = false;
    for (EventListener* base : ordered(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE))) {
        if (swallowed || event.isStopped()) break;
        if (!eligible(base)) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        event.setCurrentTarget(l->_node);
        if (code == BEGAN) {
            if (l->onTouchBegan && l->onTouchBegan(touch.get(), &event)) {
                // The callback may have removed its own listener, which then must not claim
                // anything.
                if (l->_registered) l->_claimed.push_back(touch.get());
                if (l->_swallow) swallowed = true;
            }
            continue;
        }
        // Moves, ends and cancels reach only listeners that claimed the touch when it began. A
        // swallowing listener that claims it hides the whole touch from those behind it and from
        // the all-at-once listeners.
        auto claim = std::find(l->_claimed.begin(), l->_claimed.end(), touch.get());
        if (claim == l->_claimed.end()) continue;
        if (code == ENDED || code == CANCELLED) l->_claimed.erase(claim);
        if (code == MOVED && l->onTouchMoved) l->onTouchMoved(touch.get(), &event);
        if (code == ENDED && l->onTouchEnded) l->onTouchEnded(touch.get(), &event);
        if (code == CANCELLED && l->onTouchCancelled) l->onTouchCancelled(touch.get(), &event);
        if (l->_swallow) swallowed = true;
    }
    if (!swallowed && !event.isStopped()) {
        std::vector<Touch*> touches{touch.get()};
        for (EventListener* base : ordered(static_cast<int>(EventListener::Type::TOUCH_ALL_AT_ONCE))) {
            if (event.isStopped()) break;
            if (!eligible(base)) continue;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            event.setCurrentTarget(l->_node);
            const auto& fn = code == BEGAN   ? l->onTouchesBegan
                             : code == MOVED ? l->onTouchesMoved
                             : code == ENDED ? l->onTouchesEnded
                                             : l->onTouchesCancelled;
            if (fn) fn(touches, &event);
        }
    }
    // A claimant that was paused, hidden or cut off by a stopped event did not get the end and
    // still holds its claim. The touch dies with this call, so leftover pointers are removed here.
    if (code == ENDED || code == CANCELLED) {
        for (EventListener* l : _listeners) {
            if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->_claimed;
            claimed.erase(std::remove(claimed.begin(), claimed.end(), touch.get()), claimed.end());
        }
    }
    --_dispatching;
    purge();
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    if (!accepts()) return;
    EventKeyboard event(code, pressed);
    ++_dispatching;
    for (EventListener* base : ordered(static_cast<int>(EventListener::Type::KEYBOARD))) {
        if (event.isStopped()) break;
        if (!eligible(base)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        event.setCurrentTarget(l->_node);
        const auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(code, &event);
    }
    --_dispatching;
    purge();
}

}  // namespace engine
