#pragma once
#include "engine/Action.h"

namespace engine {

// Reshapes the time of the action it wraps.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    bool initWithAction(ActionInterval* action, float rate);
    ActionInterval* _inner = nullptr;  // retained
    float _rate = 1;
};

// t^rate
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;
};

// t^(1/rate)
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;
};

// Slow at both ends: the first half eases in, the second eases out.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;
    void update(float t) override;
};

}  // namespace engine
