/*
 * Declares the actions that change a node over time and those that combine other actions. The
 * simple ones read the node's state in startWithTarget() and work from t in update(), so a start
 * has to come before the first update. Where a To and a By class are related by inheritance, they
 * share one update() and differ in how the start prepares its fields. Sequence, Spawn, Repeat and
 * RepeatForever retain their inner actions and override stop() as well, because an inner action
 * may be under way when the outer one is halted.
 */
#pragma once
#include <vector>

#include "engine/Action.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

// Position actions add their change to whatever else moves the node meanwhile.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta, _start, _previous;
    Vec2 _origin, _end;  // To variants land exactly on _end (plus any outside movement)
    // Stays false for a plain MoveBy. The fixed end matters because start plus (end minus start)
    // in floats can miss the end by a rounding error.
    bool _hasEnd = false;
};

// Inherits update() from MoveBy; the distance can be worked out only at the start, when the node's
// position is known. From x 30 to x 100 it is 70. Nor can the way back be known beforehand, hence
// the nullptr from reverse().
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta, _start, _previous;
    Vec2 _origin, _end;
    bool _hasEnd = false;
    float _height = 0;
    int _jumps = 1;
};

// The same scheme as MoveTo: JumpBy's update() does the moving, and the start turns the fixed
// position into a distance.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
};

// The end point comes first, so a brace list must give end, first control point, second control
// point, not the order along the curve.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Cubic curve from the start through the control points; By points are relative to the start.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig _config;
    Vec2 _start, _previous, _origin, _end;
    bool _hasEnd = false;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    // The points as they were given. The inherited _config is relative to the start, so it must be
    // worked out afresh from these each time: an end at x 100 is 70 away from a node at 30, but 50
    // away from one at 50.
    BezierConfig _absolute;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 1, _endY = 1, _startX = 1, _startY = 1, _deltaX = 0, _deltaY = 0;
    float _finalX = 1, _finalY = 1;
};

// Takes update() from ScaleTo. Unlike ScaleTo, which inherits a reverse() of nullptr, it can be
// reversed.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// Turns the short way round to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // _diff is the signed way to turn, at most half a circle: from 350 to 10 degrees it is +20,
    // not -340.
    float _end = 0, _start = 0, _diff = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _angle = 0, _start = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;
};

// Start and update are FadeTo's. reverse() is typed as FadeTo, the base shared with FadeOut,
// because the opposite of a fade-in is not itself a FadeIn.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to, _from;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    // Nothing to change on the node: the time counted by ActionInterval is the whole effect, which
    // in a Sequence holds back the parts that follow.
    void update(float t) override {}
};

// Runs its actions one after the other. One large step runs every action it
// passes (every callback among them, in order).
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
        return create(actions.data(), actions.size());
    }
    static Sequence* create(FiniteTimeAction* const* actions, size_t count);
    // The count comes from the argument list, so no closing nullptr is needed; one passed out of
    // habit would be counted as a further action. Three actions give a count of 3.
    template <typename... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        FiniteTimeAction* const actions[] = {first, more...};
        return create(actions, sizeof...(More) + 1);
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create(a, b); }
    ~Sequence() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    struct Part {
        FiniteTimeAction* action;  // retained
        // A running total of durations. Parts of 0.5 s, an instant action and 1 s end at 0.5, 0.5
        // and 1.5: an instant shares its end with the part before it.
        double end;                // from the sequence's start
    };
    // Most sequences have a few parts: they sit in the sequence itself (a cascade step
    // makes a hundred sequences at once); longer ones go to the heap.
    static constexpr size_t kInlineParts = 4;
    Part _inline[kInlineParts];
    std::vector<Part> _heap;
    // Points at _inline or at the storage of _heap. It must be set again whenever _heap grows,
    // since that moves the storage, and a memberwise copy of a Sequence would point into the
    // object it was copied from.
    Part* _parts = _inline;
    size_t _count = 0;
    // The part in progress; with the flag below it tells whether that part has already been
    // started, so that it is not started twice when a step ends in the middle of it.
    size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) {
        return create(actions.data(), actions.size());
    }
    static Spawn* create(FiniteTimeAction* const* actions, size_t count);
    template <typename... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        FiniteTimeAction* const actions[] = {first, more...};
        return create(actions, sizeof...(More) + 1);
    }
    ~Spawn() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    struct Part {
        FiniteTimeAction* action;  // retained
        // True both before the start and after the end, so false marks the parts now running.
        bool finished;             // or not started
    };
    std::vector<Part> _parts;
};

// Here t spans all the rounds together. With 4 rounds, t = 0.6 is 2.4 rounds in: two are completed
// and the third stands at 0.4.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned int _times = 1;
    unsigned int _completed = 0;
    bool _innerStarted = false;
};

// Overrides step() instead of update(), as an action without an end has no fraction t to run
// through. isDone() stays false, so it goes on until it is removed from its target.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;  // retained
};

}  // namespace engine
