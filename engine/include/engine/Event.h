/*
 * Describes one touch or key to the listeners it is offered to. The base class fixes a type tag at
 * construction, which tells code holding a plain Event which subclass it has. The current target
 * and the stop flag are the state that may change as the same event passes from one listener to
 * the next.
 */
#pragma once
#include <vector>

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;
    Type getType() const { return _type; }
    // The node of the listener being called (scene-graph listeners), else nullptr.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }
    // Only sets a flag, and no method here clears it. Whoever walks the listeners has to test
    // isStopped() between calls.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

private:
    Type _type;
    // A plain pointer that does not keep the node alive, so a callback should not hold on to it.
    Node* _currentTarget = nullptr;
    bool _stopped = false;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return _code; }
    void setEventCode(EventCode code) { _code = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // Copies the list but not the touches, so the Touch objects must outlive the event's use.
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _code = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_ESCAPE = 5,
        KEY_BACK = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_ENTER = 9,
        KEY_SHIFT = 10,
        KEY_CTRL = 11,
        KEY_ALT = 12,
        KEY_SPACE = 13,
        KEY_LEFT_ARROW = 14,
        KEY_RIGHT_ARROW = 15,
        KEY_UP_ARROW = 16,
        KEY_DOWN_ARROW = 17,
        KEY_MENU = 18,
        KEY_DELETE = 19,
        KEY_HOME = 20,
        KEY_END = 21,
        // Digits and letters equal their ASCII codes: KEY_0 + 7 is 55, the code of '7', and KEY_Z
        // comes out as 90. Inserting a name into either run would break this.
        KEY_0 = 48,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_A = 65,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
        KEY_F1 = 200,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        // Short names for the keys a phone has.
        BACK = KEY_BACK,
        // The same value as KEY_BACKSPACE, so a switch with a case for both names does not
        // compile.
        BACKSPACE = KEY_BACKSPACE,
        MENU = KEY_MENU,
    };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), _code(code), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _code; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _code;
    bool _pressed;
};

}  // namespace engine
