/*
 * Actions that take time: they change one property of a node gradually, or play other actions in
 * order, together or repeatedly. startWithTarget() captures the node's present state, and
 * update(t) computes the new state from that capture. The position actions also take in movement
 * made by others, through stackedPosition(). Containers retain their parts; Sequence, Spawn and
 * Repeat turn their progress back into seconds and drive the parts' update(), while RepeatForever
 * steps its inner action directly. A callback may stop a container in the middle of an update, so
 * their loops compare _target with its value on entry.
 */
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {
namespace {

template <typename T>
T* make(float duration) {
    T* a = new (std::nothrow) T();
    if (!a) return nullptr;
    // A negative duration counts as zero, which completes on the first step.
    a->setDuration(duration < 0 ? 0 : duration);
    a->autorelease();
    return a;
}

float bezierAt(float a, float b, float c, float d, float t) {
    // Cubic Bezier on one axis, with a and d as the ends and b and c as the controls. For 0, 0,
    // 10, 10 at t = 0.5 the result is 3.75 + 1.25 = 5.
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// Shared by the position actions: follow outside movement, land exactly at the end.
Vec2 stackedPosition(Node* target, Vec2& start, Vec2& previous, const Vec2& offset, bool landing, bool hasEnd,
                     const Vec2& origin, const Vec2& end) {
    // Any movement since our last write shows up as current - previous and shifts the start. If we
    // left the node at x = 10 and it now stands at 13, this and later positions are 3 further on.
    // Two position actions on one node therefore add up instead of overwriting each other.
    Vec2 current = target->getPosition();
    start += current - previous;
    Vec2 next = start + offset;
    if (landing && hasEnd) {
        // start + offset may miss the end by a rounding error, so an undisturbed action lands on
        // the stored end itself. drift is the total outside movement since the start; a node
        // pushed by 3 on the way ends 3 beyond the end point.
        Vec2 drift = start - origin;
        next = drift.isZero() ? end : end + drift;
    }
    target->setPosition(next);
    previous = next;
    return next;
}

}  // namespace

// MoveBy / MoveTo
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* a = make<MoveBy>(duration);
    if (a) a->_delta = delta;
    return a;
}
MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // _start will shift with outside movement while _origin stays, and their difference is the
    // drift used at landing.
    _start = _previous = _origin = target->getPosition();
}
void MoveBy::update(float t) {
    if (_target) stackedPosition(_target, _start, _previous, _delta * t, t >= 1, _hasEnd, _origin, _end);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* a = make<MoveTo>(duration);
    if (a) {
        a->_end = position;
        a->_hasEnd = true;
    }
    return a;
}
MoveTo* MoveTo::clone() const { return create(_duration, _end); }
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The distance depends on where the node stands now, so it is worked out again on each start.
    _delta = _end - target->getPosition();
}

// JumpBy / JumpTo
JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    JumpBy* a = make<JumpBy>(duration);
    if (a) {
        a->_delta = delta;
        a->_height = height;
        a->_jumps = jumps;
    }
    return a;
}
JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = _origin = target->getPosition();
}
void JumpBy::update(float t) {
    if (!_target) return;
    // phase runs from 0 to 1 within each jump, and 4 * phase * (1 - phase) rises from 0 to 1
    // halfway and falls back to 0. With 2 jumps, t = 0.25 gives phase 0.5 and so the full height,
    // on top of the straight move by _delta.
    double phase = std::fmod(static_cast<double>(t) * _jumps, 1.0);
    if (t >= 1) phase = 0;  // lands exactly
    float y = static_cast<float>(_height * 4 * phase * (1 - phase)) + _delta.y * t;
    float x = _delta.x * t;
    stackedPosition(_target, _start, _previous, Vec2(x, y), t >= 1, _hasEnd, _origin, _end);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    JumpTo* a = make<JumpTo>(duration);
    if (a) {
        a->_end = position;
        a->_hasEnd = true;
        a->_height = height;
        a->_jumps = jumps;
    }
    return a;
}
JumpTo* JumpTo::clone() const { return create(_duration, _end, _height, _jumps); }
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // JumpBy needs an offset, so the end point is converted once the starting position is known.
    _delta = _end - target->getPosition();
}

