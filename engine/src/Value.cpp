/*
 * Implements a variant that holds nothing, a number, a boolean, a string, a vector or a map, with
 * the type tag saying which member counts. Scalars convert among each other on reading, and a
 * conversion that makes no sense gives zero, false or an empty result. Containers sit behind
 * owning pointers and are copied deeply, so two values never share contents. The non-const
 * container accessors change the value's type when it does not match.
 */
#include "engine/Value.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include <cstdlib>
#include <sstream>

namespace engine {

const Value Value::Null;

Value::Value() = default;
Value::Value(int v) : _type(Type::INTEGER) { _n.i = v; }
Value::Value(float v) : _type(Type::FLOAT) { _n.f = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _n.d = v; }
Value::Value(bool v) : _type(Type::BOOLEAN) { _n.b = v; }
Value::Value(const char* v) : _type(Type::STRING), _s(v ? v : "") {}
Value::Value(const std::string& v) : _type(Type::STRING), _s(v) {}
Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vec(new ValueVector(v)) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(new ValueMap(v)) {}
Value::Value(const Value& o) { copyFrom(o); }
Value::Value(Value&& o) noexcept
    : _type(o._type), _n(o._n), _s(std::move(o._s)), _vec(std::move(o._vec)), _map(std::move(o._map)) {
    // The source becomes an empty value, so its tag never names a container whose pointer has
    // moved away.
    o._type = Type::NONE;
}
Value::~Value() = default;

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Copying first makes it possible to assign a value from inside itself, as in v =
        // v.asValueVector()[0]: the element is copied before its vector is freed. If the copy
        // throws, the target is unchanged.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        _type = o._type;
        _n = o._n;
        _s = std::move(o._s);
        _vec = std::move(o._vec);
        _map = std::move(o._map);
        o._type = Type::NONE;
    }
    return *this;
}

void Value::copyFrom(const Value& o) {
    _type = o._type;
    _n = o._n;
    _s = o._s;
    // A new container is made for the copy, and its elements are copied through this same path,
    // however deep they nest.
    _vec.reset(o._vec ? new ValueVector(*o._vec) : nullptr);
    _map.reset(o._map ? new ValueMap(*o._map) : nullptr);
}

namespace {

// A number beyond int's range (or NaN) would be undefined behaviour to convert: it is held at
// the nearest end of the range instead (NaN as 0), so callers that check a range refuse it.
int clampToInt(double d) {
    // NaN is the one value unequal to itself, and it would pass both range tests below.
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

}  // namespace

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER: return _n.i;
        case Type::FLOAT: return clampToInt(_n.f);
        case Type::DOUBLE: return clampToInt(_n.d);
        case Type::BOOLEAN: return _n.b ? 1 : 0;
        case Type::STRING: {
            // Takes the leading integer: "12abc" gives 12 and "abc" gives 0. Larger numbers stop
            // at the ends of int's range.
            long long v = std::strtoll(_s.c_str(), nullptr, 10);
            return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        }
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::INTEGER: return _n.i;
        case Type::FLOAT: return _n.f;
        case Type::DOUBLE: return _n.d;
        case Type::BOOLEAN: return _n.b ? 1.0 : 0.0;
        case Type::STRING: return std::strtod(_s.c_str(), nullptr);
        default: return 0.0;
    }
}

float Value::asFloat() const {
    double d = asDouble();
    // beyond float's range the conversion is undefined: infinity says "too large" plainly
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(d);
}

bool Value::asBool() const {
    switch (_type) {
        case Type::INTEGER: return _n.i != 0;
        case Type::FLOAT: return _n.f != 0;
        case Type::DOUBLE: return _n.d != 0;
        case Type::BOOLEAN: return _n.b;
        // Compares text, not numbers: "0" and "false" are false, but "0.0" and "no" are true.
        case Type::STRING: return !(_s.empty() || _s == "0" || _s == "false");
        default: return false;
    }
}

std::string Value::asString() const {
    std::ostringstream out;
    switch (_type) {
        case Type::STRING: return _s;
        case Type::INTEGER: return std::to_string(_n.i);
        case Type::FLOAT:
            // Seven digits hide float rounding, so 0.1f prints as 0.1. Seventeen digits let a
            // double be read back exactly, so 0.1 prints as 0.10000000000000001.
            out.precision(7);
            out << _n.f;
            return out.str();
        case Type::DOUBLE:
            out.precision(17);
            out << _n.d;
            return out.str();
        case Type::BOOLEAN: return _n.b ? "true" : "false";
        default: return "";
    }
}

// Give the const accessors something to refer to when the value holds no such container.
static const ValueVector kEmptyVector;
static const ValueMap kEmptyMap;

const ValueVector& Value::asValueVector() const { return _vec ? *_vec : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return _map ? *_map : kEmptyMap; }

// Asking a value of another type for a vector discards what it held and leaves an empty one, so
// check the type before calling this just to read. References into the old contents become
// invalid.
ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        clear();
        _type = Type::VECTOR;
        _vec.reset(new ValueVector());
    }
    return *_vec;
}

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        clear();
        _type = Type::MAP;
        _map.reset(new ValueMap());
    }
    return *_map;
}

void Value::clear() {
    _type = Type::NONE;
    _n = {};
    _s.clear();
    _vec.reset();
    _map.reset();
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place: the integer 1 and the double 1.0 differ.
    if (_type != o._type) return false;
    switch (_type) {
        case Type::NONE: return true;
        case Type::INTEGER: return _n.i == o._n.i;
        case Type::FLOAT: return _n.f == o._n.f;
        case Type::DOUBLE: return _n.d == o._n.d;
        case Type::BOOLEAN: return _n.b == o._n.b;
        case Type::STRING: return _s == o._s;
        // Compares element by element, coming back to this operator for nested values.
        case Type::VECTOR: return asValueVector() == o.asValueVector();
        case Type::MAP: return asValueMap() == o.asValueMap();
    }
    return false;
}

}  // namespace engine
