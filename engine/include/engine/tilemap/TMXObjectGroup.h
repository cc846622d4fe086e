#pragma once
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Value.h"

namespace engine {

// An object layer of a tile map. Each object is a ValueMap with "name",
// "type", "x", "y", "width", "height" and its custom properties; y is
// measured upwards from the map's lower edge to the object's lower edge.
class TMXObjectGroup : public Ref {
public:
    static TMXObjectGroup* create();

    const std::string& getGroupName() const { return _name; }
    void setGroupName(const std::string& name) { _name = name; }
    // In document order.
    ValueVector& getObjects() { return _objects; }
    const ValueVector& getObjects() const { return _objects; }
    // The first object with that "name", or an empty map.
    ValueMap getObject(const std::string& objectName) const;
    ValueMap& getProperties() { return _properties; }
    const ValueMap& getProperties() const { return _properties; }
    // Null when there is no such property.
    Value getProperty(const std::string& propertyName) const;
    const Vec2& getPositionOffset() const { return _offset; }
    void setPositionOffset(const Vec2& offset) { _offset = offset; }

    bool init() { return true; }

private:
    std::string _name;
    ValueVector _objects;
    ValueMap _properties;
    Vec2 _offset;
};

}  // namespace engine