// BezierBy / BezierTo
BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    BezierBy* a = make<BezierBy>(duration);
    if (a) a->_config = config;
    return a;
}
BezierBy* BezierBy::clone() const { return create(_duration, _config); }
// The same curve walked backwards and measured from its far end, so the controls swap places and
// the end is subtracted from each. End (10, 0) with controls (2, 5) and (8, 5) becomes end (-10,
// 0) with controls (-2, 5) and (-8, 5).
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = _origin = target->getPosition();
}
void BezierBy::update(float t) {
    if (!_target) return;
    const BezierConfig& c = _config;
    // The points are offsets from the start, so the curve begins at 0 on both axes.
    float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    stackedPosition(_target, _start, _previous, Vec2(x, y), t >= 1, _hasEnd, _origin, _end);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    BezierTo* a = make<BezierTo>(duration);
    if (a) {
        a->_absolute = config;
        a->_end = config.endPosition;
        a->_hasEnd = true;
    }
    return a;
}
BezierTo* BezierTo::clone() const { return create(_duration, _absolute); }
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 p = target->getPosition();
    // _config is overwritten with offsets on each start, while _absolute keeps the points as
    // given. That lets the action run again from another place, and clone() copies _absolute for
    // the same reason.
    _config.controlPoint_1 = _absolute.controlPoint_1 - p;
    _config.controlPoint_2 = _absolute.controlPoint_2 - p;
    _config.endPosition = _absolute.endPosition - p;
}

// ScaleTo / ScaleBy
ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    ScaleTo* a = make<ScaleTo>(duration);
    if (a) {
        a->_endX = scaleX;
        a->_endY = scaleY;
    }
    return a;
}
ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
    // Kept apart from _endX and _endY because ScaleBy uses those as factors and puts its own
    // result here.
    _finalX = _endX;
    _finalY = _endY;
}
void ScaleTo::update(float t) {
    if (!_target) return;
    // Lands on the stored scale, as start + delta could be off by a rounding error.
    if (t >= 1) {
        _target->setScale(_finalX, _finalY);
    } else {
        _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
    }
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    ScaleBy* a = make<ScaleBy>(duration);
    if (a) {
        a->_endX = scaleX;
        a->_endY = scaleY;
    }
    return a;
}
ScaleBy* ScaleBy::clone() const { return create(_duration, _endX, _endY); }
// A factor of 2 reverses to 0.5, which brings the scale back to where it began.
ScaleBy* ScaleBy::reverse() const { return create(_duration, 1 / _endX, 1 / _endY); }
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The base call captured the start but took the factors for absolute scales, so the results
    // are replaced. Start 2 with factor 3 gives a final scale of 6 and a delta of 4.
    _finalX = _startX * _endX;
    _finalY = _startY * _endY;
    _deltaX = _finalX - _startX;
    _deltaY = _finalY - _startY;
}

// RotateTo / RotateBy
RotateTo* RotateTo::create(float duration, float angle) {
    RotateTo* a = make<RotateTo>(duration);
    if (a) a->_end = angle;
    return a;
}
RotateTo* RotateTo::clone() const { return create(_duration, _end); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // For angles between 0 and 360 this picks the shorter way round. From 350 to 10 the difference
    // is -340, which becomes 20, so the node turns on past 360 and ends at 370 rather than 10.
    _start = std::fmod(target->getRotation(), 360.f);
    _diff = _end - _start;
    if (_diff > 180) _diff -= 360;
    if (_diff < -180) _diff += 360;
}
void RotateTo::update(float t) {
    if (!_target) return;
    _target->setRotation(t >= 1 ? _start + _diff : _start + _diff * t);
}

RotateBy* RotateBy::create(float duration, float angle) {
    RotateBy* a = make<RotateBy>(duration);
    if (a) a->_angle = angle;
    return a;
}
RotateBy* RotateBy::clone() const { return create(_duration, _angle); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_angle); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is not wrapped here, so a turn by 720 makes two full rounds.
    _start = target->getRotation();
}
void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _angle * t);
}

// Fades
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* a = make<FadeTo>(duration);
    if (a) a->_to = opacity;
    return a;
}
FadeTo* FadeTo::clone() const { return create(_duration, _to); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!_target) return;
    float v = _from + (static_cast<float>(_to) - _from) * t;
    // Progress outside 0 to 1 could push v out of range, and converting such a float to uint8_t is
    // undefined, so it is clamped first. The cast drops the fraction: 127.5 is stored as 127.
    _target->setOpacity(static_cast<uint8_t>(std::clamp(v, 0.f, 255.f)));
}

