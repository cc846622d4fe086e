/*
 * Provides the timing shared by actions: step() turns elapsed seconds into a progress up to 1 and
 * passes it to update(), and startWithTarget() resets that state so that an action can run again.
 */
#include "engine/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

bool ActionInterval::initWithDuration(float d) {
    _duration = d < 0 ? 0 : d;
    _elapsed = 0;
    _stepped = false;
    return true;
}

// Needs at least one step, so that a zero-length action still gets its update(1) before it counts
// as done.
bool ActionInterval::isDone() const { return _stepped && _elapsed >= _duration - kTolerance; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    _stepped = false;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    _stepped = true;
    float t = 1;
    // Within kTolerance of the end t stays exactly 1, so the last update agrees with isDone().
    if (_duration > 0 && _elapsed < _duration - kTolerance) {
        t = static_cast<float>(std::max(0.0, _elapsed / _duration));
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1);
}

}  // namespace engine
