#pragma once
#include "engine/Ref.h"

namespace engine {

class Node;

// Base of all actions. An action animates its target while the action manager
// runs it; it neither owns nor retains the target.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // A new action doing the opposite, or nullptr where that makes no sense.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) {}
    // t runs from 0 to 1 over the action's life.
    virtual void update(float t) {}

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float _duration = 0;
};

// Runs over a duration; a zero duration reaches its end value on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    static constexpr double kTolerance = 1e-6;

    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    float getElapsed() const { return static_cast<float>(_elapsed); }
    double getElapsedExact() const { return _elapsed; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    bool initWithDuration(float d);
    double _elapsed = 0;
    bool _stepped = false;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool _done = false;
};

}  // namespace engine