FadeIn* FadeIn::create(float duration) {
    FadeIn* a = make<FadeIn>(duration);
    // Fixes only the end; the fade begins at the opacity that FadeTo::startWithTarget() reads from
    // the node.
    if (a) a->_to = 255;
    return a;
}
FadeIn* FadeIn::clone() const { return create(_duration); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) {
    FadeOut* a = make<FadeOut>(duration);
    if (a) a->_to = 0;
    return a;
}
FadeOut* FadeOut::clone() const { return create(_duration); }
// Goes to full opacity, not back to the value the node had before the fade.
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
TintTo* TintTo::create(float duration, const Color3B& color) {
    TintTo* a = make<TintTo>(duration);
    if (a) a->_to = color;
    return a;
}
TintTo* TintTo::clone() const { return create(_duration, _to); }
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}
void TintTo::update(float t) {
    if (!_target) return;
    // Blends one channel, clamped before the cast as in FadeTo::update().
    auto mix = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::clamp(a + (static_cast<float>(b) - a) * t, 0.f, 255.f));
    };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

DelayTime* DelayTime::create(float duration) { return make<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(_duration); }
// Waiting is the same in both directions, and a non-null result keeps sequences with pauses
// reversible.
DelayTime* DelayTime::reverse() const { return create(_duration); }

// Sequence
Sequence* Sequence::create(FiniteTimeAction* const* actions, size_t count) {
    Sequence* s = new (std::nothrow) Sequence();
    if (!s) return nullptr;
    // Longer lists go to _heap, which is sized once up front so that the _parts pointer into it
    // stays valid. Null entries count towards this size but not towards _count.
    if (count > kInlineParts) {
        s->_heap.resize(count);
        s->_parts = s->_heap.data();
    }
    double end = 0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a) continue;  // a trailing nullptr (old habit) or a missing step: skipped
        a->retain();
        // Each part stores the second at which it ends: durations 1, 2 and 0.5 give 1, 3 and 3.5.
        // The sum is kept in double to limit rounding errors over many parts.
        end += a->getDuration();
        s->_parts[s->_count++] = Part{a, end};
    }
    s->initWithDuration(static_cast<float>(end));
    s->autorelease();
    return s;
}
Sequence::~Sequence() {
    for (size_t i = 0; i < _count; ++i) _parts[i].action->release();
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (size_t i = 0; i < _count; ++i) copies.push_back(_parts[i].action->clone());
    return create(copies);
}
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    // Both the parts and their order are reversed. A single part without a reverse makes the whole
    // result null.
    for (size_t i = _count; i-- > 0;) {
        FiniteTimeAction* r = _parts[i].action->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}
void Sequence::stop() {
    // Only the part in progress needs stopping: earlier ones were stopped by update(), and later
    // ones have not been started.
    if (_currentStarted && _current < _count) _parts[_current].action->stop();
    _currentStarted = false;
    ActionInterval::stop();
}
// Plays the parts that are due, in order, so one long frame may finish several. With ends at 1, 3
// and 3.5, a jump to 2 seconds finishes the first part and gives the second (2 - 1) / 2 = 0.5.
// _current only moves forward here, so a falling t does not replay finished parts.
void Sequence::update(float t) {
    Node* target = _target;
    double now = static_cast<double>(t) * _duration;
    bool finishAll = t >= 1;
    while (_current < _count && _target == target && target) {
        FiniteTimeAction* a = _parts[_current].action;
        double end = _parts[_current].end;
        double start = end - a->getDuration();
        if (!_currentStarted) {
            a->startWithTarget(target);
            _currentStarted = true;
        }
        // A part that time has jumped over still gets start, update(1) and stop, so its end state
        // is applied and its callback runs. At t = 1 the rest is finished whatever the rounding in
        // the times.
        if (finishAll || now >= end - kTolerance) {
            a->update(1);
            // The step may have stopped this sequence (a callback stopping its node's actions).
            if (_target != target) return;
            a->stop();
            ++_current;
            _currentStarted = false;
            continue;
        }
        double d = end - start;
        a->update(d > 0 ? static_cast<float>((now - start) / d) : 1.f);
        break;
    }
}

