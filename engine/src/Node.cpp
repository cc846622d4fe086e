/*
 * The scene tree's node: it places and tints itself relative to its parent, owns its children and
 * passes actions and timers on to shared managers. Setters only raise dirty flags; the local
 * matrix and the displayed colour are worked out when next needed. The child list stays sorted by
 * z, which both the drawing walk and the child search rely on. Entering and leaving spread down
 * the tree through the hooks, which also resume and pause each node's timers and actions.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {
namespace {

// Taken anew at each insertion, so a reordered child counts as newer than the siblings it joins.
unsigned long long g_nextArrival = 1;

}  // namespace

Node* Node::create() { return createObject<Node>(); }

// The managers are fetched once here and later used without a null check, so the Director must be
// able to supply them before a node is built.
Node::Node()
    : _scheduler(Director::getInstance()->getScheduler()),
      _actionManager(Director::getInstance()->getActionManager()),
      _eventDispatcher(Director::getInstance()->getEventDispatcher()) {}

// Children held elsewhere can outlive this node, so each loses its parent pointer and its
// inherited colour before the release, which may destroy it. The managers must then forget this
// address, or they would call into a dead node. No exit hooks run here.
Node::~Node() {
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->markDisplayDirty();
        child->release();
    }
    _children.clear();
    _scheduler->unscheduleAllForTarget(this);
    _actionManager->removeAllActionsFromTarget(this);
    _eventDispatcher->removeEventListenersForTarget(this);
}

// Geometry

void Node::setPosition(const Vec2& position) {
    _position = position;
    // The cached matrix covers only the step from this node to its parent, so the children need no
    // flag when it changes.
    _transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    _transformDirty = true;
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    _transformDirty = true;
}

void Node::setScale(float scale) {
    _scaleX = _scaleY = scale;
    _transformDirty = true;
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    _transformDirty = true;
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    _transformDirty = true;
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    _transformDirty = true;
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    _transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    _transformDirty = true;
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!_transformDirty) return _transform;
    // position * rotation * scale * (-anchor): turn and scale about the anchor.
    Vec2 ap = getAnchorPointInPoints();
    float x = _position.x, y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        // Here the position names the node's origin instead of its anchor. With position (10, 10)
        // and an anchor offset of (50, 50), x becomes 60 and the subtraction below brings tx back
        // to 10 when there is no scale or rotation.
        x += ap.x;
        y += ap.y;
    }
    float cs = 1, sn = 0;
    if (_rotation != 0) {
        double rad = _rotation * M_PI / 180.0;
        cs = static_cast<float>(std::cos(rad));
        sn = static_cast<float>(std::sin(rad));
    }
    AffineTransform t;
    t.a = cs * _scaleX;
    // The signs make positive degrees turn clockwise when y points up: at 90 degrees the point (1,
    // 0) goes to (0, -1).
    t.b = -sn * _scaleX;
    t.c = sn * _scaleY;
    t.d = cs * _scaleY;
    // The translation is chosen so that the anchor lands exactly on (x, y). With x 100, anchor
    // offset 20 and scale 2, tx is 100 - 40 = 60, and the anchor maps back to 2 * 20 + 60 = 100.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's matrix goes on the left, so the node's own transform is applied first and
    // the root's last. The product is not cached: the cost grows with the depth of the node.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// The AR variants measure from the anchor point, so the offset is taken off after the conversion
// here and added before it in the opposite direction.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

// Colour

void Node::updateDisplayed() const {
    // It is the parent's flag that decides whether its tint reaches this node; the node's own flag
    // matters only to its children.
    if (_parent && _parent->_cascadeColor) {
        Color3B p = _parent->getDisplayedColor();
        // Integer division rounds down: a channel of 200 under a parent's 128 gives 25600 / 255 =
        // 100. A parent channel of 255 leaves the value unchanged.
        _displayedColor =
            Color3B(static_cast<uint8_t>(_color.r * p.r / 255), static_cast<uint8_t>(_color.g * p.g / 255),
                    static_cast<uint8_t>(_color.b * p.b / 255));
    } else {
        _displayedColor = _color;
    }
    if (_parent && _parent->_cascadeOpacity) {
        _displayedOpacity = static_cast<uint8_t>(_opacity * _parent->getDisplayedOpacity() / 255);
    } else {
        _displayedOpacity = _opacity;
    }
    _displayDirty = false;
}

// A dirty node's subtree is dirty already: only a clean parent makes a clean child.
void Node::markDisplayDirty() {
    if (_displayDirty) return;
    _displayDirty = true;
    for (Node* c : _children) c->markDisplayDirty();
}

void Node::setColor(const Color3B& color) {
    if (color == _color) return;
    _color = color;
    markDisplayDirty();
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity == _opacity) return;
    _opacity = opacity;
    markDisplayDirty();
}

void Node::setCascadeColorEnabled(bool on) {
    if (on == _cascadeColor) return;
    _cascadeColor = on;
    // Only the children are marked, since this node's own displayed colour does not depend on its
    // own flag.
    for (Node* c : _children) c->markDisplayDirty();
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (on == _cascadeOpacity) return;
    _cascadeOpacity = on;
    for (Node* c : _children) c->markDisplayDirty();
}

// Tree

void Node::insertChild(Node* child, int z) {
    child->_localZOrder = z;
    child->_orderOfArrival = g_nextArrival++;
    // The search finds the first sibling with a greater z, so equal ones keep their order of
    // arrival. Adding z 0 to children at 0, 0, 1 puts the new one at index 2, drawn after the
    // older two.
    auto pos = std::upper_bound(_children.begin(), _children.end(), z,
                                [](int value, const Node* n) { return value < n->_localZOrder; });
    _children.insert(pos, child);
}

// The child keeps the z it already has. Null is let through so that the overload below can log it.
void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node: addChild with a null child ignored");
        return;
    }
    if (child->_parent) {
        log("Node: child %p already has a parent; not added again", static_cast<void*>(child));
        return;
    }
    if (child == this) {
        log("Node: a node cannot be its own child");
        return;
    }
    // The list holds one reference per child, given back in detachChild or in the destructor.
    child->retain();
    child->_parent = this;
    child->markDisplayDirty();
    insertChild(child, localZOrder);
    if (_running) {
        // A child joining a running parent has missed the parent's own hooks, so it gets them
        // here. If the transition is still going on, the second hook is left to the parent's
        // onEnterTransitionDidFinish, which passes it on.
        child->onEnter();
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    } else {
        child->pauseSubtree();  // nothing of it runs until its tree is on screen
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::pauseSubtree() {
    pause();
    for (Node* c : _children) c->pauseSubtree();
}

// Searches direct children only; if several share the tag, the first in drawing order is returned.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children) {
        if (c->_tag == tag) return c;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children) {
        if (c->_name == name) return c;
    }
    return nullptr;
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = _children[index];
    if (_running) {
        // The exit hooks run while the child is still listed and has its parent, so they can still
        // reach the tree.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its timers and actions, paused by onExit if it was running,
    // and they go on when onEnter resumes it after a later addChild.
    if (cleanup) child->cleanup();
    // The hooks above may have changed the child list: find the child again.
    auto it = findChild(child);
    if (it != _children.end()) _children.erase(it);
    child->_parent = nullptr;
    child->markDisplayDirty();
    // This must stay last: it may drop the final reference and destroy the child.
    child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// The children are ordered by z: look among those of the child's z first (a board of
// hundreds of pieces removes a hundred in one step).
std::vector<Node*>::iterator Node::findChild(const Node* child) {
    int z = child->_localZOrder;
    // For a child of z 0 among -1, 0, 0, 2 the search starts at index 1 and compares just the two
    // nodes at that z.
    auto first = std::lower_bound(_children.begin(), _children.end(), z,
                                  [](const Node* n, int value) { return n->_localZOrder < value; });
    for (auto it = first; it != _children.end() && (*it)->_localZOrder == z; ++it) {
        if (*it == child) return it;
    }
    // A node that is not a child here also gets this far; the full scan then returns end(), which
    // callers treat as not found.
    return std::find(_children.begin(), _children.end(), child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = findChild(child);
    if (it == _children.end()) return;
    // An index is passed instead of the iterator, because hooks run by detachChild may change the
    // list and invalidate iterators.
    detachChild(static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

// Taking the last child each time spares shifting the rest, and testing the list anew also removes
// children that a hook adds meanwhile.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!_children.empty()) detachChild(_children.size() - 1, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = findChild(child);
    if (it == _children.end()) return;
    // The child stays attached throughout: no hooks run, and its parent pointer and the list's
    // reference carry over to the new place.
    _children.erase(it);
    insertChild(child, localZOrder);  // goes after the siblings already at that z
}

void Node::setLocalZOrder(int z) {
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        // With no parent there is nothing to sort; the value is used when addChild is called
        // without a z.
        _localZOrder = z;
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    // A tree whose root is not marked as a scene gives null, as with a node not yet added
    // anywhere. The flag is what makes the downcast valid.
    return n->_isSceneRoot ? static_cast<Scene*>(const_cast<Node*>(n)) : nullptr;
}

// Life cycle. Hooks iterate over a copy: a hook may add or remove siblings.

void Node::onEnter() {
    // Cleared so that addChild holds back the transition hook for new children until this node has
    // had its own.
    _transitionFinished = false;
    // The copy holds references, so a child removed by a sibling's hook stays valid until the loop
    // ends.
    std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
    for (auto& c : children) {
        // Skips a child that an earlier hook has moved away, and one that is already running,
        // which would otherwise enter twice.
        if (c->_parent == this && !c->_running) c->onEnter();
    }
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
    for (auto& c : children) {
        if (c->_parent == this) c->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
    for (auto& c : children) {
        if (c->_parent == this) c->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child that a hook adds to this node now is paused
    // instead of entered.
    _running = false;
    std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
    for (auto& c : children) {
        if (c->_parent == this && c->_running) c->onExit();
    }
}

// Unlike pause, this drops the timers and actions of the whole subtree for good. The tree itself
// is kept, so a node can be added again but must schedule its work anew.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (_children.empty()) return;  // most nodes: nothing to copy
    std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
    for (auto& c : children) c->cleanup();
}

void Node::pause() {
    _paused = true;
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

void Node::resume() {
    _paused = false;
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

// Actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a paused node is added paused as well, and resume sets it going; the
    // timers below follow the same rule.
    _actionManager->addAction(action, this, startsPaused() || _paused);
    return action;
}

void Node::stopAction(Action* action) {
    // The target check keeps a node from stopping an action that was started on another one.
    if (action && action->getOriginalTarget() == this) _actionManager->removeAction(action);
}

void Node::stopAllActions() {
    if (_actionEntry) _actionManager->removeAllActionsFromTarget(this);  // nothing to stop otherwise
}
void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { _actionManager->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return _actionManager->getActionByTag(tag, this); }

// Timers

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a plain pointer to this node and does not keep it alive; the destructor's
    // unscheduling ends its use.
    _scheduler->scheduleUpdate(this, priority, startsPaused() || _paused, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0, REPEAT_FOREVER, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(std::move(callback), this, interval, repeat, delay, startsPaused() || _paused, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // With interval 0 and repeat 0, the delay alone decides when the single call comes.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

// Drawing

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // An invisible node hides its whole subtree, whatever the children's own flags say.
    if (!_visible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    // The walk waits on memory more than it computes: the next sibling is fetched
    // while this one is drawn.
    auto visitChild = [&](size_t k) {
        if (k + 1 < _children.size()) __builtin_prefetch(_children[k + 1]);
        _children[k]->visit(renderer, world);
    };
    size_t i = 0;
    if (!_children.empty()) __builtin_prefetch(_children[0]);
    // Children with negative z are drawn behind this node, the others in front. With z values -2,
    // -1, 0, 3 the first two come before draw and the last two after it. This split needs the list
    // to be sorted.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) visitChild(i);
    draw(renderer, world);
    for (; i < _children.size(); ++i) visitChild(i);
}

void Node::visit() {
    // Stands in when the Director has no renderer, so the walk and the draw calls still run.
    static NullRenderer fallback;
    Renderer* r = Director::getInstance()->getRenderer();
    visit(r ? r : &fallback, AffineTransform::IDENTITY);
}

}  // namespace engine
