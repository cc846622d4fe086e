/*
 * Wraps an interval action and bends its progress: start and stop are forwarded to the inner
 * action, and its update() receives a reshaped t, so the inner action's own clock plays no part.
 * The wrapper retains the inner action until it is destroyed.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace engine {
ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action, float rate) {
    initWithDuration(action->getDuration());
    action->retain();
    _inner = action;
    _rate = rate;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Runs before the base call clears _target, which also keeps a second stop() from reaching the
    // inner action.
    if (_target) _inner->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseIn* a = new (std::nothrow) EaseIn();
    if (!a) return nullptr;
    a->initWithAction(action, rate);
    a->autorelease();
    return a;
}
EaseIn* EaseIn::clone() const { return create(_inner->clone(), _rate); }
// The curve is swapped along with the inner action, so that a slow start becomes a slow end. Null
// if the inner action has no reverse.
ActionEase* EaseIn::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? static_cast<ActionEase*>(EaseOut::create(r, _rate)) : nullptr;
}
// With rate 2, t = 0.5 becomes 0.25, so the action starts slowly.
void EaseIn::update(float t) { _inner->update(std::pow(t, _rate)); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseOut* a = new (std::nothrow) EaseOut();
    if (!a) return nullptr;
    a->initWithAction(action, rate);
    a->autorelease();
    return a;
}
EaseOut* EaseOut::clone() const { return create(_inner->clone(), _rate); }
ActionEase* EaseOut::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? static_cast<ActionEase*>(EaseIn::create(r, _rate)) : nullptr;
}
// The inverse power: with rate 2, t = 0.25 becomes 0.5.
void EaseOut::update(float t) { _inner->update(std::pow(t, 1 / _rate)); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseInOut* a = new (std::nothrow) EaseInOut();
    if (!a) return nullptr;
    a->initWithAction(action, rate);
    a->autorelease();
    return a;
}
EaseInOut* EaseInOut::clone() const { return create(_inner->clone(), _rate); }
EaseInOut* EaseInOut::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? create(r, _rate) : nullptr;
}
void EaseInOut::update(float t) {
    // Two mirrored halves meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    float u = t * 2;
    if (u < 1) {
        _inner->update(0.5f * std::pow(u, _rate));
    } else {
        _inner->update(1.0f - 0.5f * std::pow(2 - u, _rate));
    }
}

}  // namespace engine
