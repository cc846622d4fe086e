/*
 * Actions that do their whole work in a single update() call, whatever progress it is given: they
 * switch visibility, remove or place the target, or run a callback. They are created autoreleased,
 * so a caller that keeps one must retain it, and a failed allocation comes back as null.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {
namespace {

template <typename T>
T* make() {
    T* a = new (std::nothrow) T();
    if (a) a->autorelease();
    return a;
}

}  // namespace

Show* Show::create() { return make<Show>(); }
Show* Show::clone() const { return create(); }
// Reverses to the opposite switch, not to the visibility the target had before.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return make<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* a = make<RemoveSelf>();
    if (a) a->_cleanup = cleanup;
    return a;
}
RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

Place* Place::create(const Vec2& position) {
    Place* a = make<Place>();
    if (a) a->_position = position;
    return a;
}
Place* Place::clone() const { return create(_position); }
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    CallFunc* a = make<CallFunc>();
    if (a) a->_fn = std::move(fn);
    return a;
}
CallFunc* CallFunc::clone() const { return create(_fn); }
// A call cannot be undone, so the reverse calls the same function again. Returning null instead
// would make any Sequence or Spawn holding it irreversible.
CallFunc* CallFunc::reverse() const { return clone(); }
void CallFunc::update(float) {
    // The callback may stop the container that is running this action, which is why Sequence,
    // Spawn and Repeat compare their target again after an update().
    if (_fn) _fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    CallFuncN* a = make<CallFuncN>();
    if (a) a->_fn = std::move(fn);
    return a;
}
CallFuncN* CallFuncN::clone() const { return create(_fn); }
CallFuncN* CallFuncN::reverse() const { return clone(); }
void CallFuncN::update(float) {
    if (_fn) _fn(_target);
}

}  // namespace engine
