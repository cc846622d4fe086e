#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Action;
struct ActionEntry;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// A node of the scene graph. y grows upwards; a node's position is where its
// anchor point sits in its parent's space; rotation is in degrees, clockwise.
// Children are kept ordered by (local z-order, order of insertion).
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    // When set, the position is where the node's lower-left corner sits; scale
    // and rotation still turn about the anchor (scenes and layers work so).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // Order, identity.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Colour and opacity. A parent with cascading on passes its displayed
    // colour/opacity down (multiplied into each child's own). The displayed values
    // are kept until the node's own or a parent's colour, opacity, cascading or the
    // parent itself changes.
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    Color3B getDisplayedColor() const {
        if (_displayDirty) updateDisplayed();
        return _displayedColor;
    }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    uint8_t getDisplayedOpacity() const {
        if (_displayDirty) updateDisplayed();
        return _displayedOpacity;
    }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }

    // Tree. A parent retains its children.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    ssize_t getChildrenCount() const { return static_cast<ssize_t>(_children.size()); }
    Node* getParent() const { return _parent; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // The scene at the root of this node's tree, or nullptr.
    Scene* getScene() const;

    // Transforms and conversions.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // The content rectangle in the parent's space (covers rotation and scale).
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // Life cycle. onEnter resumes the node's actions and timers, onExit pauses them.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return _running; }
    // Stops actions and timers of this node and its subtree (removal with cleanup does this).
    virtual void cleanup();
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return _paused; }

    // Actions (run by the director's action manager).
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Counted by the action manager as actions start and stop.
    ssize_t getNumberOfRunningActions() const { return _runningActions; }

    // Timers (run by the director's scheduler), keyed per node.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Drawing: visit walks the subtree in draw order (negative z, the node, the rest).
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    // Draws the subtree with the director's renderer, as if the parent sat at the origin.
    void visit();
    virtual void draw(Renderer* renderer, const AffineTransform& transform) {}

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

protected:
    // New actions and timers wait while the node sits in a tree that is not on screen.
    bool startsPaused() const { return !_running && (_parent != nullptr || _isSceneRoot); }
    void markTransformDirty() { _transformDirty = true; }

    bool _isSceneRoot = false;
    bool _transitionFinished = false;

private:
    friend class ActionManager;
    void insertChild(Node* child, int z);
    std::vector<Node*>::iterator findChild(const Node* child);
    void updateDisplayed() const;
    // This node's and its subtree's displayed colour and opacity are to be worked out again.
    void markDisplayDirty();
    void detachChild(size_t index, bool cleanup);
    void pauseSubtree();

    // What the draw walk reads of every node comes first, so that a node costs it
    // as few cache lines as possible.
    bool _visible = true;
    mutable bool _transformDirty = true;
    mutable bool _displayDirty = true;
    mutable uint8_t _displayedOpacity = 255;
    int _localZOrder = 0;
    mutable AffineTransform _transform;
    std::vector<Node*> _children;
    mutable Color3B _displayedColor = Color3B::WHITE;
    int _runningActions = 0;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    bool _ignoreAnchorPointForPosition = false;
    unsigned long long _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    Color3B _color = Color3B::WHITE;
    uint8_t _opacity = 255;
    bool _cascadeColor = false;
    bool _cascadeOpacity = false;

    Node* _parent = nullptr;
    bool _running = false;
    bool _paused = false;

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    ActionEntry* _actionEntry = nullptr;  // the action manager's record of this node's actions
};

}  // namespace engine
