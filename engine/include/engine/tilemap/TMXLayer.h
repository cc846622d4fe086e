#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Value.h"

namespace engine {

class Texture2D;
class TMXTilesetInfo;

// One tile layer of a map, drawn as one quad per tile. Tile coordinates are
// (column, row) with row 0 at the top, as in the map file.
class TMXLayer : public Node {
public:
    static constexpr uint32_t kFlippedHorizontally = 0x80000000u;
    static constexpr uint32_t kFlippedVertically = 0x40000000u;
    static constexpr uint32_t kFlippedDiagonally = 0x20000000u;
    static constexpr uint32_t kFlipMask = kFlippedHorizontally | kFlippedVertically | kFlippedDiagonally;

    const std::string& getLayerName() const { return _layerName; }
    // In tiles.
    const Size& getLayerSize() const { return _layerSize; }
    const Size& getMapTileSize() const { return _tileSize; }
    // The tile's gid without its flip bits; 0 for an empty tile or a place off the layer.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate) const;
    // The gids as stored (flip bits included), row by row from the top.
    const std::vector<uint32_t>& getTiles() const { return _tiles; }
    ValueMap& getProperties() { return _properties; }
    const ValueMap& getProperties() const { return _properties; }
    Value getProperty(const std::string& propertyName) const;
    // Tiles that draw something.
    size_t getQuadCount() const { return _quads.size(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    friend class TMXMapBuilder;
    struct Quad {
        const Texture2D* texture;
        Rect texRect;
        Rect quad;
        bool flipX, flipY, diagonal;
    };

    std::string _layerName;
    Size _layerSize;
    Size _tileSize;
    std::vector<uint32_t> _tiles;
    ValueMap _properties;
    std::vector<Quad> _quads;
    std::vector<RefPtr<Texture2D>> _textures;  // what the quads point at
};

}  // namespace engine
