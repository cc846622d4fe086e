/*
 * Follows one finger through successive setTouchInfo() calls, keeping its first, previous and
 * latest points so the movement between two reports can be read off.
 */
#pragma once
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

// One finger, in design coordinates (y up).
class Touch : public Ref {
public:
    int getID() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }

    void setTouchInfo(int id, const Vec2& location) {
        // The first call makes all three points equal, so getDelta() is zero; (10, 10) followed by
        // (13, 14) then gives (3, 4).
        if (!_started) {
            _start = _previous = location;
            _started = true;
        } else {
            _previous = _location;
        }
        _id = id;
        _location = location;
    }

private:
    int _id = 0;
    bool _started = false;
    Vec2 _location, _previous, _start;
};

}  // namespace engine