// Spawn
Spawn* Spawn::create(FiniteTimeAction* const* actions, size_t count) {
    Spawn* s = new (std::nothrow) Spawn();
    if (!s) return nullptr;
    s->_parts.reserve(count);
    float longest = 0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a) continue;  // a trailing nullptr (old habit) or a missing step: skipped
        a->retain();
        longest = std::max(longest, a->getDuration());
        // Marked finished until started, so that a stop() before the first start leaves the parts
        // alone.
        s->_parts.push_back(Part{a, true});
    }
    s->initWithDuration(longest);
    s->autorelease();
    return s;
}
Spawn::~Spawn() {
    for (Part& p : _parts) p.action->release();
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const Part& p : _parts) copies.push_back(p.action->clone());
    return create(copies);
}
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const Part& p : _parts) {
        FiniteTimeAction* r = p.action->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& p : _parts) p.finished = false;
    for (Part& p : _parts) p.action->startWithTarget(target);
}
void Spawn::stop() {
    for (Part& p : _parts) {
        // Parts shorter than the spawn were already stopped when they ended.
        if (!p.finished) p.action->stop();
    }
    for (Part& p : _parts) p.finished = true;
    ActionInterval::stop();
}
void Spawn::update(float t) {
    Node* target = _target;
    double now = static_cast<double>(t) * _duration;
    // Each part runs on its own duration: with parts of 1 and 4 seconds, at 2 seconds the short
    // one is finished and the long one gets 0.5. The target is tested before each part because the
    // previous one may have stopped the spawn.
    for (size_t i = 0; i < _parts.size() && _target == target && target; ++i) {
        if (_parts[i].finished) continue;
        FiniteTimeAction* a = _parts[i].action;
        double d = a->getDuration();
        // A zero-length part counts as ended from the first update, which keeps the division by d
        // away from zero.
        bool end = t >= 1 || now >= d - kTolerance;
        a->update(end ? 1.f : static_cast<float>(now / d));
        // If the update stopped this spawn, stop() has already stopped the part, so it must not be
        // stopped again.
        if (end && _target == target) {
            _parts[i].finished = true;
            a->stop();
        }
    }
}

// Repeat
Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    Repeat* r = new (std::nothrow) Repeat();
    if (!r) return nullptr;
    action->retain();
    r->_inner = action;
    r->_times = times;
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    r->autorelease();
    return r;
}
Repeat::~Repeat() {
    if (_inner) _inner->release();
}
Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r ? create(r, _times) : nullptr;
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerStarted = false;
}
void Repeat::stop() {
    // Between rounds the inner action is already stopped.
    if (_innerStarted) _inner->stop();
    _innerStarted = false;
    ActionInterval::stop();
}
void Repeat::update(float t) {
    Node* target = _target;
    double each = _inner->getDuration();
    double now = static_cast<double>(t) * _duration;
    // The number of rounds that must be complete by now. With 3 rounds of 2 seconds, 5 seconds
    // gives floor(2.5) = 2, and the third round then gets (5 - 4) / 2 = 0.5. At t = 1, or with a
    // zero-length inner action, all rounds are due at once. The tolerance closes a round that
    // rounding left just short of its end.
    unsigned int due = _times;
    if (t < 1 && each > 0) {
        due = static_cast<unsigned int>(std::min<double>(_times, std::floor((now + kTolerance) / each)));
    }
    while (_completed < due && _target == target && target) {
        // A round may already be under way from an earlier frame, in which case it is finished
        // rather than restarted.
        if (!_innerStarted) _inner->startWithTarget(target);
        _innerStarted = true;
        _inner->update(1);
        // Stopped from within the update: stop() has reset the inner action, so the round must not
        // be counted or stopped here.
        if (_target != target) return;
        _inner->stop();
        _innerStarted = false;
        ++_completed;
    }
    if (_completed < _times && t < 1 && _target == target && target) {
        if (!_innerStarted) {
            _inner->startWithTarget(target);
            _innerStarted = true;
        }
        _inner->update(each > 0 ? static_cast<float>((now - _completed * each) / each) : 1.f);
    }
}

// RepeatForever
RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    RepeatForever* r = new (std::nothrow) RepeatForever();
    if (!r) return nullptr;
    action->retain();
    r->_inner = action;
    r->autorelease();
    return r;
}
RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}
RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? create(r) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}
void RepeatForever::stop() {
    if (_target) _inner->stop();
    ActionInterval::stop();
}
// Works on step() rather than update(), because without an end there is no overall progress to
// scale. The inner action keeps its own clock.
void RepeatForever::step(float dt) {
    Node* target = _target;
    if (!target) return;
    _inner->step(dt);
    // Carry the time past the end of one round into the next, round after round.
    for (int guard = 0; guard < 100000 && _target == target && _inner->isDone(); ++guard) {
        // Read before the restart, which sets the elapsed time back to zero. With rounds of 1
        // second and 1.25 elapsed, the next round begins with 0.25, so the rhythm does not slip
        // with the frame rate.
        double over = _inner->getElapsedExact() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(target);
        // A zero-length inner action would be done again straight away and loop until guard ran
        // out, so it gets one round per step.
        if (_inner->getDuration() <= 0 || over <= ActionInterval::kTolerance) break;
        _inner->step(static_cast<float>(over));
    }
}

}  // namespace engine
