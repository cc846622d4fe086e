/*
 * Holds one property-list value as a type tag plus storage, with scalars in a shared union and
 * strings, arrays and dicts in members of their own; arrays and dicts hold Values in turn, so one
 * Value can be the root of a tree.
 */
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A property-list value: null, integer, float, double, bool, string, array or dict.
class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    Value();
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // Without this overload a string literal would become a bool, since pointer to bool beats the
    // conversion to std::string.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(const ValueMap& v);
    Value(const Value& o);
    // Being noexcept lets a growing ValueVector move its elements instead of copying whole trees.
    Value(Value&& o) noexcept;
    ~Value();
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Conversions follow the usual loose rules: "12" -> 12, 3.7 -> 3, true -> 1, "false" -> false.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    // Empty containers when the value is of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    void clear();
    void copyFrom(const Value& o);

    Type _type = Type::NONE;
    union {
        int i;
        float f;
        double d;
        bool b;
    } _n{};
    std::string _s;
    // Behind pointers because Value is still incomplete here, and std::unordered_map may not be
    // instantiated with an incomplete type.
    std::unique_ptr<ValueVector> _vec;
    std::unique_ptr<ValueMap> _map;
};

}  // namespace engine
